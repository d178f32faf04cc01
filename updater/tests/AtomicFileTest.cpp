/*
 * Checks the atomic file helpers and the remembered release against a temporary folder.
 * FileReplacement must leave the target untouched until commit, remove its temporary on commit or
 * when dropped, and honour the executable flag. writeFileAtomically must create missing folders.
 * sweepTemporaries must remove only files ending in the temporary suffix, hidden folders included.
 * The release memory must keep the highest release seen and read an unreadable record as 0.
 */
#include "AtomicFile.h"

#include "ReleaseMemory.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvanth::updater {
namespace {

using test::readFile;
using test::writeFile;

TEST(UpdaterFileReplacement, ReplacesOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r/exe/standings"));
    ASSERT_TRUE(writeFile(target, "old"));
    {
        FileReplacement file(target);
        ASSERT_TRUE(file.open(true));
        ASSERT_TRUE(file.write("new body"));
        EXPECT_EQ(readFile(target), "old");
        EXPECT_TRUE(QFileInfo::exists(file.temporaryPath()));
        ASSERT_TRUE(file.commit());
        EXPECT_FALSE(QFileInfo::exists(file.temporaryPath()));
    }
    EXPECT_EQ(readFile(target), "new body");
    EXPECT_TRUE(QFileInfo(target).isExecutable());

    {
        FileReplacement file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("abandoned"));
    }  // dropped without commit
    EXPECT_EQ(readFile(target), "new body");
    // Dropping the object without commit must remove the temporary and leave the earlier committed
    // body in place.
    EXPECT_FALSE(QFileInfo::exists(target + QLatin1String(TemporarySuffix)));
}

TEST(UpdaterFileReplacement, CreatesMissingFoldersAndSweepsStrays)
{
    QTemporaryDir dir;
    EXPECT_TRUE(writeFileAtomically(dir.filePath(QStringLiteral("r/map/bb/a.bmp")), "a"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("r/map/bb/a.bmp"))), "a");

    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("r/map/x.corvanth-new")), "stray"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral(".hidden/y.corvanth-new")), "stray"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("r/keep.txt")), "keep"));
    // Both strays are counted, including the one under a hidden folder, while the unrelated file
    // stays.
    EXPECT_EQ(sweepTemporaries(dir.path()), 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("r/map/x.corvanth-new"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("r/keep.txt"))));
}

TEST(UpdaterReleaseMemory, KeepsTheHighestRelease)
{
    QTemporaryDir dir;
    EXPECT_EQ(installedRelease(dir.path()), 0u);
    EXPECT_TRUE(rememberRelease(dir.path(), 20));
    // A lower release must not replace the higher one already remembered.
    EXPECT_TRUE(rememberRelease(dir.path(), 10));
    EXPECT_EQ(installedRelease(dir.path()), 20u);
    ASSERT_TRUE(writeFile(dir.filePath(QString::fromLatin1(ReleaseMemoryFile)), "garbage"));
    EXPECT_EQ(installedRelease(dir.path()), 0u);
}

}  // namespace
}  // namespace corvanth::updater
