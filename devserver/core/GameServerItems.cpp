// The item and fight rules: swings, the bag commands, the shop, goods for
// sale and picking things up.
#include "GameServer.h"

#include "Words.h"

#include <catalog/ItemCatalog.h>
#include <sectors/Sectors.h>
#include <wire/CoordText.h>
#include <wire/Gbk.h>

#include <algorithm>
#include <limits>

namespace corvanth::devserver {

using namespace corvanth::catalog;
namespace wire = corvanth::wire;

namespace {

// Adds a possibly negative amount to a gold balance in 64-bit arithmetic, then clamps the result
// to 0..INT32_MAX so it can never wrap: 2,147,483,000 plus 1,000 gives 2,147,483,647, and 5 minus
// 9 gives 0.
std::int32_t addGold(std::int32_t gold, std::int64_t amount)
{
    const std::int64_t sum = static_cast<std::int64_t>(gold) + amount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
}

// Returns the item's name as the bag list shows it, as a string so it can be joined into notice
// text.
std::string nameOf(int category, int kind)
{
    return std::string(ItemName(category, kind, NameList::Bag));
}

// Converts GBK text, such as an account name, to UTF-8 so it can sit inside the UTF-8 notice
// strings.
std::string utf8(const std::string &gbkText) { return wire::gbkToUtf8(gbkText); }

}  // namespace

// Dispatches an authenticated bag, shop or trade command by its GBK command word. An unknown word,
// like a failed authentication, queues nothing. Depending on the command, m.number carries a slot,
// a quantity or a ground kind, and m.text carries the extra argument.
void GameServer::onAction(const Endpoint &from, const wire::ActionMessage &m)
{
    Session *s = authenticate(from, m.account.view(), m.digest.view());
    if (!s)
        return;
    const std::string_view command = m.command.view();
    if (command == gbk("使用"))
        useItem(*s, m.number);
    else if (command == gbk("丢弃"))
        dropItem(*s, m.number);
    else if (command == gbk("出售"))
        sellItem(*s, m.number);
    else if (command == gbk("购买"))
        buyItem(*s, m.number, m.text.view());
    else if (command == gbk("交易"))
        offerItem(*s, m.number, m.text.view());
    else if (command == gbk("成交"))
        buyGoods(*s, m.number, m.text.str());
    else if (command == gbk("捡起"))
        pickUp(*s, m.number, m.text.str());
    else if (command == gbk("队长"))
        setLeader(*s, m.text.view());
    else if (command == gbk("召唤"))
        summon(*s);
}

// Builds a ground item owned by the given account and tagged with its camp. The position is
// truncated to whole units, and the item expires ItemLifetimeMs from now. It is only filled in
// here: callers still commit it and add it to the world.
GroundItem GameServer::makeDrop(std::int32_t kind, std::int32_t amount, const Account &owner, double x, double y)
{
    GroundItem g;
    g.name = m_world.nextItemName();
    g.kind = kind;
    g.amount = amount;
    g.owner = owner.name;
    g.camp = owner.camp;
    g.x = static_cast<std::int32_t>(x);
    g.y = static_cast<std::int32_t>(y);
    g.expiresAt = m_clock.nowMs() + World::ItemLifetimeMs;
    return g;
}

// ---------------------------------------------------------------- fighting

void GameServer::hitMob(Account &a, Mob &m, std::int32_t damage, std::vector<GroundItem> &drops)
{
    // Life floors at zero, so overkill never leaves a negative value; the hit effect is sent
    // before the outcome is known.
    m.life = std::max(0, m.life - damage);
    sendEffect(m.kind == 3 ? -22200 : -22400, static_cast<std::int32_t>(m.x) + 30,
               static_cast<std::int32_t>(m.y) + 50, a.name);
    const std::int64_t now = m_clock.nowMs();
    // Surviving kind-3 mobs switch to action 3. Other mobs flee straight away from the attacker
    // for three seconds. When facingToward gives a negative value, one of the eight directions is
    // chosen at random.
    if (m.life > 0) {
        if (m.kind == 3) {
            m.action = 3;
        } else {
            // Animals run from whoever hit them.
            const std::int32_t away = facingToward(m.x - a.x, m.y - a.y);
            m.direction = away >= 0 ? away : m_random.between(0, 7);
            m.action = 1;
            m.nextThink = now + 3000;
        }
        return;
    }
    // A killed mob takes action 4 and is scheduled for removal after CorpseMs. Its loot goes into
    // the caller's drops vector, not the world, so the caller can commit it before showing it.
    m.action = 4;
    m.removeAt = now + World::CorpseMs;
    auto drop = [&](std::int32_t kind, std::int32_t amount) {
        // Each drop lands up to 40 units to either side of the mob and 40..80 below it.
        drops.push_back(makeDrop(kind, amount, a, m.x + m_random.between(-40, 40), m.y + 40 + m_random.between(0, 40)));
    };
    if (m.kind == 3) {
        // Rewards scale with level. A level-4 kind-3 mob gives 40 experience and a coin pile of 12
        // + between(0, 20), plus independent chances of further drops. Other kinds give half the
        // experience.
        gainExperience(a, 10 * m.level);
        drop(CoinPile, 3 * m.level + m_random.between(0, 5 * m.level));
        if (m_random.chance(20))
            drop(-21411, m_random.between(1, 2));
        if (m_random.chance(8))
            drop(-21511, 1);
        if (m_random.chance(10))
            drop(-21421, 1);
        sendEffect(-22100, static_cast<std::int32_t>(m.x) + 20, static_cast<std::int32_t>(m.y) + 40, a.name);
    } else {
        gainExperience(a, 5 * m.level);
        drop(-21431, m_random.between(1, 2));
        if (m_random.chance(30))
            drop(-21421, 1);
    }
}

void GameServer::swing(Session &s, Account &a)
{
    // A swing needs the character alive and holding stamina of at least its level, yet it costs
    // only one point.
    if (a.life <= 0 || a.stamina < a.level)
        return;
    a.stamina = std::max(0, a.stamina - 1);
    std::vector<GroundItem> drops;
    Mob *target = nullptr;
    Tree *tree = nullptr;
    // The swing is ranged only when the weapon has a reach above zero and the attack note is not
    // "0". Otherwise it is a melee swing.
    const std::int32_t reach = WeaponReach(a.weapon, a.weaponDurability);
    const bool ranged = reach > 0 && s.attackNote != "0";
    std::int32_t bonus = 0;
    std::int32_t broken = 0;
    if (ranged) {
        bonus = a.weapon;
        --a.weaponDurability;  // one stone, arrow or bullet
        const auto point = wire::parseCoordText(s.attackNote);
        // The aimed point may lie up to 100 beyond the weapon's reach. The target is the mob
        // nearest that point within 80. If the note does not parse, nothing is hit, but durability
        // has already been spent.
        if (point && World::distance(a.x, a.y, point->x, point->y) <= reach + 100)
            target = m_world.nearestMob(point->x, point->y, 80);
    } else {
        target = m_world.nearestMob(a.x, a.y, MeleeReach);
        tree = m_world.nearestTree(a.x, a.y, TreeReach);
        // In melee, when both a mob and a tree are in reach, only the closer one is kept; a tie
        // keeps the mob.
        if (target && tree) {
            if (World::distance(a.x, a.y, tree->x, tree->y) < World::distance(a.x, a.y, target->x, target->y))
                target = nullptr;
            else
                tree = nullptr;
        }
        // Melee weapon codes 1..40 add their code as bonus damage and lose one durability per hit
        // on a mob. At zero the weapon is removed, and its code is kept so the break can be
        // announced after the commit.
        if (target && a.weapon > 0 && a.weapon <= 40 && a.weaponDurability > 0) {
            bonus = a.weapon;
            if (--a.weaponDurability == 0) {
                broken = a.weapon;
                a.weapon = 0;
            }
        }
    }
    bool appleFell = false;
    if (target) {
        // Damage is 5 + 3 × level + bonus + 0..4. For example, level 2 with weapon code 10 deals
        // 21..25.
        hitMob(a, *target, 5 + 3 * a.level + bonus + m_random.between(0, 4), drops);
    } else if (tree && tree->apples > 0) {
        // Hitting a tree with no apples drops nothing but still costs the stamina.
        --tree->apples;
        appleFell = true;
        drops.push_back(makeDrop(-21411, 1, a, tree->x + 60 + m_random.between(0, 90),
                                 tree->y + 180 + m_random.between(0, 40)));
    }
    // The account and drops are committed before anything is broadcast. If the store refuses, the
    // apple is put back on the tree and nothing is sent.
    if (!commit({&a}, drops)) {
        if (appleFell)
            ++tree->apples;
        return;
    }
    for (const GroundItem &g : drops)
        sendItem(m_world.addItem(g));
    if (target)
        sendMob(*target);
    if (tree)
        sendTree(*tree);
    if (broken) {
        sendEffect(-22201 - 10 * WeaponKindOfCode(broken), a.x + 30, a.y + 60, a.name);
        notice(a.name, "您的" + std::string(WeaponName(broken)) + "坏了！");
    }
    sendOwn(a.name);
}

// ---------------------------------------------------------------- the bag

void GameServer::useItem(Session &s, int slot)
{
    // Works on a copy of the account, so a refused commit leaves the loaded state untouched; code
    // refers into the copy's bag.
    const Account *current = livingAccountWithItem(s, slot);
    if (!current)
        return;
    Account a = *current;
    std::int32_t &code = a.bag[static_cast<std::size_t>(slot - 1)];
    if (!IsWellFormedItemCode(code))
        return;
    const int category = ItemCategory(code), kind = ItemKind(code), amount = ItemAmount(code);
    // consumeOne shrinks the stack in place, emptying the slot on the last one: amount 3 becomes
    // 2, and amount 1 becomes 0.
    auto consumeOne = [&] { code = amount > 1 ? MakeItemCode(category, kind, amount - 1) : 0; };

    struct Remains {
        std::int32_t kind, x, y;
    };
    std::vector<Remains> remains;
    std::vector<GroundItem> drops;
    std::vector<Mob *> hit;
    Mob *pet = nullptr;
    bool wentHome = false;
    const std::int32_t fromX = a.x, fromY = a.y;

    switch (category) {
    case Food:
        if (amount < 1)
            return;
        // Food kind 1 restores 20 life, kind 2 restores 50 stamina per level, and kind 3 restores
        // 30 life plus 30 stamina per level, each capped at the maximum. Kind 4 tames the first
        // living, unpetted kind-4 mob within 200.
        if (kind == 1) {
            a.life = std::min(a.maxLife(), a.life + 20);
        } else if (kind == 2) {
            a.stamina = std::min(a.maxStamina(), a.stamina + 50 * a.level);
        } else if (kind == 3) {
            a.life = std::min(a.maxLife(), a.life + 30);
            a.stamina = std::min(a.maxStamina(), a.stamina + 30 * a.level);
        } else if (kind == 4) {
            for (auto &[id, m] : m_world.mobs()) {
                if (m.kind == 4 && m.alive() && m.pettedBy.empty() && World::distance(a.x, a.y, m.x, m.y) < 200) {
                    pet = &m;
                    break;
                }
            }
            if (!pet) {
                notice(a.name, "别浪费你的狗粮了，周围没有动物，去找只动物再喂养吧！");
                return;
            }
            // The pet link is set on the account copy now. The mob itself is marked as petted only
            // after the commit succeeds.
            a.petId = pet->id;
        } else {
            return;
        }
        remains.push_back({-22401 - 10 * kind, a.x + 30, a.y + 70});
        consumeOne();
        break;
    case Clothes:
        if (kind != 1 && kind != 2)
            return;
        if (!MayWear(a.kind, kind)) {
            notice(a.name, "这件衣服不适合您穿。");
            return;
        }
        // Wearing swaps pieces. The old clothes return to this slot with their durability as
        // amount (capped at MaxItemAmount), or the slot empties if nothing usable was worn. The
        // new piece's amount becomes its durability, at least 1.
        code = (a.clothes > 0 && a.clothesDurability > 0)
                   ? MakeItemCode(Clothes, a.clothes / 10, std::min(a.clothesDurability, MaxItemAmount))
                   : 0;
        a.clothes = ClothesCodeOfKind(kind);
        a.clothesDurability = std::max(1, amount);
        break;
    case Weapons:
        // Weapon kinds 1..6 are equipped and swapped the same way as clothes.
        if (kind >= 1 && kind <= 6) {
            code = (a.weapon > 0 && a.weaponDurability > 0)
                       ? MakeItemCode(Weapons, WeaponKindOfCode(a.weapon), std::min(a.weaponDurability, MaxItemAmount))
                       : 0;
            a.weapon = WeaponCodeOfKind(kind);
            a.weaponDurability = std::max(1, amount);
        } else {
            // A one-shot weapon: its durability is the damage it does to
            // everything in range.
            static constexpr std::int32_t ranges[] = {320, 640, 810};
            // Kinds 7, 8 and 9 reach 320, 640 and 810. Every living, unpetted mob in range takes
            // the stack amount, at least 1, as damage, and the item is used up.
            const std::int32_t range = ranges[kind - 7];
            for (auto &[id, m] : m_world.mobs())
                if (m.alive() && m.pettedBy.empty() && World::distance(a.x, a.y, m.x, m.y) <= range)
                    hit.push_back(&m);
            for (Mob *m : hit)
                hitMob(a, *m, std::max(1, amount), drops);
            remains.push_back({-22201 - 10 * kind, a.x + 30, a.y + 60});
            code = 0;
        }
        break;
    case Repair:
        if (!CanRepair(kind, a.clothes, a.weapon)) {
            notice(a.name, "这种材料修复不了您身上的装备。");
            return;
        }
        // Repair kinds up to 3 restore clothes and higher kinds restore the weapon. The amount is
        // added up to MaxItemAmount, and the whole stack is consumed.
        if (kind <= 3)
            a.clothesDurability = std::min(MaxItemAmount, a.clothesDurability + amount);
        else
            a.weaponDurability = std::min(MaxItemAmount, a.weaponDurability + amount);
        code = 0;
        break;
    case Tools: {
        if (kind != ReturnTicketKind || amount < 1)
            return;
        // The return ticket moves the character to its camp position. fromX and fromY keep the old
        // spot for the announcement to onlookers.
        const auto home = sectors::CampPositions(a.camp);
        a.x = home.x;
        a.y = home.y;
        wentHome = true;
        consumeOne();
        break;
    }
    default:
        return;
    }

    // Nothing is sent until the commit succeeds. On failure the copy is discarded and only a busy
    // notice goes out.
    if (!commit({&a}, drops)) {
        notice(a.name, "服务器忙，请稍后再试。");
        return;
    }
    if (pet) {
        pet->pettedBy = a.name;
        pet->camp = a.camp;
        sendMob(*pet);
    }
    for (const GroundItem &g : drops)
        sendItem(m_world.addItem(g));
    for (Mob *m : hit)
        sendMob(*m);
    for (const Remains &r : remains)
        sendEffect(r.kind, r.x, r.y, a.name);
    if (wentHome) {
        // The traveller receives its new coordinates. Players near the old spot receive the
        // character's name in the text instead.
        wire::ActionMessage home{};
        home.account = a.name;
        home.command = gbk("回城");
        home.text = wire::coordText(a.x, a.y);
        sendTo(a.name, home);
        // The others see the character vanish where it stood.
        home.text = a.name;
        sendNear(fromX, fromY, home, a.name);
    }
    sendBag(a.name);
    sendOwn(a.name);
}

void GameServer::dropItem(Session &s, int slot)
{
    const Account *current = livingAccountWithItem(s, slot);
    if (!current)
        return;
    Account a = *current;
    std::int32_t &code = a.bag[static_cast<std::size_t>(slot - 1)];
    std::vector<GroundItem> drops;
    // A malformed code makes no ground item, but the slot is emptied either way.
    if (IsWellFormedItemCode(code))
        drops.push_back(makeDrop(GroundKindOf(code), ItemAmount(code), a, a.x + m_random.between(-30, 30),
                                 a.y + 60 + m_random.between(0, 20)));
    code = 0;
    if (!commit({&a}, drops))
        return;
    for (const GroundItem &g : drops)
        sendItem(m_world.addItem(g));
    sendBag(a.name);
}

void GameServer::sellItem(Session &s, int slot)
{
    const Account *current = livingAccountWithItem(s, slot);
    if (!current)
        return;
    Account a = *current;
    std::int32_t &code = a.bag[static_cast<std::size_t>(slot - 1)];
    // Selling requires being near a shop. An item with no positive sell price is refused, and the
    // slot keeps it.
    if (!nearShop(a)) {
        notice(a.name, "请到营地的商店出售物品。");
        return;
    }
    const std::int32_t price = SellPrice(code);
    if (price <= 0) {
        notice(a.name, "这件物品不值钱，商店不收。");
        return;
    }
    // The name is read before the slot is cleared, because code refers to the bag slot itself.
    const std::string what = nameOf(ItemCategory(code), ItemKind(code));
    code = 0;
    a.gold = addGold(a.gold, price);
    if (!commit({&a}))
        return;
    sendBag(a.name);
    sendOwn(a.name);
    notice(a.name, "出售" + what + "，获得" + std::to_string(price) + "个金币。");
}

void GameServer::buyItem(Session &s, std::int32_t quantity, std::string_view codeText)
{
    // There is no bag slot here, because number is a quantity, so liveness is checked directly.
    const Account *current = loadAccount(s.name);
    if (!current || current->life <= 0)
        return;
    // The client sends the full item code as text, and only values from INT32_MIN to 0 are
    // accepted. The code's own stack amount must equal the requested quantity of 1..990.
    const auto value = parseInteger(codeText);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > 0)
        return;
    const auto code = static_cast<ItemCode>(*value);
    const int category = ItemCategory(code), kind = ItemKind(code);
    if (!IsWellFormedItemCode(code) || !IsListed(category, kind) || quantity < 1 || quantity > 990 ||
        ItemAmount(code) != quantity)
        return;
    Account a = *current;
    if (!nearShop(a)) {
        notice(a.name, "请到营地的商店购买物品。");
        return;
    }
    const std::int32_t price = ItemPrice(code);
    if (a.gold < price) {
        notice(a.name, "您的金币不足！");
        return;
    }
    // Gold is deducted only after the item fits in the bag, so a full bag costs nothing.
    if (!addToBag(a, code)) {
        notice(a.name, "您的背包已经装满了！");
        return;
    }
    a.gold -= price;
    if (!commit({&a}))
        return;
    sendBag(a.name);
    sendOwn(a.name);
    notice(a.name, "购买" + nameOf(category, kind) + "，花费" + std::to_string(price) + "个金币。");
}

