/*
 * Checks the item catalogue against fixed expected values: shop and sell prices, the fields read
 * from a code's text, bag and list names, weapon names and reach, repair rules, the clothes rule
 * and coin pile pictures. The parameterized suites hold one struct per case, and each TEST_P body
 * runs once for every entry of its Values list. The plain TESTs cover edge inputs such as 0,
 * clamped parts and out-of-range digits. Every case calls only the pure catalogue functions, so
 * the cases do not depend on one another.
 */
#include <catalog/ItemCatalog.h>

#include <gtest/gtest.h>

#include <limits>

using namespace corvanth::catalog;

struct PriceCase {
    ItemCode code;
    std::int32_t price;
    std::int32_t sell;
};

class Prices : public ::testing::TestWithParam<PriceCase> {};

// Streaming the code into each expectation names the failing case in the output.
TEST_P(Prices, ShopPriceAndSellOffer)
{
    EXPECT_EQ(ItemPrice(GetParam().code), GetParam().price) << GetParam().code;
    EXPECT_EQ(SellPrice(GetParam().code), GetParam().sell) << GetParam().code;
}

// Traces: the ticket gives category 5, kind 1, amount 1, so 1 + 5 = 6 and a price of 60, sell 60/2
// - 1 = 29. Both clothes kinds give (k + 1)/2 = 1 and so the same 210. The lowest 32-bit value
// reads category 4, kind 7 and amount 3648: 7 + 25536/50 = 517, price 5170. The largest reads
// category 7 and is priced 0.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, Prices,
    ::testing::Values(PriceCase{-214110010, 10, 0},        // ten apples
                      PriceCase{-214110050, 20, 0},        // fifty apples
                      PriceCase{-215110001, 60, 29},       // one return ticket
                      PriceCase{-212110010, 110, 54},      // 木棍, 10
                      PriceCase{-212610010, 21660, 10829}, // 步枪, 10
                      PriceCase{-212610100, 22200, 11099}, // 步枪, 100
                      PriceCase{-211110010, 210, 104},     // 女装, 10
                      PriceCase{-211210010, 210, 104},     // 男装, 10
                      PriceCase{-213410010, 10, 0},        // 木材, 10
                      PriceCase{-213110100, 100, 49},      // 普通布, 100
                      PriceCase{-213910100, 600, 299},     // 子弹, 100
                      PriceCase{-212910990, 81810, 40904}, // 轰炸机, 990
                      PriceCase{0, 0, 0},                  // empty slot
                      PriceCase{5, 0, 0},                  // text too short
                      PriceCase{-219110010, 0, 0},         // unknown category
                      // Hostile codes never overflow or crash.
                      PriceCase{std::numeric_limits<std::int32_t>::min(), 5170, 2584},
                      PriceCase{std::numeric_limits<std::int32_t>::max(), 0, 0}));

TEST(ItemCode, FieldsOfTheDecimalText)
{
    // -(210010000 + 4000000 + 100000 + 10) = -214110010.
    const ItemCode apples = MakeItemCode(4, 1, 10);
    EXPECT_EQ(apples, -214110010);
    EXPECT_EQ(ItemCodeText(apples), "-214110010");
    EXPECT_EQ(ItemCategory(apples), 4);
    EXPECT_EQ(ItemKind(apples), 1);
    EXPECT_EQ(ItemAmount(apples), 10);
    EXPECT_EQ(ItemPictureName(apples), "-21411");
    EXPECT_EQ(GroundKindOf(apples), -21411);
    EXPECT_EQ(ItemCodeOfGroundKind(-21411, 3), MakeItemCode(4, 1, 3));
    EXPECT_TRUE(IsWellFormedItemCode(apples));

    // The code 0 has text "0": no fourth or fifth character, so both fields are 0 and the picture
    // name is the whole text.
    EXPECT_EQ(ItemCategory(0), 0);
    EXPECT_EQ(ItemKind(0), 0);
    EXPECT_EQ(ItemPictureName(0), "0");
    EXPECT_FALSE(IsWellFormedItemCode(0));
    // The text "-214100010" has '0' as its sixth character.
    EXPECT_FALSE(IsWellFormedItemCode(-214100010));  // sixth character not "1"
    EXPECT_FALSE(IsWellFormedItemCode(214110010));

    // Out-of-range parts are clamped so the result keeps the item-code form.
    EXPECT_EQ(MakeItemCode(4, 1, 12345), -214119999);
    // 12 is clamped to 9 and -3 to 0, giving -(210010000 + 9000000 + 5).
    EXPECT_EQ(MakeItemCode(12, -3, 5), -219010005);
}

struct NameCase {
    int category;
    int kind;
    std::string_view bag;
    std::string_view list;
};

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, BagAndListNames)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(ItemName(c.category, c.kind, NameList::Bag), c.bag);
    EXPECT_EQ(ItemName(c.category, c.kind, NameList::Shop), c.list);
    // Within this catalogue the shop name is "空" exactly when a kind has no description, so the
    // listing can be derived from the expected list name.
    EXPECT_EQ(IsListed(c.category, c.kind), c.list != "空");
}

