/*
 * Decodes the game's item codes from their decimal text and answers catalogue questions about
 * names, descriptions, prices, weapons, repairs, clothes and coin piles. A constant table of five
 * categories by nine kinds holds each kind's names and description, and entryOf is the only lookup
 * into it. The field readers go through ItemCodeText and digitAt, so a code not in the usual form
 * yields -1 digits, which callers turn into 0 or a zero price. Every function reads only its
 * arguments and constant data.
 */
#include "ItemCatalog.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace corvanth::catalog {

namespace {

// One catalogue row; a default-built row has an empty bag name, which entryOf reads as a kind the
// catalogue lacks.
struct KindEntry {
    std::string_view bagName;
    std::string_view listName;     // empty: same as the bag name
    std::string_view description;  // empty: never listed
};

// Kinds 1..9 of categories 1..5; an empty bag name is a kind the catalogue
// lacks.
constexpr std::array<std::array<KindEntry, 9>, 5> kinds = {{
    {{
        {"女装", "", "普通女装，不但遮挡您的屁股，还能有效增加您的防御值！"},
        {"男装", "", "普通男装，告别裸奔，同时有效增加您的防御值！"},
        {"通用", "", ""},
        {"军装", "", ""},
    }},
    {{
        {"木棍", "", "近距离攻击武器，攻击强度提升11点，可以使用木材修复！"},
        {"铁刀", "", "近距离攻击武器，攻击强度提升21点，可以使用铁材修复！"},
        {"钢斧", "", "近距离攻击武器，攻击强度提升31点，可以使用钢材修复！"},
        {"投石", "", "远距离攻击武器，攻击强度提升41点，使用石头修复持久！"},
        {"弓箭", "", "远距离攻击武器，攻击强度提升51点，使用木箭修复持久！"},
        {"步枪", "", "远距离攻击武器，攻击强度提升61点，使用子弹修复持久！"},
        {"燃烧瓶", "", "一次性使用热武器，持久值等于伤害值，有效范围：320！"},
        {"炸药包", "", "一次性使用热武器，持久值等于伤害值，有效范围：640！"},
        {"轰炸机", "", "一次性使用热武器，持久值等于伤害值，有效范围：810！"},
    }},
    {{
        {"普通布", "", "衣服破了不用愁，普通布料能补好，只能修复普通衣服！"},
        {"加厚布", "", "专门用于修复掠夺者服装，不能补普通服装和军用服装！"},
        {"军服布", "", "专门用于修复军用服装，不能补普通服装和掠夺者服装！"},
        {"木材", "", "用于修复手上持有的木棍，可增加手上所持木棍的持久值！"},
        {"铁材", "", "用于修复手上持有的铁刀，可增加手上所持铁刀的持久值！"},
        {"钢铁", "钢材", "用于修复手上持有的斧头，可增加手上所持斧头的持久值！"},
        {"石头", "", "修复投石持久值，增加手上正在使用的投石技能的持久值！"},
        {"木箭", "", "增加箭筒里箭枝的数量，需要手持弓箭，才能使用此物品！"},
        {"子弹", "", "增加手里步枪子弹数量，需要手持步枪，才能使用此物品！"},
    }},
    {{
        {"苹果", "", "增加生命值，如果不想偷懒的话，你可以自己去树下打些！"},
        {"蓝瓶", "", "增加体力值，如果不愿花钱购买，可以去杀些动物获得它！"},
        {"肉类", "", "富含丰富维生维和蛋白质，同时增加你的生命值和体力值！"},
        {"狗粮", "", "做人要有爱心，末世养只宠物，危难时候会帮你打丧尸哦！"},
    }},
    {{
        {"回城", "", ""},
    }},
}};

// Range-checks before indexing. Rows with fewer than nine entries are filled with empty entries,
// so (1, 5) or (5, 2) give null just as (0, 0) or (7, 1) do.
const KindEntry *entryOf(int category, int kind)
{
    if (category < 1 || category > 5 || kind < 1 || kind > 9)
        return nullptr;
    const KindEntry &e = kinds[static_cast<std::size_t>(category - 1)][static_cast<std::size_t>(kind - 1)];
    return e.bagName.empty() ? nullptr : &e;
}

// The digit at 1-based character position `pos` of the code's text, or -1.
int digitAt(ItemCode code, std::size_t pos)
{
    // The text keeps the minus sign, so for "-214110010" position 4 is '4' (category) and position
    // 5 is '1' (kind); for 0 the text is "0", and every position past 1 gives -1.
    const std::string text = ItemCodeText(code);
    if (text.size() < pos)
        return -1;
    const char c = text[pos - 1];
    return (c >= '0' && c <= '9') ? c - '0' : -1;
}

}  // namespace

