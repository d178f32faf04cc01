/*
 * Tests the release side in a small client folder. walkClientFolder lists what ships, and
 * writeUpdateList and signList produce the list and its signature. publishRelease writes the
 * served folder with 0.txt, 0.txt.sig and the files under 1/. The release tool binary is also run
 * as a child process through keygen, walk, sign, verify and publish. The results are read back
 * with acceptList, needsUpdate and verifySignedList, so each case checks that what the operator
 * produces is what the updater accepts.
 */
#include "ReleaseTool.h"

#include "Checksum.h"
#include "ReleaseSignature.h"
#include "TestSupport.h"
#include "UpdatePlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvanth::updater {
namespace {

using test::readFile;
using test::testKey;
using test::writeFile;

// A small client folder as the build ships it.
struct UpdaterClientFolder : testing::Test {
    QTemporaryDir dir;
    QString path(const char *relative) const { return dir.filePath(QString::fromUtf8(relative)); }

    // Holds resources under r, the r/p file, an empty file, the client and the updater, so the
    // walk's choice of what to list can be checked.
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(path("r/map/0.bmp"), "map zero"));
        ASSERT_TRUE(writeFile(path("r/b.data"), "walk grid"));
        ASSERT_TRUE(writeFile(path("r/exe/standings"), "viewer"));
        ASSERT_TRUE(writeFile(path("r/p"), "remembered login"));
        ASSERT_TRUE(writeFile(path("r/map/空.txt"), ""));
        ASSERT_TRUE(writeFile(path("Corvanth"), "client program"));
        ASSERT_TRUE(writeFile(path("Corvanth-更新"), "updater"));
    }
};

TEST_F(UpdaterClientFolder, WalkListsResourcesThenTheClient)
{
    const FolderListing listing = walkClientFolder(dir.path());
    EXPECT_TRUE(listing.problems.isEmpty());
    QStringList paths;
    for (const ListEntry &entry : listing.entries)
        paths << entry.path;
    // Resources come first in sorted order with backslashes, then the client; r\p and Corvanth-更新
    // are left out.
    EXPECT_EQ(paths, QStringList({QStringLiteral("r\\b.data"), QStringLiteral("r\\exe\\standings"),
                                  QStringLiteral("r\\map\\0.bmp"), QStringLiteral("r\\map\\空.txt"),
                                  QStringLiteral("Corvanth")}));
    // "walk grid" is 9 bytes.
    EXPECT_EQ(listing.entries[0].sizeText, QStringLiteral("9"));
    EXPECT_EQ(listing.entries[0].crc, test::crcTextOf("walk grid"));
    EXPECT_EQ(listing.entries[3].crc, QString());  // the empty file
    // sha256 runs parallel to entries, so index 4 is the client.
    EXPECT_EQ(listing.sha256[4], sha256("client program"));

    QFile::remove(path("Corvanth"));
    // A missing client is reported by name in problems instead of being dropped from the listing.
    EXPECT_EQ(walkClientFolder(dir.path()).problems, QStringList{QStringLiteral("Corvanth")});
}

// Runs walkClientFolder, writeUpdateList, signList and acceptList in sequence, then compares every
// row with the same folder; the empty file, with its empty CRC text, must also count as up to
// date.
TEST_F(UpdaterClientFolder, WalkedListOfAnEmptyFileReadsBackAsUpToDate)
{
    const FolderListing listing = walkClientFolder(dir.path());
    const QByteArray list = *writeUpdateList(listing.entries);
    const auto signature = signList(dir.path(), list, testKey().secretKey, 1, nullptr);
    ASSERT_TRUE(signature);
    const ListCheck check = acceptList(list, *signature, testKey().publicKey, 0);
    ASSERT_TRUE(check.list);
    for (const UpdateItem &item : check.list->items)
        EXPECT_FALSE(needsUpdate(dir.path(), item)) << item.entry.path.toStdString();
}

TEST_F(UpdaterClientFolder, SignRefusesAListThatDoesNotMatchTheFolder)
{
    const FolderListing listing = walkClientFolder(dir.path());
    const QByteArray list = *writeUpdateList(listing.entries);
    // Same length with one byte changed, so only the CRC tells the folder from the list.
    ASSERT_TRUE(writeFile(path("r/b.data"), "walk grix"));
    QString error;
    EXPECT_FALSE(signList(dir.path(), list, testKey().secretKey, 1, &error));
    // The error names the mismatching row by its listed path.
    EXPECT_TRUE(error.contains(QStringLiteral("r\\b.data")));
    // A list with a path leading out of the folder cannot be signed either.
    EXPECT_FALSE(signList(dir.path(), "..\\x\r\n1\r\n0\r\n", testKey().secretKey, 1, &error));
}

