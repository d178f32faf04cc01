/*
 * Holds and advances everything in the world besides players. Construction lays out the trees,
 * camp characters and signs from a constant seed, so they are the same on every start; step then
 * moves, runs and prunes the mobs, regrows apples and expires ground items, while populate spawns
 * mobs around each player until the near and overall counts are met. Mobs sit in a map keyed by id
 * and are handed out as pointers that last until step erases them; wandering, spawn spots and
 * levels draw on the shared Random.
 */
#include "World.h"

#include <sectors/Sectors.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace corvanth::devserver {

namespace {

// Camps with their compounds: the home camp (0) and camps 1..32.
constexpr int LastCamp = sectors::CampCount;

sectors::CampPosition campCentre(int camp) { return sectors::CampPositions(camp); }

}  // namespace

// Unit offsets per facing; any value outside 0..7 yields {0, 0}, so a mob with such a direction
// stays put.
Step stepOf(std::int32_t direction)
{
    switch (direction) {
    case 0: return {0, 1};
    case 1: return {1, 0};
    case 2: return {0, -1};
    case 3: return {-1, 0};
    case 4: return {-1, -1};
    case 5: return {1, 1};
    case 6: return {1, -1};
    case 7: return {-1, 1};
    default: return {0, 0};
    }
}

// Diagonals are checked before straight facings: with the default deadZone 8, (20, -10) is right
// and up, giving 6, while (20, -3) counts only as right, giving 1.
std::int32_t facingToward(double dx, double dy, double deadZone)
{
    const bool right = dx > deadZone, left = dx < -deadZone;
    const bool down = dy > deadZone, up = dy < -deadZone;
    if (left && up) return 4;
    if (right && down) return 5;
    if (right && up) return 6;
    if (left && down) return 7;
    if (down) return 0;
    if (right) return 1;
    if (up) return 2;
    if (left) return 3;
    return -1;
}

World::World(Random &random, std::int64_t now) : World(random, now, Population{}) {}

World::World(Random &random, std::int64_t now, Population population) : m_random(random), m_population(population)
{
    placeFixed(now);
}

void World::placeFixed(std::int64_t now)
{
    // The fixed world is the same on every start: its own generator with a
    // constant seed, apart from the game's random source.
    std::mt19937 fixed(20131111u);
    // Every draw advances this generator, so changing how many draws come before a tree moves
    // every later wild tree.
    auto offset = [&fixed](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(fixed); };

    // Tree ids start at 1 and rise by one in push order, which tree(id) relies on to index
    // m_trees[id - 1].
    std::int32_t treeId = 1;
    for (int camp = 0; camp <= LastCamp; ++camp) {
        const auto c = campCentre(camp);
        // Camp characters: the shop keeper (none at home, where two keepers
        // always stand) and the four traders.
        const std::int32_t base = 1000 + camp * 10;
        if (camp != 0)
            m_npcs.push_back({base, camp, c.x - 150, c.y - 450, 8});
        m_npcs.push_back({base + 1, camp, c.x - 450, c.y + 150, 4});
        m_npcs.push_back({base + 2, camp, c.x - 150, c.y + 300, 5});
        m_npcs.push_back({base + 3, camp, c.x + 150, c.y + 300, 6});
        m_npcs.push_back({base + 4, camp, c.x + 450, c.y + 150, 7});
        m_signs.push_back({camp + 1, camp == 0 ? -1301 : -1300, c.x - 60, c.y + 1250});
        // A small orchard outside each compound's walls.
        for (const int sx : {-1, 1})
            for (const int sy : {-1, 1})
                m_trees.push_back({treeId++, c.x + sx * 1650, c.y + sy * 350, 5, now + RegrowMs});
    }
    // Six trees in each Wild sector with b and c in -5..5, each within 1500 on both axes of (b, c)
    // times SectorSize, holding 2 to MaxApples apples.
    for (int b = -5; b <= 5; ++b) {
        for (int c = -5; c <= 5; ++c) {
            if (sectors::KindOfSector(b, c) != sectors::SectorKind::Wild)
                continue;
            for (int i = 0; i < 6; ++i) {
                const int x = b * sectors::SectorSize + offset(-1500, 1500);
                const int y = c * sectors::SectorSize + offset(-1500, 1500);
                m_trees.push_back({treeId++, x, y, offset(2, MaxApples), now + RegrowMs});
            }
        }
    }
}

bool World::inSight(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by)
{
    // Widened to long long before subtracting so far-apart coordinates cannot overflow; sight is a
    // box, at most 900 across and 700 up or down.
    return std::llabs(static_cast<long long>(ax) - bx) <= SightX && std::llabs(static_cast<long long>(ay) - by) <= SightY;
}

bool World::inSafeZone(double x, double y)
{
    for (int camp = 0; camp <= LastCamp; ++camp) {
        const auto c = campCentre(camp);
        if (std::abs(x - c.x) <= SafeHalf && std::abs(y - c.y) <= SafeHalf)
            return true;
    }
    return false;
}

bool World::spawnable(double x, double y)
{
    return std::abs(x) <= WorldLimit && std::abs(y) <= WorldLimit && !inSafeZone(x, y);
}