// (1, 5) and (4, 5) lie past their rows' entries; (7, 1) and (0, 0) are out of range; (1, 3) and
// (5, 1) have a bag name but no description.
INSTANTIATE_TEST_SUITE_P(Catalogue, Names,
                         ::testing::Values(NameCase{1, 1, "女装", "女装"}, NameCase{1, 3, "通用", "空"},
                                           NameCase{1, 5, "？？", "空"}, NameCase{2, 9, "轰炸机", "轰炸机"},
                                           NameCase{3, 6, "钢铁", "钢材"}, NameCase{4, 4, "狗粮", "狗粮"},
                                           NameCase{4, 5, "？？", "空"}, NameCase{5, 1, "回城", "空"},
                                           NameCase{7, 1, "？？", "空"}, NameCase{0, 0, "？？", "空"}));

TEST(Names, CategoriesAndDescriptions)
{
    EXPECT_EQ(CategoryName(1), "服装");
    EXPECT_EQ(CategoryName(5), "道具");
    EXPECT_EQ(CategoryName(8), "？？");
    EXPECT_EQ(ItemDescription(4, 1).value(), "增加生命值，如果不想偷懒的话，你可以自己去树下打些！");
    EXPECT_FALSE(ItemDescription(5, 1));
    // "军装" is in the table but carries no description.
    EXPECT_FALSE(ItemDescription(1, 4));
}

TEST(Weapons, NamesAndReach)
{
    EXPECT_EQ(WeaponName(0), "空");
    EXPECT_EQ(WeaponName(11), "木棍");
    EXPECT_EQ(WeaponName(9), "木棍");  // (9 + 1) div 10 = 1
    EXPECT_EQ(WeaponName(61), "步枪");
    EXPECT_EQ(WeaponName(71), "空");
    // (2147483647 + 1) / 10 in 64 bits is 214748364, far past the named kinds.
    EXPECT_EQ(WeaponName(std::numeric_limits<std::int32_t>::max()), "空");
    EXPECT_EQ(WeaponReach(41, 1), 168);
    // 51 x 51 = 2601 gives 260; 61 x 61 = 3721 gives 372.
    EXPECT_EQ(WeaponReach(51, 5), 260);
    EXPECT_EQ(WeaponReach(61, 10), 372);
    EXPECT_EQ(WeaponReach(61, 0), 0);
    EXPECT_EQ(WeaponReach(31, 100), 0);
}

struct RepairCase {
    int repairKind;
    std::int32_t clothes;
    std::int32_t weapon;
    bool allowed;
};

class Repairs : public ::testing::TestWithParam<RepairCase> {};

TEST_P(Repairs, MaterialMatchesEquipment)
{
    const RepairCase &c = GetParam();
    EXPECT_EQ(CanRepair(c.repairKind, c.clothes, c.weapon), c.allowed);
}

// Boundary cases: 30 and 50 each sit in two cloth ranges, 29 and 71 fall outside them; weapon 21
// is kind 2, so material 5 fits and 4 does not; repair kind 0 is refused whatever is worn.
INSTANTIATE_TEST_SUITE_P(Catalogue, Repairs,
                         ::testing::Values(RepairCase{1, 30, 0, true}, RepairCase{2, 30, 0, true},
                                           RepairCase{2, 29, 0, false}, RepairCase{2, 50, 0, true},
                                           RepairCase{3, 50, 0, true}, RepairCase{3, 71, 0, false},
                                           RepairCase{1, 0, 0, false}, RepairCase{4, 0, 11, true},
                                           RepairCase{4, 0, 21, false}, RepairCase{5, 0, 21, true},
                                           RepairCase{9, 0, 61, true}, RepairCase{9, 0, 0, false},
                                           RepairCase{0, 20, 11, false}));

TEST(Clothes, SexRule)
{
    EXPECT_FALSE(MayWear(1, 2));
    EXPECT_TRUE(MayWear(1, 1));
    EXPECT_FALSE(MayWear(2, 1));
    EXPECT_TRUE(MayWear(2, 2));
}

TEST(CoinPiles, PictureByAmount)
{
    // Each pair checks both sides of one threshold: 9 and 10, 99 and 100, 999 and 1000.
    EXPECT_EQ(CoinPilePicture(9), "-21901");
    EXPECT_EQ(CoinPilePicture(10), "-21902");
    EXPECT_EQ(CoinPilePicture(99), "-21902");
    EXPECT_EQ(CoinPilePicture(100), "-21903");
    EXPECT_EQ(CoinPilePicture(999), "-21903");
    EXPECT_EQ(CoinPilePicture(1000), "-21904");
}
