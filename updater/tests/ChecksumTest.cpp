/*
 * Checks checksum text and file digests against zlib. crcText must write upper-case hexadecimal
 * without leading zeros. GetFileCRC and digestFile must agree with zlib's crc32 over a file larger
 * than one read block. An empty file must yield an empty text, while a missing file yields
 * nothing.
 */
#include "Checksum.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

namespace corvanth::updater {
namespace {

TEST(UpdaterCrcText, UpperCaseWithoutLeadingZeros)
{
    // CBF43926 is the standard CRC-32 check value of the text 123456789, which is reused for the
    // file below.
    EXPECT_EQ(crcText(0xCBF43926u), QStringLiteral("CBF43926"));
    EXPECT_EQ(crcText(0x0000ABCDu), QStringLiteral("ABCD"));
    EXPECT_EQ(crcText(0x00000000u), QStringLiteral("0"));
}

TEST(UpdaterGetFileCRC, MatchesZlibOnFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(test::writeFile(path, "123456789"));
    EXPECT_EQ(GetFileCRC(path), QStringLiteral("CBF43926"));

    // Larger than one read block, so the pieces must chain.
    QByteArray big(3 * (1 << 20) + 17, '\0');
    // The byte pattern varies with position, so the pieces of the file differ from one another.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 1000);
    ASSERT_TRUE(test::writeFile(path, big));
    const auto expected = crc32(0, reinterpret_cast<const Bytef *>(big.constData()),
                                static_cast<uInt>(big.size()));
    EXPECT_EQ(GetFileCRC(path), crcText(static_cast<std::uint32_t>(expected)));

    const auto digest = digestFile(path);
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->size, big.size());
    EXPECT_EQ(digest->crc, crcText(static_cast<std::uint32_t>(expected)));
    EXPECT_EQ(digest->sha256, sha256(big));
}

TEST(UpdaterGetFileCRC, EmptyFileGivesEmptyTextMissingFileGivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(test::writeFile(path, {}));
    ASSERT_TRUE(GetFileCRC(path));
    // The empty file gives a text that is present but empty, matching the empty checksum line that
    // an empty file has in the list.
    EXPECT_EQ(*GetFileCRC(path), QString());
    EXPECT_FALSE(GetFileCRC(dir.filePath(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace corvanth::updater