std::string ItemCodeText(ItemCode code) { return std::to_string(code); }

// Clamping at 0 turns digitAt's -1 into the documented 0; ItemKind does the same for position 5.
int ItemCategory(ItemCode code) { return std::max(digitAt(code, 4), 0); }

int ItemKind(ItemCode code) { return std::max(digitAt(code, 5), 0); }

// Example: the lowest 32-bit code, -2147483648, becomes 2147483648 % 10000 = 3648; a positive code
// such as 5 gives 5.
int ItemAmount(ItemCode code)
{
    // Through 64 bits: the absolute value of the lowest 32-bit number does
    // not fit 32 bits.
    return static_cast<int>(std::llabs(static_cast<long long>(code)) % 10000);
}

// substr stops at the text's end, so a short code such as 0 gives its whole text "0".
std::string ItemPictureName(ItemCode code) { return ItemCodeText(code).substr(0, 6); }

// Only the first six characters are checked one by one; the last four are digits anyway because
// the text is to_string of a number. Ten characters with the sign means exactly nine digits.
bool IsWellFormedItemCode(ItemCode code)
{
    const std::string text = ItemCodeText(code);
    return text.size() == 10 && text.compare(0, 3, "-21") == 0 && text[3] >= '1' && text[3] <= '9' &&
           text[4] >= '1' && text[4] <= '9' && text[5] == '1';
}

// Integer division truncates toward zero: -214110010 / 10000 = -21411, the picture name read as a
// number.
std::int32_t GroundKindOf(ItemCode code) { return code / 10000; }

ItemCode ItemCodeOfGroundKind(std::int32_t groundKind, int amount)
{
    // Example with -21411: 21411 / 100 = 214, % 10 gives category 4; 21411 / 10 = 2141, % 10 gives
    // kind 1; MakeItemCode then clamps the amount.
    const std::int32_t category = (-groundKind / 100) % 10;
    const std::int32_t kind = (-groundKind / 10) % 10;
    return MakeItemCode(category, kind, amount);
}

std::string_view CategoryName(int category)
{
    switch (category) {
    case Clothes: return "服装";
    case Weapons: return "武器";
    case Repair: return "修复";
    case Food: return "食品";
    case Tools: return "道具";
    default: return "？？";
    }
}

// Shop names exist only for kinds with a description, so (5, 1) is "回城" in the bag but "空" in the
// shop; a set list name replaces the bag name, as "钢材" does for (3, 6).
std::string_view ItemName(int category, int kind, NameList list)
{
    const KindEntry *e = entryOf(category, kind);
    if (list == NameList::Shop) {
        if (!e || e->description.empty())
            return "空";
        return e->listName.empty() ? e->bagName : e->listName;
    }
    return e ? e->bagName : std::string_view("？？");
}

std::optional<std::string_view> ItemDescription(int category, int kind)
{
    const KindEntry *e = entryOf(category, kind);
    if (!e || e->description.empty())
        return std::nullopt;
    return e->description;
}

bool IsListed(int category, int kind) { return ItemDescription(category, kind).has_value(); }