// ---------------------------------------------------------------- trade

void GameServer::offerItem(Session &s, int slot, std::string_view priceText)
{
    const Account *current = loadAccount(s.name);
    // The slot range 1..100 is checked here, since this command does not go through
    // livingAccountWithItem.
    if (!current || current->life <= 0 || slot < 1 || slot > 100)
        return;
    const auto price = parseInteger(priceText);
    // Prices are limited to 1..999,999,999, which fits the int32 price field.
    if (!price || *price < 1 || *price > 999'999'999)
        return;
    Account a = *current;
    std::int32_t &code = a.bag[static_cast<std::size_t>(slot - 1)];
    if (code == 0 || !IsWellFormedItemCode(code))
        return;
    // Goods for sale are placed beside the seller and never expire, since expiresAt is set to 0.
    GroundItem g = makeDrop(GroundKindOf(code), ItemAmount(code), a, a.x + m_random.between(-30, 30), a.y + 60);
    g.forSale = true;
    g.price = static_cast<std::int32_t>(*price);
    g.expiresAt = 0;
    const std::string what = nameOf(ItemCategory(code), ItemKind(code));
    code = 0;
    if (!commit({&a}, {g}))
        return;
    sendItem(m_world.addItem(g));
    sendBag(a.name);
    notice(a.name, "您的" + what + "已经摆上地摊，售价" + std::to_string(g.price) + "个金币。");
}

