/*
 * Tests the update list format. Entries are written as GBK-encoded triplets of path, size and
 * checksum, each line ending in CR LF, and they decode back to the same entries. Only complete
 * triplets become entries. Line splitting accepts any line ending. Broken or unencodable GBK is
 * refused, and sizes must be plain decimal text.
 */
#include "UpdateList.h"

#include "GbkCodec.h"

#include <gtest/gtest.h>

namespace corvanth::updater {
namespace {

TEST(UpdaterUpdateList, WritesGbkTripletsWithCrLf)
{
    const std::vector<ListEntry> entries = {
        {QStringLiteral("r\\map\\地图.bmp"), QStringLiteral("12"), QStringLiteral("1A2B")},
        {QStringLiteral("Corvanth"), QStringLiteral("0"), QString()},
    };
    const auto bytes = writeUpdateList(entries);
    ASSERT_TRUE(bytes);
    // 地图 in GBK is B5 D8 CD BC.
    EXPECT_EQ(*bytes, QByteArray("r\\map\\\xB5\xD8\xCD\xBC.bmp\r\n12\r\n1A2B\r\nCorvanth\r\n0\r\n\r\n"));

    const auto lines = decodeListLines(*bytes);
    ASSERT_TRUE(lines);
    // The round trip gives back the same entries, including the second entry's empty checksum
    // line.
    EXPECT_EQ(tripletsOf(*lines), entries);  // the empty checksum line survives
}

TEST(UpdaterUpdateList, OnlyCompleteTripletsCount)
{
    const auto lines = decodeListLines("a\r\n1\r\nA\r\nb\r\n2\r\nB\r\nc\r\n3");
    ASSERT_TRUE(lines);
    // Eight lines: the last triplet has only its path and size, so tripletsOf keeps 8 / 3 = 2
    // entries.
    EXPECT_EQ(lines->size(), 8);
    const auto entries = tripletsOf(*lines);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].path, QStringLiteral("b"));
}

TEST(UpdaterUpdateList, AcceptsBareLineFeedsAndRefusesBrokenGbk)
{
    // Bare LF and bare CR both end a line, and a final line ending adds no empty line, so
    // "a\nb\rc\r\n" gives a, b and c, while "\r\n\r\n" gives two empty lines.
    EXPECT_EQ(splitListLines("a\nb\rc\r\n").size(), 3u);
    EXPECT_EQ(splitListLines("").size(), 0u);
    EXPECT_EQ(splitListLines("\r\n\r\n").size(), 2u);
    // 0xB5 opens a two-byte character that never comes.
    EXPECT_FALSE(decodeListLines("r\\\xB5\r\n1\r\n2\r\n"));
    // A character GBK has no code for.
    EXPECT_FALSE(encodeGbk(QStringLiteral("😀")));
}

struct SizeText {
    const char *text;
    std::int64_t value;  // -1: refused
};

void PrintTo(const SizeText &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class UpdaterListSizeTest : public testing::TestWithParam<SizeText> {};

TEST_P(UpdaterListSizeTest, ParsesDecimalOnly)
{
    const auto value = parseListSize(QString::fromLatin1(GetParam().text));
    if (GetParam().value < 0)
        EXPECT_FALSE(value);
    else
        EXPECT_EQ(value, GetParam().value);
}

// Only unsigned decimal digits are taken: a sign, a leading space, an exponent or empty text is
// refused, and so is nineteen nines, which lies beyond the range of std::int64_t.
INSTANTIATE_TEST_SUITE_P(Sizes, UpdaterListSizeTest,
                         testing::Values(SizeText{"0", 0}, SizeText{"83234700", 83234700},
                                         SizeText{"", -1}, SizeText{"-1", -1}, SizeText{"+1", -1},
                                         SizeText{" 1", -1}, SizeText{"1e3", -1},
                                         SizeText{"9999999999999999999", -1}));

}  // namespace
}  // namespace corvanth::updater
