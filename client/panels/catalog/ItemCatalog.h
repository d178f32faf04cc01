#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The items of the game as the client knows them: an ItemCode carries an
// item's category, kind and amount in its decimal text ("-21" + category +
// kind + "1" + four-digit amount).  Everything here is a pure function of its
// arguments; texts are UTF-8.
namespace corvanth::catalog {

using ItemCode = std::int32_t;

// An empty bag slot.
inline constexpr ItemCode EmptyItem = 0;

// The ground-item Kind of gold coins lying in the world; the record's Life is
// the number of coins.
inline constexpr std::int32_t CoinPile = -21900;

// Categories as the fourth character of the code.
enum Category : int {
    Clothes = 1,
    Weapons = 2,
    Repair = 3,
    Food = 4,
    Tools = 5,
};

// The return ticket, the one tool: category 5, kind 1.
inline constexpr int ReturnTicketCategory = Tools;
inline constexpr int ReturnTicketKind = 1;

inline constexpr int MaxItemAmount = 9999;

// Which name of a kind is wanted: the bag's, or the shop and trader lists'.
enum class NameList { Bag, Shop };

// The decimal text of a code, as every reader decodes it.
std::string ItemCodeText(ItemCode code);

// The category digit (character 4) and the kind digit (character 5) of the
// code's text; 0 when the text has no such character or it is not a digit.
int ItemCategory(ItemCode code);
int ItemKind(ItemCode code);

// The amount: the code's absolute value modulo 10 000 (for a well-formed code
// the same as characters 7..10).
int ItemAmount(ItemCode code);

// The first six characters of the code's text ("-21411" for apples); read as
// a number it is the Kind of the item lying on the ground.
std::string ItemPictureName(ItemCode code);

// True for a code of the form "-21" + category 1..9 + kind 1..9 + "1" + four
// digits.
bool IsWellFormedItemCode(ItemCode code);

// -(210 010 000 + 1 000 000 x category + 100 000 x kind + amount).  Category
// and kind are taken as single digits (0..9) and the amount as 0..9999;
// values outside are clamped so the result always has the item-code form.
constexpr ItemCode MakeItemCode(int category, int kind, int amount)
{
    category = std::clamp(category, 0, 9);
    kind = std::clamp(kind, 0, 9);
    amount = std::clamp(amount, 0, MaxItemAmount);
    return -(210010000 + 1000000 * category + 100000 * kind + amount);
}

// One return ticket.
inline constexpr ItemCode ReturnTicket = MakeItemCode(ReturnTicketCategory, ReturnTicketKind, 1);
static_assert(ReturnTicket == -215110001);

// The ground-item Kind of a code (its picture name as a number), and back:
// the code of `amount` items of a ground-item Kind.
std::int32_t GroundKindOf(ItemCode code);
ItemCode ItemCodeOfGroundKind(std::int32_t groundKind, int amount);

// "服装", "武器", "修复", "食品", "道具", or "？？" for any other digit.
std::string_view CategoryName(int category);

// The bag name of a kind ("？？" for kinds the catalogue lacks), or its
// shop/trader list name ("空" for kinds that are not listed).
std::string_view ItemName(int category, int kind, NameList list = NameList::Bag);

// The description the shop and the traders show; none for kinds they never
// list.
std::optional<std::string_view> ItemDescription(int category, int kind);

// Whether the shop and the traders list a kind (only kinds with a description).
bool IsListed(int category, int kind);

// The shop's price of a stack in gold.
std::int32_t ItemPrice(ItemCode code);

// What the shop pays for a bag stack: ItemPrice div 2 - 1 when that is at
// least 10, else nothing.
std::int32_t SellPrice(ItemCode code);

// The display name of a character's weapon code ("空" for none or unknown).
std::string_view WeaponName(std::int32_t weaponCode);

// Weapon code of a weapon kind: 10 x kind + 1 (11 "木棍" .. 61 "步枪").
inline constexpr std::int32_t WeaponCodeOfKind(int kind) { return 10 * kind + 1; }
inline constexpr int WeaponKindOfCode(std::int32_t weaponCode) { return weaponCode / 10; }

// Clothes code of a clothes kind (11 women's, 21 men's clothes).
inline constexpr std::int32_t ClothesCodeOfKind(int kind) { return 10 * kind + 1; }

// The reach in pixels of a ranged weapon ((code x code) div 10), or 0 when
// the weapon is not ranged or has no durability left.
std::int32_t WeaponReach(std::int32_t weaponCode, std::int32_t durability);

// Whether a repair material of the given kind (1..9) may be used by a
// character wearing `clothes` and holding `weapon`.
bool CanRepair(int repairKind, std::int32_t clothes, std::int32_t weapon);

// Whether a character of the sex digit (1 female, 2 male) may wear the
// clothes kind: 1 may not wear "男装" (kind 2), 2 may not wear "女装" (kind 1).
bool MayWear(int sexDigit, int clothesKind);

// The picture of a coin pile by its amount: "-21901" below 10, "-21902" below
// 100, "-21903" below 1000, "-21904" otherwise.
std::string_view CoinPilePicture(std::int32_t amount);

}  // namespace corvanth::catalog
