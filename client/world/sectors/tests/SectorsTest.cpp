/*
 * GoogleTest cases for the camp table and sector helpers: a parameter table pins the position and
 * name of sample camps and out-of-range numbers, one test sends every camp through SectorIndex and
 * KindOfSector, and one pins the border rule.
 */
#include <sectors/Sectors.h>

#include <gtest/gtest.h>

using namespace corvanth::sectors;

struct CampCase {
    std::int32_t camp;
    CampPosition position;
    std::string_view name;
};

class Camps : public ::testing::TestWithParam<CampCase> {};

TEST_P(Camps, PositionAndName)
{
    EXPECT_EQ(CampPositions(GetParam().camp), GetParam().position);
    EXPECT_EQ(CampName(GetParam().camp), GetParam().name);
}

// Camp 32 and the numbers 0, 33 and -5 share a name, but only camp 32 has a corner position; the
// others land at (0, 0).
INSTANTIATE_TEST_SUITE_P(Table, Camps,
                         ::testing::Values(CampCase{1, {-12000, -16000}, "京"}, CampCase{11, {16000, 0}, "浙"},
                                           CampCase{18, {0, 16000}, "湘"}, CampCase{29, {-16000, -16000}, "藏"},
                                           CampCase{32, {-16000, 16000}, "外"}, CampCase{0, {0, 0}, "外"},
                                           CampCase{33, {0, 0}, "外"}, CampCase{-5, {0, 0}, "外"}));

TEST(Camps, EveryCampLiesInACampSector)
{
    for (int camp = 1; camp <= CampCount; ++camp) {
        const CampPosition p = CampPositions(camp);
        // The camp number is streamed into the failure message to show which camp broke.
        EXPECT_EQ(KindOfSector(SectorIndex(p.x), SectorIndex(p.y)), SectorKind::Camp) << camp;
    }
}

TEST(Sectors, BordersBelongToTheOuterSector)
{
    EXPECT_EQ(SectorIndex(2000), 1);
    EXPECT_EQ(SectorIndex(-2000), -1);
    EXPECT_EQ(SectorIndex(1999.5), 0);
    EXPECT_EQ(SectorIndex(-1999), 0);
    EXPECT_EQ(SectorIndex(16000), 4);
    EXPECT_EQ(KindOfSector(SectorIndex(2000), SectorIndex(0)), SectorKind::Wild);
    EXPECT_EQ(KindOfSector(SectorIndex(16000), SectorIndex(16000)), SectorKind::Camp);
    // 12000 and 8000 give indices 3 and 2, inside the ring, so the sector is Wild.
    EXPECT_EQ(KindOfSector(SectorIndex(12000), SectorIndex(8000)), SectorKind::Wild);
    EXPECT_EQ(KindOfSector(5, 4), SectorKind::Camp);
    EXPECT_EQ(KindOfSector(0, 0), SectorKind::Home);
}