TEST_F(UpdaterClientFolder, PublishKeepsAnUnchangedReleaseAndGrowsAChangedOne)
{
    QTemporaryDir out;
    QString error;
    // Release 100 is used as asked for a first publish.
    auto first = publishRelease(dir.path(), out.path(), testKey().secretKey, 100, false, &error);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_TRUE(first->changed);
    EXPECT_EQ(first->release, 100u);
    EXPECT_EQ(first->fileCount, 5u);
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("1/r/map/0.bmp"))), "map zero");
    // r/p is not published.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("1/r/p"))));
    EXPECT_TRUE(QFileInfo(out.filePath(QStringLiteral("1/Corvanth"))).isExecutable());
    const QByteArray list = readFile(out.filePath(QStringLiteral("0.txt")));
    const QByteArray signature = readFile(out.filePath(QStringLiteral("0.txt.sig")));
    // verifySignedList returns the verified release number.
    EXPECT_EQ(verifySignedList(out.filePath(QStringLiteral("1")), list, signature, testKey().publicKey,
                               &error),
              100u)
        << error.toStdString();

    // Nothing changed: the same release, even when asked for an older number.
    auto again = publishRelease(dir.path(), out.path(), testKey().secretKey, 50, false, &error);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->changed);
    EXPECT_EQ(again->release, 100u);
    // The signature file is left byte for byte as it was.
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("0.txt.sig"))), signature);

    // A changed and a removed file: a higher release, the stale copy gone.
    ASSERT_TRUE(writeFile(path("r/b.data"), "new walk grid"));
    ASSERT_TRUE(QFile::remove(path("r/map/0.bmp")));
    // Asked for 50, but the release moves to 101, one past the published one, so a changed release
    // never goes backwards.
    auto changed = publishRelease(dir.path(), out.path(), testKey().secretKey, 50, false, &error);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->changed);
    EXPECT_EQ(changed->release, 101u);
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("1/r/b.data"))), "new walk grid");
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("1/r/map/0.bmp"))));
    ASSERT_TRUE(QFile::remove(path("r/exe/standings")));
    ASSERT_TRUE(publishRelease(dir.path(), out.path(), testKey().secretKey, 50, false, &error));
    // Removing the only file under r/exe also removes the emptied directory from the served copy.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("1/r/exe"))));
    EXPECT_TRUE(verifySignedList(out.filePath(QStringLiteral("1")), readFile(out.filePath(QStringLiteral("0.txt"))),
                                 readFile(out.filePath(QStringLiteral("0.txt.sig"))), testKey().publicKey,
                                 &error));
}

// The operator's command line, as a release script would use it.
struct UpdaterReleaseCommand : UpdaterClientFolder {
    QTemporaryDir keys;

    // Runs the tool built at CORVANTH_RELEASE_TOOL and returns its exit code, or -1 when it does
    // not finish within 60 seconds or does not exit normally; stdout and stderr come back
    // together.
    int run(const QStringList &arguments, QString *output = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral(CORVANTH_RELEASE_TOOL), arguments);
        if (!process.waitForFinished(60000))
            return -1;
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

TEST_F(UpdaterReleaseCommand, WalkSignVerifyRoundTrip)
{
    const QString secret = keys.filePath(QStringLiteral("update.sec"));
    const QString pub = keys.filePath(QStringLiteral("update.pub"));
    ASSERT_EQ(run({QStringLiteral("keygen"), secret, pub}), 0);
    // The secret key file must not be readable by group or others.
    EXPECT_EQ(QFileInfo(secret).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    const QByteArray publicText = readFile(pub);
    // A second keygen leaves an existing key pair unchanged.
    ASSERT_EQ(run({QStringLiteral("keygen"), secret, pub}), 0);  // kept as it was
    EXPECT_EQ(readFile(pub), publicText);

    ASSERT_EQ(run({QStringLiteral("walk"), dir.path()}), 0);
    // walk writes the list into the client folder under this name.
    const QString list = path("更新列表.txt");
    const auto lines = decodeListLines(readFile(list));
    ASSERT_TRUE(lines);
    // Five entries of three lines each.
    EXPECT_EQ(lines->size(), 15);

    QString output;
    ASSERT_EQ(run({QStringLiteral("sign"), dir.path(), list, QStringLiteral("--key"), secret,
                   QStringLiteral("--release"), QStringLiteral("7")},
                  &output),
              0)
        << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(list + QStringLiteral(".sig")));
    ASSERT_EQ(run({QStringLiteral("verify"), dir.path(), list, QStringLiteral("--public-key"), pub}, &output), 0)
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("release 7 verified")));

    // The updater takes what the command signed.
    const ListCheck check = acceptList(readFile(list), readFile(list + QStringLiteral(".sig")),
                                       *parsePublicKey(publicText), 7);
    ASSERT_TRUE(check.list);
    EXPECT_EQ(check.list->items.size(), 5u);

    // A file changed after signing, or another key, fails verification.
    ASSERT_TRUE(writeFile(path("r/exe/standings"), "tampered"));
    EXPECT_NE(run({QStringLiteral("verify"), dir.path(), list, QStringLiteral("--public-key"), pub}, &output), 0);
    // The failing file is named in the output.
    EXPECT_TRUE(output.contains(QStringLiteral("standings")));
    EXPECT_NE(run({QStringLiteral("verify"), dir.path(), list, QStringLiteral("--public-key"),
                   QString::fromLatin1(keyText(generateKeyPair().publicKey))}),
              0);
    EXPECT_NE(run({QStringLiteral("sign"), dir.path(), list, QStringLiteral("--key"), pub,
                   QStringLiteral("--release"), QStringLiteral("8")}),
              0);  // a public key is no secret key
}

TEST_F(UpdaterReleaseCommand, PublishWritesTheServedFolder)
{
    const QString secret = keys.filePath(QStringLiteral("update.sec"));
    ASSERT_EQ(run({QStringLiteral("keygen"), secret, keys.filePath(QStringLiteral("update.pub"))}), 0);
    QTemporaryDir out;
    QString output;
    ASSERT_EQ(run({QStringLiteral("publish"), dir.path(), out.path(), QStringLiteral("--key"), secret}, &output), 0)
        << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("0.txt"))));
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("0.txt.sig"))));
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("1/Corvanth"))), "client program");
    // Without an output folder and a key, publish fails.
    EXPECT_NE(run({QStringLiteral("publish"), dir.path()}), 0);
}

}  // namespace
}  // namespace corvanth::updater
