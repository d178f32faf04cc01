#include <MainWindowLayout.h>

#include <gtest/gtest.h>

using namespace corvanth::layout;

TEST(MainWindowLayout, BagCellsFillRowsOfThirtySix)
{
    EXPECT_EQ(bagCell(1), (Place{7, 7}));
    EXPECT_EQ(bagCell(36), (Place{637, 7}));
    EXPECT_EQ(bagCell(37), (Place{7, 25}));   // first cell of the second row
    EXPECT_EQ(bagCell(100), (Place{493, 43}));  // 28th cell of the third row
}

TEST(MainWindowLayout, ShopListRunsColumnByColumn)
{
    // Entry 9 is column 2, row 1: the second cell created, imagm_2, showing -21281.
    EXPECT_EQ(shopListIndex(1, 2), 9);
    EXPECT_EQ(shopCellNumber(1, 2), 2);
    EXPECT_EQ(shopPictureCodes[9], -21281);
    EXPECT_EQ(shopCell(1, 2), (Place{98, 38}));
    EXPECT_EQ(shopListIndex(9, 4), 35);
    EXPECT_EQ(shopCellNumber(9, 4), 36);
    EXPECT_EQ(traderCell(1), (Place{100, 33}));
    EXPECT_EQ(traderCell(9), (Place{380, 33}));
}