void GameServer::buyGoods(Session &s, std::int32_t kind, const std::string &name)
{
    const Account *current = loadAccount(s.name);
    const GroundItem *found = m_world.item(name);
    // Buying needs a living buyer, an item that is in sight and for sale, and a kind that matches
    // the one the client named.
    if (!current || current->life <= 0 || !found || !found->forSale || found->kind != kind ||
        !World::inSight(current->x, current->y, found->x, found->y))
        return;
    const GroundItem g = *found;
    Account buyer = *current;
    const ItemCode code = ItemCodeOfGroundKind(g.kind, g.amount);
    const std::string what = nameOf(ItemCategory(code), ItemKind(code));
    std::vector<const Account *> changed{&buyer};
    std::optional<Account> seller;
    // Buying one's own goods is free and simply takes them back. Otherwise the price moves from
    // the buyer to the seller, clamped by addGold. If the owner's account cannot be loaded, only
    // the buyer is committed.
    if (g.owner != buyer.name) {
        if (buyer.gold < g.price) {
            notice(buyer.name, "您的金币不足！");
            return;
        }
        buyer.gold -= g.price;
        if (const Account *owner = loadAccount(g.owner)) {
            seller = *owner;
            seller->gold = addGold(seller->gold, g.price);
            changed.push_back(&*seller);
        }
    }
    // The price is already taken from the copy, so on a full bag nothing at all is committed.
    if (!addToBag(buyer, code)) {
        notice(buyer.name, "您的背包已经装满了！");
        return;
    }
    // The changed accounts and the removal of the ground item are committed together, and only
    // then is the item removed from the world.
    if (!commit(changed, {}, {g.name}))
        return;
    m_world.removeItem(g.name);
    // The removal goes out as a pick-up message, so nearby clients drop the item from view.
    wire::ActionMessage gone{};
    gone.account = buyer.name;
    gone.command = gbk("捡起");
    gone.number = g.kind;
    gone.text = g.name;
    sendNear(g.x, g.y, gone);
    sendBag(buyer.name);
    sendOwn(buyer.name);
    if (seller) {
        notice(buyer.name, "您花费" + std::to_string(g.price) + "个金币买下了" + what + "。");
        sendOwn(seller->name);
        notice(seller->name, "您的" + what + "被" + utf8(buyer.name) + "买走了，获得" + std::to_string(g.price) + "个金币。");
    }
}

