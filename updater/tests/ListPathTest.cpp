/*
 * Checks the path rules for update list entries. confinedRelativePath turns backslash paths into
 * slash-separated relative ones or refuses them. resolveInFolder also refuses any symbolic link
 * that leads out of the client folder. isProgramFile picks out the program files, and fileUrl
 * builds a percent-encoded address.
 */
#include "ListPath.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvanth::updater {
namespace {

struct PathCase {
    const char16_t *listed;
    const char16_t *relative;  // nullptr: refused
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << '"' << QString::fromUtf16(c.listed).toStdString() << '"'; }

class UpdaterConfinedPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(UpdaterConfinedPathTest, KeepsPathsInsideTheFolder)
{
    const auto relative = confinedRelativePath(QString::fromUtf16(GetParam().listed));
    // The streamed path is only evaluated when the expectation fails, that is when a refused case
    // did return a path.
    if (!GetParam().relative)
        EXPECT_FALSE(relative) << relative->toStdString();
    else
        EXPECT_EQ(relative, QString::fromUtf16(GetParam().relative));
}

// Refused forms include parent and current directory components, leading separators, drive
// letters, empty components, a trailing separator, an empty path, a tab and a name ending in
// .corvanth-new; "a..b" is only a name and is kept.
INSTANTIATE_TEST_SUITE_P(
    Paths, UpdaterConfinedPathTest,
    testing::Values(PathCase{u"Corvanth", u"Corvanth"}, PathCase{u"r\\map\\0.bmp", u"r/map/0.bmp"},
                    PathCase{u"r/exe/standings", u"r/exe/standings"},
                    PathCase{u"r\\地图\\a..b", u"r/地图/a..b"}, PathCase{u"..\\evil", nullptr},
                    PathCase{u"r\\..\\..\\evil", nullptr}, PathCase{u"r/./a", nullptr},
                    PathCase{u"\\etc\\passwd", nullptr}, PathCase{u"/etc/passwd", nullptr},
                    PathCase{u"C:\\Windows\\x", nullptr}, PathCase{u"r\\\\a", nullptr},
                    PathCase{u"r\\", nullptr}, PathCase{u"", nullptr}, PathCase{u"r\\a\tb", nullptr},
                    PathCase{u"r\\a.corvanth-new", nullptr}));

TEST(UpdaterResolveInFolder, RefusesLinksLeadingOut)
{
    QTemporaryDir client;
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(client.filePath(QStringLiteral("r/map"))));
    // r/out points outside, r/in back into r/map, r/file at a file outside, and r/dangling at
    // nothing.
    ASSERT_TRUE(QFile::link(outside.path(), client.filePath(QStringLiteral("r/out"))));
    ASSERT_TRUE(QFile::link(client.filePath(QStringLiteral("r/map")), client.filePath(QStringLiteral("r/in"))));
    ASSERT_TRUE(test::writeFile(outside.filePath(QStringLiteral("secret")), "x"));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("secret")), client.filePath(QStringLiteral("r/file"))));
    ASSERT_TRUE(QFile::link(client.filePath(QStringLiteral("gone")), client.filePath(QStringLiteral("r/dangling"))));

    // A path that does not exist yet still resolves when its existing parts stay inside the
    // folder.
    EXPECT_EQ(resolveInFolder(client.path(), QStringLiteral("r\\map\\new\\a.bmp")),
              client.filePath(QStringLiteral("r/map/new/a.bmp")));
    EXPECT_TRUE(resolveInFolder(client.path(), QStringLiteral("r\\in\\a.bmp")));
    EXPECT_FALSE(resolveInFolder(client.path(), QStringLiteral("r\\out\\a.bmp")));
    EXPECT_FALSE(resolveInFolder(client.path(), QStringLiteral("r\\out")));
    // Links are refused whether they are the final component or an inner one, and a dangling link
    // is refused as well.
    EXPECT_FALSE(resolveInFolder(client.path(), QStringLiteral("r\\file")));
    EXPECT_FALSE(resolveInFolder(client.path(), QStringLiteral("r\\dangling")));
    EXPECT_FALSE(resolveInFolder(client.path(), QStringLiteral("..\\x")));
}

TEST(UpdaterListPath, ProgramFilesAndAddresses)
{
    EXPECT_TRUE(isProgramFile(QStringLiteral("Corvanth")));
    EXPECT_TRUE(isProgramFile(QStringLiteral("r\\exe\\standings")));
    EXPECT_TRUE(isProgramFile(QStringLiteral("Corvanth-更新")));
    EXPECT_FALSE(isProgramFile(QStringLiteral("r\\standings")));
    EXPECT_FALSE(isProgramFile(QStringLiteral("Corvanth.exe")));

    // The listed path is joined under the base with slashes, and its UTF-8 bytes, the space and
    // '#' are percent-encoded so that '#' does not start a fragment.
    EXPECT_EQ(fileUrl(QStringLiteral("http://127.0.0.1:9690/1/"), QStringLiteral("r\\map\\地 图#1.bmp"))
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:9690/1/r/map/%E5%9C%B0%20%E5%9B%BE%231.bmp"));
}

}  // namespace
}  // namespace corvanth::updater