std::int32_t World::distance(double ax, double ay, double bx, double by)
{
    return static_cast<std::int32_t>(std::lround(std::hypot(ax - bx, ay - by)));
}

Mob *World::spawn(std::int32_t kind, std::int32_t level, double x, double y, std::int64_t now)
{
    Mob m;
    m.id = m_nextMobId++;
    m.kind = kind;
    // Zombies (kind 3) clamp to level 1..50 with 30 life per level, every other kind to 1..5 with
    // 20 per level; a level-4 zombie starts with 120 life.
    m.level = std::clamp(level, 1, kind == 3 ? 50 : 5);
    m.x = x;
    m.y = y;
    m.life = (kind == 3 ? 30 : 20) * m.level;
    m.moveSpeed = kind == 3 ? 30 : 24;
    m.clothes = kind == 4 ? m_random.between(0, 4) : 0;
    m.direction = m_random.between(0, 7);
    m.nextThink = now + m_random.between(500, 3000);
    return &(m_mobs[m.id] = m);
}

Mob *World::mob(std::int32_t id)
{
    auto it = m_mobs.find(id);
    return it == m_mobs.end() ? nullptr : &it->second;
}

Tree *World::tree(std::int32_t id)
{
    if (id < 1 || id > static_cast<std::int32_t>(m_trees.size()))
        return nullptr;
    return &m_trees[static_cast<std::size_t>(id - 1)];
}

GroundItem *World::item(const std::string &name)
{
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : &it->second;
}

std::string World::nextItemName() { return "g" + std::to_string(m_nextItemNumber++); }

GroundItem &World::addItem(GroundItem item)
{
    if (item.name.empty())
        item.name = nextItemName();
    const std::string name = item.name;
    return m_items[name] = std::move(item);
}

void World::restoreItem(const GroundItem &item)
{
    m_items[item.name] = item;
    // New names continue after the highest number restored.
    if (item.name.size() > 1 && item.name[0] == 'g') {
        std::int64_t n = 0;
        // At most 17 digits are read, so n stays within int64; restoring "g41" makes the next new
        // name at least "g42".
        for (std::size_t i = 1; i < item.name.size() && i < 18; ++i) {
            if (item.name[i] < '0' || item.name[i] > '9')
                return;
            n = n * 10 + (item.name[i] - '0');
        }
        m_nextItemNumber = std::max(m_nextItemNumber, n + 1);
    }
}

void World::removeItem(const std::string &name) { m_items.erase(name); }

Mob *World::nearestMob(double x, double y, std::int32_t reach)
{
    Mob *best = nullptr;
    // Starting at reach + 1 admits only mobs within reach; with the strict < the first of equally
    // near mobs in id order wins.
    std::int32_t bestDistance = reach + 1;
    for (auto &[id, m] : m_mobs) {
        if (!m.alive() || !m.pettedBy.empty())
            continue;
        const std::int32_t d = distance(x, y, m.x, m.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = &m;
        }
    }
    return best;
}

Tree *World::nearestTree(double x, double y, std::int32_t reach)
{
    Tree *best = nullptr;
    std::int32_t bestDistance = reach + 1;
    for (Tree &t : m_trees) {
        const std::int32_t d = distance(x, y, t.x, t.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = &t;
        }
    }
    return best;
}

void World::think(Mob &m, std::int64_t now, const std::vector<PlayerView> &players, std::vector<Blow> &blows)
{
    if (!m.alive())
        return;
    // A pet beyond 1500 of its owner jumps to 60 right and below them, beyond 150 walks toward
    // them, and closer stands; with its owner not among players it stands.
    if (!m.pettedBy.empty()) {
        // A pet keeps close to its owner.
        for (const PlayerView &p : players) {
            if (p.name != m.pettedBy)
                continue;
            const std::int32_t d = distance(m.x, m.y, p.x, p.y);
            if (d > 1500) {
                m.x = p.x + 60;
                m.y = p.y + 60;
                m.action = 0;
            } else if (d > 150) {
                m.direction = std::max(0, facingToward(p.x - m.x, p.y - m.y));
                m.action = 1;
            } else {
                m.action = 0;
            }
            return;
        }
        m.action = 0;
        return;
    }
    // A zombie picks the nearest targetable player who is outside every compound and within
    // ChaseRadius; while it has one, the wandering below is skipped.
    if (m.kind == 3) {
        const PlayerView *target = nullptr;
        std::int32_t best = ChaseRadius + 1;
        for (const PlayerView &p : players) {
            if (!p.targetable || inSafeZone(p.x, p.y))
                continue;
            const std::int32_t d = distance(m.x, m.y, p.x, p.y);
            if (d < best) {
                best = d;
                target = &p;
            }
        }
        if (target) {
            const std::int32_t facing = facingToward(target->x - m.x, target->y - m.y);
            if (facing >= 0)
                m.direction = facing;
            // Within BlowReach it attacks at most once per BlowIntervalMs, with strength 3 + 2 *
            // level, so 13 at level 5.
            if (best <= BlowReach) {
                m.action = 2;
                if (now >= m.nextAttack) {
                    blows.push_back({m.id, target->name, 3 + 2 * m.level});
                    m.nextAttack = now + BlowIntervalMs;
                }
            } else {
                m.action = 1;
            }
            return;
        }
        if (m.action == 2)
            m.action = 0;
    }
    // Each decision stands still with a 40% chance or else walks in a random facing, and holds for
    // 2 to 5 s.
    if (now >= m.nextThink) {
        if (m_random.chance(40)) {
            m.action = 0;
        } else {
            m.action = 1;
            m.direction = m_random.between(0, 7);
        }
        m.nextThink = now + m_random.between(2000, 5000);
    }
}

