#pragma once

#include "Model.h"
#include "Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvanth::devserver {

// A zombie (Kind 3) or an animal (Kind 4): wanders, chases or flees, and is
// hit by players.
struct Mob {
    std::int32_t id = 0;
    std::int32_t kind = 3;
    std::int32_t level = 1;
    double x = 0;
    double y = 0;
    std::int32_t life = 0;
    std::int32_t direction = 0;
    std::int32_t action = 0;
    std::int32_t moveSpeed = 30;
    std::int32_t clothes = 0;  // animals: which of the pictures
    std::int32_t camp = 0;
    std::int64_t nextThink = 0;
    std::int64_t nextAttack = 0;
    std::int64_t removeAt = 0;  // set when it died
    std::string pettedBy;       // the owner's account for a tamed animal
    bool alive() const { return life > 0; }
};

struct Tree {
    std::int32_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t apples = 0;
    std::int64_t nextRegrow = 0;
};

// A camp's shop keeper (Clothes 8) or one of its four traders (Clothes 4..7).
struct Npc {
    std::int32_t id = 0;
    std::int32_t camp = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t clothes = 0;
};

struct Sign {
    std::int32_t id = 0;
    std::int32_t kind = -1300;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// What the zombies see of a player.
struct PlayerView {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool targetable = false;  // alive, outside the beginners' protection
};

// A zombie's blow that landed.
struct Blow {
    std::int32_t mobId = 0;
    std::string player;
    std::int32_t strength = 0;
};

// Everything in the world that is not a player: the fixed trees, camp
// characters and signs, the zombies and animals that come and go around the
// players, and the items on the ground.
class World {
public:
    static constexpr std::int32_t SightX = 900;
    static constexpr std::int32_t SightY = 700;
    static constexpr std::int32_t WorldLimit = 19900;
    static constexpr std::int32_t SafeHalf = 1500;      // camp compounds zombies keep out of
    static constexpr std::int32_t MaxApples = 10;
    static constexpr std::int64_t RegrowMs = 60'000;
    static constexpr std::int64_t ItemLifetimeMs = 600'000;
    static constexpr std::int64_t CorpseMs = 8'000;
    static constexpr std::int32_t ChaseRadius = 450;
    static constexpr std::int32_t BlowReach = 60;
    static constexpr std::int64_t BlowIntervalMs = 1'500;

    struct Population {
        int zombiesNear = 5;
        int animalsNear = 2;
        int maxZombies = 600;
        int maxAnimals = 200;
    };

    World(Random &random, std::int64_t now);
    World(Random &random, std::int64_t now, Population population);

    static bool inSight(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);
    static bool inSafeZone(double x, double y);
    static std::int32_t distance(double ax, double ay, double bx, double by);

    // Moves the zombies and animals by `elapsedMs`, lets zombies strike, frees
    // the dead and the far-away, regrows apples and drops expired items (their
    // names land in `expired`).  Returns the blows that landed.
    std::vector<Blow> step(std::int64_t now, std::int64_t elapsedMs, const std::vector<PlayerView> &players,
                           std::vector<std::string> &expired);

    // Brings the zombies and animals near each player up to the population.
    void populate(std::int64_t now, const std::vector<PlayerView> &players);

    Mob *spawn(std::int32_t kind, std::int32_t level, double x, double y, std::int64_t now);
    Mob *mob(std::int32_t id);
    Tree *tree(std::int32_t id);
    GroundItem *item(const std::string &name);

    // A new ground item; its name is given here.
    GroundItem &addItem(GroundItem item);
    void restoreItem(const GroundItem &item);
    void removeItem(const std::string &name);
    std::string nextItemName();

    // The living mob or the tree nearest to (x, y) within `reach`.
    Mob *nearestMob(double x, double y, std::int32_t reach);
    Tree *nearestTree(double x, double y, std::int32_t reach);

    std::map<std::int32_t, Mob> &mobs() { return m_mobs; }
    const std::map<std::int32_t, Mob> &mobs() const { return m_mobs; }
    const std::vector<Tree> &trees() const { return m_trees; }
    std::vector<Tree> &trees() { return m_trees; }
    const std::vector<Npc> &npcs() const { return m_npcs; }
    const std::vector<Sign> &signs() const { return m_signs; }
    const std::map<std::string, GroundItem> &items() const { return m_items; }

    // Where mobs may spawn: inside the world, outside the camp compounds.
    static bool spawnable(double x, double y);

private:
    void placeFixed(std::int64_t now);
    void think(Mob &m, std::int64_t now, const std::vector<PlayerView> &players, std::vector<Blow> &blows);

    Random &m_random;
    Population m_population;
    std::map<std::int32_t, Mob> m_mobs;
    std::vector<Tree> m_trees;
    std::vector<Npc> m_npcs;
    std::vector<Sign> m_signs;
    std::map<std::string, GroundItem> m_items;
    std::int32_t m_nextMobId = 10000;
    std::int64_t m_nextItemNumber = 1;
};

// The eight facings: 0 down, 1 right, 2 up, 3 left, 4 up-left, 5 down-right,
// 6 up-right, 7 down-left; a diagonal step moves the full step on both axes.
struct Step {
    int dx;
    int dy;
};
Step stepOf(std::int32_t direction);
// The facing towards (dx, dy), or -1 when both are within `deadZone`.
std::int32_t facingToward(double dx, double dy, double deadZone = 8);

}  // namespace corvanth::devserver