void GameServer::pickUp(Session &s, std::int32_t kind, const std::string &name)
{
    const Account *current = loadAccount(s.name);
    const GroundItem *found = m_world.item(name);
    if (!current || current->life <= 0 || !found || found->forSale || found->kind != kind ||
        !World::inSight(current->x, current->y, found->x, found->y))
        return;
    const GroundItem g = *found;
    // The owner may pick an item up, as may anyone when the owner is "0", and anyone in the item's
    // camp.
    if (g.owner != current->name && g.owner != "0" && g.camp != current->camp)
        return;
    Account a = *current;
    // Coin piles go straight to gold instead of the bag, so only the own record is refreshed for
    // them.
    if (g.kind == CoinPile) {
        a.gold = addGold(a.gold, g.amount);
    } else if (!addToBag(a, ItemCodeOfGroundKind(g.kind, g.amount))) {
        notice(a.name, "您的背包已经装满了！");
        return;
    }
    if (!commit({&a}, {}, {g.name}))
        return;
    m_world.removeItem(g.name);
    wire::ActionMessage gone{};
    gone.account = a.name;
    gone.command = gbk("捡起");
    gone.number = g.kind;
    gone.text = g.name;
    sendNear(g.x, g.y, gone);
    if (g.kind != CoinPile)
        sendBag(a.name);
    sendOwn(a.name);
}

}  // namespace corvanth::devserver