// Reads the digits directly rather than requiring a well-formed code, so any code whose positions
// 4 and 5 are digits is priced. Example -212610010: category 2, kind 6, amount 10 gives 60 / 10 +
// 216 x 10 = 2166, times 10 = 21660. The largest result, category 5 kind 9 amount 9999, is 4 499
// 640, which fits 32 bits.
std::int32_t ItemPrice(ItemCode code)
{
    const int c = digitAt(code, 4);
    const int k = digitAt(code, 5);
    if (c < 0 || k < 0)
        return 0;
    const long long n = ItemAmount(code);
    long long v = 0;
    switch (c) {
    case 1: v = n / 10 + ((k + 1) / 2) * ((k + 1) / 2) * 10 + 10; break;
    case 2: v = (k * n) / 10 + static_cast<long long>(k) * k * k * 10; break;
    // Kinds 1..3 are cloth; kinds 4..9 are priced as if they were kinds 1..6.
    case 3: v = k < 4 ? (k * n) / 10 : ((k - 3) * n) / 10; break;
    case 4: v = k + (k * n) / 50; break;
    case 5: v = k + k * n * 5; break;
    default: v = 0; break;
    }
    return static_cast<std::int32_t>(v * 10);
}

std::int32_t SellPrice(ItemCode code)
{
    // Example: a price of 60 gives 29; a price of 10 gives 4, below the floor of 10, so nothing is
    // offered; an unpriced code gives -1 and likewise 0.
    const std::int32_t p = ItemPrice(code) / 2 - 1;
    return p >= 10 ? p : 0;
}

std::string_view WeaponName(std::int32_t weaponCode)
{
    // The sum is taken in 64 bits so that the largest 32-bit code plus 1 does not overflow. Codes
    // 9..18 all give 1, so 9 already names "木棍".
    switch ((static_cast<long long>(weaponCode) + 1) / 10) {
    case 1: return "木棍";
    case 2: return "铁刀";
    case 3: return "钢斧";
    case 4: return "投石";
    case 5: return "弓箭";
    case 6: return "步枪";
    default: return "空";
    }
}

std::int32_t WeaponReach(std::int32_t weaponCode, std::int32_t durability)
{
    // Codes 11, 21 and 31 are the melee weapons and get no reach. Example: 41 x 41 = 1681, div 10
    // = 168.
    if (weaponCode <= 40 || durability <= 0)
        return 0;
    return static_cast<std::int32_t>(static_cast<long long>(weaponCode) * weaponCode / 10);
}

bool CanRepair(int repairKind, std::int32_t clothes, std::int32_t weapon)
{
    switch (repairKind) {
    // The cloth ranges are inclusive and meet at 30 and 50, so clothes codes 30 and 50 each accept
    // two materials.
    case 1: return clothes >= 10 && clothes <= 30;
    case 2: return clothes >= 30 && clothes <= 50;
    case 3: return clothes >= 50 && clothes <= 70;
    case 4: case 5: case 6: case 7: case 8: case 9:
        // Repair kinds 4..9 match weapon kinds 1..6: for example, weapon 11 has kind 1, plus 3
        // gives 4, the kind of "木材". No weapon (0) gives kind 0 and matches nothing.
        return WeaponKindOfCode(weapon) + 3 == repairKind;
    default: return false;
    }
}

bool MayWear(int sexDigit, int clothesKind)
{
    // Only these two pairs are refused; any other sex digit or clothes kind is allowed.
    if (sexDigit == 1 && clothesKind == 2)
        return false;
    if (sexDigit == 2 && clothesKind == 1)
        return false;
    return true;
}

std::string_view CoinPilePicture(std::int32_t amount)
{
    // Zero and negative amounts also fall here and get the smallest pile.
    if (amount < 10)
        return "-21901";
    if (amount < 100)
        return "-21902";
    if (amount < 1000)
        return "-21903";
    return "-21904";
}

}  // namespace corvanth::catalog
