/*
 * Tests the bounds of PString, GBK conversion and cutting, and the coordinate text format.
 */
#include <wire/CoordText.h>
#include <wire/Gbk.h>
#include <wire/Records.h>

#include <gtest/gtest.h>

using namespace corvanth::wire;

struct StringCase {
    std::string raw;
    std::string stored;
};

class PStringBounds : public ::testing::TestWithParam<StringCase> {};

TEST_P(PStringBounds, StoresAtMostSixteenBytes)
{
    PString<16> s;
    // The 19-byte case is cut to its first 16 bytes.
    s.assign(GetParam().raw);
    EXPECT_EQ(s.view(), GetParam().stored);
    EXPECT_EQ(s.length, GetParam().stored.size());
    // Comparing with the uncut text matches, as a stored-and-compared name would.
    EXPECT_TRUE(s == GetParam().raw);
}

INSTANTIATE_TEST_SUITE_P(Names, PStringBounds,
                         ::testing::Values(StringCase{"", ""}, StringCase{"abc", "abc"},
                                           StringCase{"0123456789abcdef", "0123456789abcdef"},
                                           StringCase{"0123456789abcdefXYZ", "0123456789abcdef"}));

TEST(PString, OversizedLengthByteReadsAsCapacity)
{
    PString<16> s;
    std::memset(s.bytes, 'z', 16);
    // A length byte of 255 reads as the capacity of 16, and 5 reads as 4 for PString<4>.
    s.length = 255;  // as a hostile datagram may carry
    EXPECT_EQ(s.size(), 16u);
    EXPECT_EQ(s.view(), std::string(16, 'z'));
    PString<4> c;
    c.length = 5;
    EXPECT_EQ(c.view().size(), 4u);
}

TEST(Gbk, RoundTripAndCutWithoutSplitting)
{
    const std::string utf8 = "营地消息";
    const std::string gbk = utf8ToGbk(utf8);
    EXPECT_EQ(gbk, "\xd3\xaa\xb5\xd8\xcf\xfb\xcf\xa2");
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
    // 17 bytes allowed of "a" + four Chinese characters (1 + 8): whole text.
    EXPECT_EQ(utf8ToGbkCut("a营地消息", 17).size(), 9u);
    // 4 bytes of "a营地": 'a' and one character (3 bytes); never half of 地.
    EXPECT_EQ(utf8ToGbkCut("a营地", 4), "a\xd3\xaa");
    // 0xb5 is a lead byte with no trail byte after it, so it counts as a whole 2-byte character
    // and is cut.
    EXPECT_EQ(gbkCut("\xd3\xaa\xb5", 3), "\xd3\xaa");  // dangling lead byte dropped
}

TEST(Gbk, BrokenInputNeverThrows)
{
    // Each invalid byte is skipped on its own and becomes one '?'.
    EXPECT_EQ(gbkToUtf8("\xff\xff"), "??");
    // A lone 0xc3 is an incomplete UTF-8 sequence.
    EXPECT_NO_THROW(utf8ToGbk("\xc3"));
    EXPECT_EQ(gbkToUtf8("ok"), "ok");
}

struct CoordCase {
    int x, y;
    std::string text;
};

class CoordTexts : public ::testing::TestWithParam<CoordCase> {};

TEST_P(CoordTexts, WritesSixteenCharacters)
{
    const auto &c = GetParam();
    EXPECT_EQ(coordText(c.x, c.y), c.text);
    EXPECT_EQ(c.text.size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Positions, CoordTexts,
                         ::testing::Values(CoordCase{-12345, 678, "-12345  678     "},
                                           CoordCase{0, 0, "0       0       "},
                                           CoordCase{-2000000000, 1, "-2000000" "1       "}));

TEST(CoordText, ParsesAndRefusesNonNumbers)
{
    EXPECT_EQ(parseCoordText("-12345  678     "), (Coord{-12345, 678}));
    EXPECT_EQ(parseCoordText("10      -20"), (Coord{10, -20}));
    EXPECT_FALSE(parseCoordText("abc     1       "));
    // Only the x half is present, so y is empty and the text is refused.
    EXPECT_FALSE(parseCoordText("1       "));
    EXPECT_FALSE(parseCoordText(""));
    EXPECT_FALSE(parseCoordText("1       2x      "));
    // Characters 1..8 give 99999999, characters 9..16 are "999     ", and the 17th character, "1",
    // is ignored.
    EXPECT_EQ(parseCoordText("99999999999     1"), (Coord{99999999, 999}));
}