std::vector<Blow> World::step(std::int64_t now, std::int64_t elapsedMs, const std::vector<PlayerView> &players,
                              std::vector<std::string> &expired)
{
    std::vector<Blow> blows;
    for (auto it = m_mobs.begin(); it != m_mobs.end();) {
        Mob &m = it->second;
        if (!m.alive() && m.removeAt != 0 && now >= m.removeAt) {
            it = m_mobs.erase(it);
            continue;
        }
        // Mobs more than 3000 from every player are dropped, dead or alive; pets are kept wherever
        // they are.
        bool near = !m.pettedBy.empty();
        for (const PlayerView &p : players)
            near = near || distance(m.x, m.y, p.x, p.y) <= 3000;
        if (!near) {
            it = m_mobs.erase(it);
            continue;
        }
        think(m, now, players, blows);
        if (m.alive() && m.action == 1) {
            // moveSpeed * 100 / 60 pixels per second: speed 30 over 100 ms moves 5 pixels, and a
            // diagonal moves 5 on each axis.
            const double pixels = m.moveSpeed * 100.0 / 60.0 * static_cast<double>(elapsedMs) / 1000.0;
            const Step s = stepOf(m.direction);
            const double nx = m.x + s.dx * pixels, ny = m.y + s.dy * pixels;
            // A step leaving the world or, for non-pets, entering a compound is not taken;
            // nextThink = now makes the mob decide again on its next think.
            if (std::abs(nx) > WorldLimit || std::abs(ny) > WorldLimit ||
                (m.pettedBy.empty() && inSafeZone(nx, ny))) {
                m.action = 0;
                m.nextThink = now;
            } else {
                m.x = nx;
                m.y = ny;
            }
        }
        ++it;
    }
    for (Tree &t : m_trees) {
        // At most one apple per tree per step; the timer restarts even on a full tree.
        if (now >= t.nextRegrow) {
            if (t.apples < MaxApples)
                ++t.apples;
            t.nextRegrow = now + RegrowMs;
        }
    }
    for (auto it = m_items.begin(); it != m_items.end();) {
        // Items for sale, and items with expiresAt 0, never expire here; the names of the rest go
        // to expired for the caller.
        if (!it->second.forSale && it->second.expiresAt != 0 && now >= it->second.expiresAt) {
            expired.push_back(it->first);
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    return blows;
}

void World::populate(std::int64_t now, const std::vector<PlayerView> &players)
{
    // Overall totals count every mob, dead and tamed included; near counts take only living
    // untamed mobs within 1500, recounted per player so spawns for earlier players count.
    int zombies = 0, animals = 0;
    for (const auto &[id, m] : m_mobs)
        (m.kind == 3 ? zombies : animals) += 1;
    for (const PlayerView &p : players) {
        int zombiesNear = 0, animalsNear = 0;
        for (const auto &[id, m] : m_mobs) {
            if (m.alive() && m.pettedBy.empty() && distance(m.x, m.y, p.x, p.y) <= 1500)
                (m.kind == 3 ? zombiesNear : animalsNear) += 1;
        }
        auto place = [&](std::int32_t kind) {
            // Up to six tries: one axis 700 to 1400 from the player with a random sign, the other
            // -1400 to 1400, swapped half the time; unspawnable spots are skipped.
            for (int attempt = 0; attempt < 6; ++attempt) {
                int dx = m_random.between(700, 1400) * (m_random.chance(50) ? 1 : -1);
                int dy = m_random.between(-1400, 1400);
                if (m_random.chance(50))
                    std::swap(dx, dy);
                const double x = p.x + dx, y = p.y + dy;
                if (!spawnable(x, y))
                    continue;
                const int fromHome = distance(0, 0, x, y);
                // Zombie level grows with distance from the origin: at 12000 it is 1 + 2 + (0..2),
                // so 3 to 5, before spawn clamps it; animals get 1 to 5.
                const int level = kind == 3 ? 1 + fromHome / 5000 + m_random.between(0, 2) : m_random.between(1, 5);
                spawn(kind, level, x, y, now);
                return true;
            }
            return false;
        };
        // Each loop stops once place fails all six tries, so a player near a compound may get
        // fewer than the target.
        while (zombiesNear < m_population.zombiesNear && zombies < m_population.maxZombies && place(3)) {
            ++zombiesNear;
            ++zombies;
        }
        while (animalsNear < m_population.animalsNear && animals < m_population.maxAnimals && place(4)) {
            ++animalsNear;
            ++animals;
        }
    }
}

}  // namespace corvanth::devserver
