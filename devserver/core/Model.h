#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvanth::devserver {

// One player's character as it is stored: stats, equipment, bag and where it
// stands.  Names are GBK bytes, as they travel on the wire.
struct Account {
    std::int64_t id = 0;  // also the player number the client is told
    std::string name;
    std::string credential;  // salted hash of the password digest
    std::int32_t kind = 1;   // 1 female, 2 male
    std::int32_t camp = 1;
    std::string phone;
    std::int32_t level = 1;
    std::int32_t experience = 1;
    std::int32_t life = 1;
    std::int32_t stamina = 100;
    std::int32_t gold = 1;
    std::int32_t weapon = 0;
    std::int32_t weaponDurability = 0;
    std::int32_t clothes = 0;
    std::int32_t clothesDurability = 0;
    std::string leader;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t petId = 0;
    std::array<std::int32_t, 100> bag{};
    std::int64_t createdAt = 0;

    std::int32_t maxLife() const { return 100 * level; }
    std::int32_t maxStamina() const { return 100 * level * level; }
    std::int32_t maxExperience() const { return 100 * level * level; }
};

// An item lying in the world: dropped, fallen from a tree or a zombie, or
// laid out for sale.
struct GroundItem {
    std::string name;         // "g" + number, unique for the server's life
    std::int32_t kind = 0;    // ground-item Kind (the item's picture name as a number)
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t amount = 0;  // quantity, durability, or coins
    std::string owner;        // account, or "0" for anyone
    std::int32_t camp = 0;
    std::int32_t price = 0;   // for goods for sale
    bool forSale = false;
    std::int64_t expiresAt = 0;  // clock ms; 0 never
};

struct RankingRow {
    std::string name;
    std::int32_t camp = 0;
    std::int32_t level = 0;
    std::int32_t experience = 0;
    std::int32_t gold = 0;
};

}  // namespace corvanth::devserver
