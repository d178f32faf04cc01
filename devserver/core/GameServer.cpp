/*
 * Runs the development server's game logic: handle decodes one datagram, routes it to
 * registration, login, refresh, logout or chat and returns the datagrams queued in m_out, while
 * tick does the same for timed work. Accounts are cached in m_accounts after their first load from
 * the Store; changed ones are marked in m_dirty and written by flush every 5 seconds, while commit
 * writes chosen accounts at once and refreshes the cache. A session ties an account name to its
 * peer endpoint and a keyed fingerprint of its digest, so only login runs the slow hash. Slow work
 * is rationed per endpoint and overall with token buckets.
 */
#include "GameServer.h"

#include "Words.h"

#include <catalog/ItemCatalog.h>
#include <sectors/Sectors.h>
#include <wire/CoordText.h>
#include <wire/Gbk.h>

#include <algorithm>
#include <cctype>

namespace corvanth::devserver {

using namespace corvanth::catalog;
namespace wire = corvanth::wire;

namespace {

template <std::size_t N>
bool sane(const wire::PString<N> &s)
{
    // Every string field of an incoming message passes this check before any handler reads it.
    return s.length <= N;
}

// Anything the client's registration would take for a number (digits and
// dots, or a whole number with an optional sign, "$", "x" or "0x" prefix and
// hexadecimal digits), and "0", which marks a free slot.
bool looksNumeric(std::string_view s)
{
    // A single leading sign is dropped first, so "-12" and "+$1F" are judged like "12" and "$1F";
    // a lone sign leaves nothing and is not numeric.
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    if (s.empty())
        return false;
    auto all = [](std::string_view t, auto pred) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [&](char c) { return pred(static_cast<unsigned char>(c)); });
    };
    // Digits and dots in any mix count, such as "1.2.3" or "...".
    if (all(s, [](unsigned char c) { return std::isdigit(c) || c == '.'; }))
        return true;
    std::size_t prefix = 0;
    // "0x1F" skips two characters and "$1F" or "x1F" one; the rest must be non-empty hex digits,
    // so "0x" or "$" alone is refused.
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        prefix = 2;
    else if (s[0] == '$' || s[0] == 'x' || s[0] == 'X')
        prefix = 1;
    return prefix > 0 && all(s.substr(prefix), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace

bool isValidAccountName(std::string_view name)
{
    // Length is counted in bytes, so 16 bytes allows 8 two-byte GBK characters.
    if (name.empty() || name.size() > 16 || name == "0" || looksNumeric(name))
        return false;
    // A name that trimBlanks would shorten is refused.
    if (trimBlanks(name).size() != name.size())
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes below 0x20 and DEL are refused; bytes from 0x80 up pass here and are
        // judged by the GBK checks below.
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    // Whole GBK characters only, and text that survives the round trip.
    return wire::gbkCut(name, name.size()).size() == name.size() &&
           wire::utf8ToGbk(wire::gbkToUtf8(name)) == name;
}

bool isValidDigest(std::string_view digest)
{
    // Exactly 32 hexadecimal characters, in either case.
    return digest.size() == 32 &&
           std::all_of(digest.begin(), digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

GameServer::GameServer(Store &store, Credentials &credentials, const Clock &clock, Random &random,
                       ServerSettings settings)
    : m_store(store),
      m_credentials(credentials),
      m_clock(clock),
      m_random(random),
      m_settings(std::move(settings)),
      m_world(random, clock.nowMs(), m_settings.population),
      m_expensiveAll(20, 40, clock.nowMs())
{
    // Ground items saved in the Store go back into the world before any datagram is handled.
    for (const GroundItem &g : m_store.loadGroundItems())
        m_world.restoreItem(g);
    const std::int64_t now = m_clock.nowMs();
    m_lastStep = now;
    // The first save comes 5 s after start and the first stamina regeneration 10 s after.
    m_nextSave = now + 5000;
    m_nextRegen = now + 10000;
}

// ---------------------------------------------------------------- dispatch

std::vector<Outgoing> GameServer::handle(const Endpoint &from, std::span<const std::uint8_t> datagram)
{
    // Cleared first and moved out at the end, so each call returns only the datagrams its own
    // handlers queued.
    m_out.clear();
    // The three message types are tried in turn and the first that decodes wins; a datagram none
    // accepts, or one with an oversized string, gets no reply.
    if (auto m = wire::decode<wire::ActionMessage>(datagram)) {
        if (sane(m->account) && sane(m->digest) && sane(m->command) && sane(m->text)) {
            if (m->command.view() == gbk("注册"))
                onRegister(from, *m);
            else
                onAction(from, *m);
        }
    } else if (auto l = wire::decode<wire::LoginMessage>(datagram)) {
        if (sane(l->account) && sane(l->digest) && sane(l->text) && sane(l->command)) {
            // Only the login command works without a session; refresh and logout first need
            // authenticate, and any other command is dropped once authenticated.
            if (l->command.view() == gbk("验证")) {
                onLogin(from, *l);
            } else if (Session *s = authenticate(from, l->account.view(), l->digest.view())) {
                if (l->command.view() == gbk("刷新"))
                    onRefresh(*s, *l);
                else if (l->command.view() == gbk("退出"))
                    onLogout(*s);
            }
        }
    } else if (auto c = wire::decode<wire::ChatMessage>(datagram)) {
        if (sane(c->channel) && sane(c->digest) && sane(c->sender) && sane(c->target) && sane(c->body))
            onChat(from, *c);
    }
    return std::move(m_out);
}

GameServer::Session *GameServer::authenticate(const Endpoint &from, std::string_view account, std::string_view digest)
{
    // A session is found by account name and must come from the endpoint that opened it.
    auto it = m_sessions.find(std::string(account));
    if (it == m_sessions.end() || it->second.peer != from)
        return nullptr;
    // Recomputes the keyed fingerprint and compares it with the one stored at login, so no slow
    // hash runs here.
    if (!Credentials::equal(it->second.fingerprint, m_credentials.fingerprint(account, digest)))
        return nullptr;
    // Only a fully matching message refreshes lastSeen, which tick uses for the idle timeout.
    it->second.lastSeen = m_clock.nowMs();
    return &it->second;
}

bool GameServer::allowExpensive(const Endpoint &from)
{
    const std::int64_t now = m_clock.nowMs();
    auto it = m_expensive.find(from);
    if (it == m_expensive.end()) {
        // The per-endpoint map is dropped whole once it holds more than 4096 entries, and every
        // endpoint then starts over with a fresh bucket.
        if (m_expensive.size() > 4096)
            m_expensive.clear();
        it = m_expensive.emplace(from, TokenBucket(1, 4, now)).first;
    }
    // The endpoint's bucket is asked first; only when it grants does the shared bucket get asked,
    // and the endpoint's token is spent even if the shared one refuses.
    return it->second.take(now) && m_expensiveAll.take(now);
}

Account *GameServer::loadAccount(std::string_view name)
{
    auto it = m_accounts.find(std::string(name));
    if (it != m_accounts.end())
        return &it->second;
    // An unknown name is not cached, so each lookup of it asks the Store again.
    auto loaded = m_store.findAccount(name);
    if (!loaded)
        return nullptr;
    return &(m_accounts[std::string(name)] = std::move(*loaded));
}

const Account *GameServer::account(std::string_view name) { return loadAccount(name); }

const Account *GameServer::livingAccountWithItem(const Session &s, int slot)
{
    const Account *a = loadAccount(s.name);
    // Slots are 1-based, so slot 1 is bag[0]; a dead owner, a slot outside 1..100 or an empty slot
    // gives nullptr.
    if (!a || a->life <= 0 || slot < 1 || slot > 100 || a->bag[static_cast<std::size_t>(slot - 1)] == 0)
        return nullptr;
    return a;
}

const Account *GameServer::cached(const std::string &name) const
{
    auto it = m_accounts.find(name);
    return it == m_accounts.end() ? nullptr : &it->second;
}

bool GameServer::commit(const std::vector<const Account *> &accounts, const std::vector<GroundItem> &upserts,
                        const std::vector<std::string> &removals)
{
    // The Store write comes first; only after it succeeds are the accounts copied into the cache
    // and taken off the dirty set, so a failed write changes neither.
    if (!m_store.commit(accounts, upserts, removals))
        return false;
    for (const Account *a : accounts) {
        m_dirty.erase(a->name);
        m_accounts[a->name] = *a;
    }
    return true;
}

bool GameServer::overwriteAccount(const Account &account) { return commit({&account}); }

// ---------------------------------------------------------------- accounts

int GameServer::chooseCamp()
{
    // The least crowded camp, ties broken by chance.
    const std::vector<int> counts = m_store.campPopulations();
    // counts is indexed by camp number: index 0 is ignored and indices 1..32 are read.
    int fewest = counts[1];
    for (int c = 2; c <= sectors::CampCount; ++c)
        fewest = std::min(fewest, counts[static_cast<std::size_t>(c)]);
    std::vector<int> candidates;
    for (int c = 1; c <= sectors::CampCount; ++c)
        if (counts[static_cast<std::size_t>(c)] == fewest)
            candidates.push_back(c);
    // The random index picks one of the camps tied for fewest, so with camps 3 and 17 tied either
    // may come back.
    return candidates[static_cast<std::size_t>(m_random.between(0, static_cast<int>(candidates.size()) - 1))];
}

void GameServer::onRegister(const Endpoint &from, const wire::ActionMessage &m)
{
    const std::string name = m.account.str();
    const std::string digest = m.digest.str();
    // The number field gives the character kind, 1 or 2; the name must be free both in the cache
    // and in the Store.
    bool ok = isValidAccountName(name) && isValidDigest(digest) && (m.number == 1 || m.number == 2) &&
              !m_accounts.count(name) && !m_store.findAccount(name);
    // Only the slow hash is rationed; the client asks again when unanswered.
    if (ok && !allowExpensive(from))
        return;
    if (ok) {
        Account a;
        a.name = name;
        a.credential = m_credentials.hash(digest);
        a.kind = m.number;
        a.camp = chooseCamp();
        // The text field is cut with gbkCut at 11 and kept as the phone.
        a.phone = std::string(wire::gbkCut(m.text.view(), 11));
        const auto home = sectors::CampPositions(a.camp);
        a.x = home.x;
        a.y = home.y;
        // A beginner: life, experience, level and gold of 1 start the
        // client's tutorial; the bag holds return tickets, clothes and a club.
        a.level = 1;
        a.experience = 1;
        a.life = 1;
        a.gold = 1;
        a.stamina = 100;
        a.bag[0] = MakeItemCode(Tools, ReturnTicketKind, 3);
        // Clothes take the character kind as their item kind, so each kind starts in its own
        // clothes.
        a.bag[1] = MakeItemCode(Clothes, a.kind, 100);
        a.bag[2] = MakeItemCode(Weapons, 1, 100);
        a.createdAt = m_clock.nowMs();
        // An empty credential means hashing failed, so no account is created and, like a Store
        // refusal, the reply reports failure.
        ok = !a.credential.empty() && m_store.createAccount(a);
        if (ok)
            m_accounts[a.name] = a;
    }
    // Every request past the rate limit gets a reply, addressed by the requested name.
    wire::ActionMessage reply{};
    reply.account = name;
    reply.command = gbk(ok ? "成功" : "失败");
    send(from, reply);
}

void GameServer::onLogin(const Endpoint &from, const wire::LoginMessage &m)
{
    const std::string name = m.account.str();
    const std::string_view digest = m.digest.view();
    const auto fingerprint = m_credentials.fingerprint(name, digest);
    Account *a = name.empty() ? nullptr : loadAccount(name);
    bool verified = false;
    if (a) {
        // m_verified holds the fingerprint of the last digest that passed the slow check for a
        // name, so a repeat login with that digest skips both the rate limit and the slow hash.
        auto known = m_verified.find(name);
        if (known != m_verified.end() && Credentials::equal(known->second, fingerprint)) {
            verified = true;
        } else {
            if (!allowExpensive(from))
                return;  // the client asks again while it hears nothing
            verified = m_credentials.verify(a->credential, digest);
            if (verified)
                m_verified[name] = fingerprint;
        }
    }
    if (!verified) {
        wire::EntityRecord unknown{};
        // An unknown name and a wrong digest get the same reply, a record named "0".
        unknown.name = "0";
        send(from, unknown);
        return;
    }

    auto existing = m_sessions.find(name);
    // A login from a new endpoint replaces the old session outright; the same endpoint keeps its
    // session and only renews fingerprint, lastSeen and action.
    const bool fresh = existing == m_sessions.end() || existing->second.peer != from;
    if (a->life <= 0) {
        // Back to life in the own camp.
        Account revived = *a;
        // Revived at half the maximum life, but at least 1: maxLife 30 gives 15, maxLife 1 gives
        // 1.
        revived.life = std::max(1, revived.maxLife() / 2);
        const auto home = sectors::CampPositions(revived.camp);
        revived.x = home.x;
        revived.y = home.y;
        // The revival must be stored before the session is made; if the commit fails the login
        // gets no reply at all.
        if (!commit({&revived}))
            return;
        // Read again from the cache, which commit has just replaced with the revived copy.
        a = loadAccount(name);
    }
    Session &s = m_sessions[name];
    if (fresh) {
        s = Session{};
        s.name = name;
        s.peer = from;
    }
    s.fingerprint = fingerprint;
    s.lastSeen = m_clock.nowMs();
    s.action = 0;

    // The four sends give the client its own record, bag and everything in sight at once; the
    // deadlines then stagger later rounds at 1, 3 and 2 seconds.
    sendOwn(name);
    sendBag(name);
    sendDynamic(s);
    sendStatic(s);
    const std::int64_t now = m_clock.nowMs();
    s.nextDynamic = now + 1000;
    s.nextStatic = now + 3000;
    s.nextOwn = now + 2000;
    if (fresh)
        notice(name, "欢迎来到Corvanth！小心丧尸，祝您好运！");
}

void GameServer::onRefresh(Session &s, const wire::LoginMessage &m)
{
    Account *a = loadAccount(s.name);
    if (!a)
        return;
    // A dead character's reported position is ignored and its action stays 4.
    if (a->life <= 0) {
        s.action = 4;
        return;
    }
    // Positions are clamped to the world square before they are kept, so x = 25000 is stored as
    // 20000.
    a->x = std::clamp(m.x, -sectors::WorldHalfSize, sectors::WorldHalfSize);
    a->y = std::clamp(m.y, -sectors::WorldHalfSize, sectors::WorldHalfSize);
    // Marked dirty rather than committed, so moves reach the Store at the next flush.
    m_dirty.insert(s.name);
    if (m.direction >= 0 && m.direction <= 7)
        s.direction = m.direction;
    // An out-of-range action falls back to 0, while an invalid direction keeps the previous one.
    s.action = (m.action >= 0 && m.action <= 6) ? m.action : 0;
    const std::string note = m.text.str();
    // The note is kept only when parseCoordText accepts it; anything else, and "0" itself, is
    // stored as "0".
    s.attackNote = (note != "0" && wire::parseCoordText(note)) ? note : "0";
    const std::int64_t now = m_clock.nowMs();
    // Action 2 swings at most once per 700 ms; faster refreshes still update position and action.
    if (s.action == 2 && now >= s.nextSwing) {
        s.nextSwing = now + 700;
        Account changed = *a;
        swing(s, changed);
    }
}

void GameServer::onLogout(Session &s)
{
    // The name is copied first because logout erases the session that s refers to.
    const std::string name = s.name;
    logout(name);
}

void GameServer::logout(const std::string &name)
{
    // The cached account is committed one last time; the session is removed whether or not that
    // commit succeeds.
    const Account *a = cached(name);
    if (a) {
        Account last = *a;
        commit({&last});
    }
    m_sessions.erase(name);
    if (a) {
        // The others see the character leave.
        wire::ActionMessage gone{};
        gone.command = gbk("捡起");
        gone.number = -2000;
        gone.text = name;
        sendNear(a->x, a->y, gone);
    }
}

bool GameServer::targetable(const Account &a) const
{
    // Beginners, who have not yet earned any experience, are left alone.
    return a.life > 0 && !(a.level == 1 && a.experience <= 1);
}

bool GameServer::nearShop(const Account &a) const
{
    const auto camp = sectors::CampPositions(a.camp);
    auto within = [&a](std::int32_t cx, std::int32_t cy) {
        // A square of half-width ShopHalf around the own camp's centre or around the origin counts
        // as near.
        return std::abs(a.x - cx) <= ShopHalf && std::abs(a.y - cy) <= ShopHalf;
    };
    return within(camp.x, camp.y) || within(0, 0);
}

bool GameServer::addToBag(Account &a, std::int32_t code)
{
    // Food and tools stack; everything else takes a slot of its own.
    const int category = ItemCategory(code);
    // Stacking joins the first slot of the same category and kind whose amounts together stay
    // within MaxItemAmount, so 3 tickets plus 2 become one slot of 5; with no such slot the item
    // takes the first empty slot.
    if (category == Food || category == Tools) {
        for (std::int32_t &slot : a.bag) {
            if (slot != 0 && ItemCategory(slot) == category && ItemKind(slot) == ItemKind(code) &&
                ItemAmount(slot) + ItemAmount(code) <= MaxItemAmount) {
                slot = MakeItemCode(category, ItemKind(code), ItemAmount(slot) + ItemAmount(code));
                return true;
            }
        }
    }
    for (std::int32_t &slot : a.bag) {
        if (slot == 0) {
            slot = code;
            return true;
        }
    }
    // A full bag returns false and leaves the account unchanged.
    return false;
}

void GameServer::gainExperience(Account &a, std::int32_t amount)
{
    a.experience += amount;
    // Several levels can come at once: each pass subtracts the current level's requirement before
    // raising the level, and at level 50 the loop stops with any excess kept.
    while (a.level < 50 && a.experience >= a.maxExperience()) {
        a.experience -= a.maxExperience();
        ++a.level;
        // Each level gained refills life and stamina to the new maxima.
        a.life = a.maxLife();
        a.stamina = a.maxStamina();
        notice(a.name, "恭喜您升到" + std::to_string(a.level) + "级！");
    }
}

// ---------------------------------------------------------------- time

std::vector<Outgoing> GameServer::tick()
{
    m_out.clear();
    const std::int64_t now = m_clock.nowMs();

    // Idle names are gathered first because logout erases from m_sessions, which must not happen
    // while iterating it.
    std::vector<std::string> idle;
    for (const auto &[name, s] : m_sessions)
        if (now - s.lastSeen > SessionTimeoutMs)
            idle.push_back(name);
    for (const std::string &name : idle)
        logout(name);

    // The world steps at most every 200 ms of clock time and is given the real elapsed time.
    if (now - m_lastStep >= 200) {
        std::vector<PlayerView> players;
        for (const auto &[name, s] : m_sessions)
            if (const Account *a = cached(name))
                players.push_back({name, a->x, a->y, targetable(*a)});
        std::vector<std::string> expired;
        const auto blows = m_world.step(now, now - m_lastStep, players, expired);
        m_lastStep = now;
        for (const Blow &b : blows)
            applyBlow(b);
        // Ground items the world reports expired are removed from the Store directly, with no
        // accounts written.
        if (!expired.empty())
            m_store.commit({}, {}, expired);
        if (now >= m_nextPopulate) {
            m_world.populate(now, players);
            m_nextPopulate = now + 1000;
        }
    }
    // Every 10 s each living session below maximum stamina gains its level in stamina, capped at
    // the maximum: level 3 at 95 of 100 goes to 98.
    if (now >= m_nextRegen) {
        for (const auto &[name, s] : m_sessions) {
            auto it = m_accounts.find(name);
            if (it != m_accounts.end() && it->second.life > 0 && it->second.stamina < it->second.maxStamina()) {
                it->second.stamina = std::min(it->second.maxStamina(), it->second.stamina + it->second.level);
                m_dirty.insert(name);
            }
        }
        m_nextRegen = now + 10000;
    }
    for (auto &[name, s] : m_sessions) {
        if (now >= s.nextDynamic) {
            sendDynamic(s);
            s.nextDynamic = now + 1000;
        }
        if (now >= s.nextStatic) {
            sendStatic(s);
            s.nextStatic = now + 3000;
        }
        if (now >= s.nextOwn) {
            sendOwn(name);
            s.nextOwn = now + 2000;
        }
    }
    if (now >= m_nextSave) {
        flush();
        m_nextSave = now + 5000;
    }
    return std::move(m_out);
}

void GameServer::flush()
{
    std::vector<const Account *> changed;
    for (const std::string &name : m_dirty)
        if (const Account *a = cached(name))
            changed.push_back(a);
    // The dirty set is kept when the Store write fails, so the same accounts are tried again at
    // the next flush.
    if (changed.empty() || m_store.commit(changed))
        m_dirty.clear();
}

void GameServer::applyBlow(const Blow &blow)
{
    Account *current = loadAccount(blow.player);
    auto s = m_sessions.find(blow.player);
    // Blows on a player with no session, or already dead, are dropped.
    if (!current || s == m_sessions.end() || current->life <= 0)
        return;
    Account a = *current;
    std::int32_t defence = 0;
    if (a.clothes > 0 && a.clothesDurability > 0) {
        // Two defence per full ten of the clothes value: clothes 35 gives 35 / 10 * 2 = 6. Each
        // blow that uses the clothes costs one durability, and at 0 they are gone.
        defence = a.clothes / 10 * 2;
        if (--a.clothesDurability <= 0) {
            a.clothes = 0;
            a.clothesDurability = 0;
            notice(a.name, "您的衣服被撕烂了！");
        }
    }
    // Each blow does at least 1 damage and life stops at 0: strength 8 against defence 6 takes 2,
    // against defence 10 takes 1.
    a.life = std::max(0, a.life - std::max(1, blow.strength - defence));
    // The changes are made on a copy, so a failed commit leaves the cached account untouched and
    // nothing is sent.
    if (!commit({&a}))
        return;
    // Action 3 or 4 is set before the record below is built so the others see the hit; a living
    // character goes back to 0 afterwards.
    s->second.action = a.life > 0 ? 3 : 4;
    sendEffect(-22400, a.x + 30, a.y + 60, a.name);
    if (a.life <= 0)
        notice(a.name, "您被丧尸咬死了！重新登录后将在营地复活。");
    sendOwn(a.name);
    sendNear(a.x, a.y, characterRecord(a, s->second), a.name);
    if (a.life > 0)
        s->second.action = 0;
}

// ---------------------------------------------------------------- records

wire::EntityRecord GameServer::characterRecord(const Account &a, const Session &s) const
{
    wire::EntityRecord r{};
    r.name = a.name;
    r.kind = a.kind;
    r.x = a.x;
    r.y = a.y;
    // The attack note goes out only while the action is 2; every other action sends "0".
    r.note = s.action == 2 ? s.attackNote : std::string("0");
    r.level = a.level;
    r.experience = a.experience;
    r.life = a.life;
    r.stamina = a.stamina;
    r.gold = a.gold;
    r.weapon = a.weapon;
    r.weaponDurability = a.weaponDurability;
    r.clothes = a.clothes;
    r.clothesDurability = a.clothesDurability;
    r.leader = a.leader;
    r.direction = s.direction;
    // A dead account always reports action 4, whatever the session holds.
    r.action = a.life > 0 ? s.action : 4;
    r.moveSpeed = 60;
    r.animRate = 20;
    r.timeToLive = 3;
    r.petId = a.petId;
    r.camp = a.camp;
    return r;
}

wire::EntityRecord GameServer::ownRecord(const Account &a, const Session &s) const
{
    wire::EntityRecord r = characterRecord(a, s);
    // The own record carries the client version, cut at 16, in note and the account id in
    // timeToLive, fields that carry other values in other characters' records.
    r.note = wire::utf8ToGbkCut(m_settings.clientVersion, 16);
    r.timeToLive = static_cast<std::int32_t>(a.id);
    return r;
}

void GameServer::sendOwn(const std::string &name)
{
    auto s = m_sessions.find(name);
    const Account *a = cached(name);
    if (s != m_sessions.end() && a)
        send(s->second.peer, ownRecord(*a, s->second));
}

void GameServer::sendBag(const std::string &name)
{
    const Account *a = cached(name);
    if (!a)
        return;
    wire::BagMessage bag{};
    bag.account = a->name;
    bag.items = a->bag;
    sendTo(name, bag);
}

void GameServer::notice(const std::string &name, std::string_view utf8)
{
    wire::ChatMessage c{};
    c.channel = gbk("系统消息");
    c.sender = gbk("系统");
    c.target = name;
    // The body is converted to GBK and cut with utf8ToGbkCut at 100.
    c.body = wire::utf8ToGbkCut(utf8, 100);
    sendTo(name, c);
}

namespace {

wire::EntityRecord mobRecordOf(const Mob &m)
{
    wire::EntityRecord r{};
    // Mobs, trees, NPCs and signs are named by their numeric id, which looksNumeric keeps every
    // registered account name from matching.
    r.name = std::to_string(m.id);
    r.kind = m.kind;
    r.x = static_cast<std::int32_t>(m.x);
    r.y = static_cast<std::int32_t>(m.y);
    r.note = "0";
    r.level = m.level;
    r.experience = 0;
    r.life = m.life;
    r.clothes = m.clothes;
    r.direction = m.direction;
    // A dead mob reports action 4, like a dead character.
    r.action = m.alive() ? m.action : 4;
    r.moveSpeed = m.moveSpeed;
    // Kind 3 animates at 15, every other kind at 12.
    r.animRate = m.kind == 3 ? 15 : 12;
    r.timeToLive = 3;
    r.camp = m.camp;
    return r;
}

wire::EntityRecord itemRecordOf(const GroundItem &g)
{
    wire::EntityRecord r{};
    r.name = g.name;
    r.kind = g.kind;
    r.x = g.x;
    r.y = g.y;
    r.note = g.owner;
    r.life = g.amount;
    // Price and a leader of "9" are sent only for items on sale; others send gold 0 and an empty
    // leader.
    r.gold = g.forSale ? g.price : 0;
    r.leader = g.forSale ? std::string("9") : std::string();
    r.timeToLive = 3;
    r.camp = g.camp;
    return r;
}

wire::EntityRecord treeRecordOf(const Tree &t)
{
    wire::EntityRecord r{};
    r.name = std::to_string(t.id);
    // The kind value depends only on whether apples remain, and life carries the apple count.
    r.kind = t.apples > 0 ? -1400 : -1401;
    r.x = t.x;
    r.y = t.y;
    r.life = t.apples;
    r.timeToLive = 3;
    return r;
}

}  // namespace

void GameServer::sendTree(const Tree &t) { sendNear(t.x, t.y, treeRecordOf(t)); }

void GameServer::sendMob(const Mob &m)
{
    sendNear(static_cast<std::int32_t>(m.x), static_cast<std::int32_t>(m.y), mobRecordOf(m));
}

void GameServer::sendItem(const GroundItem &g) { sendNear(g.x, g.y, itemRecordOf(g)); }

void GameServer::sendEffect(std::int32_t kind, std::int32_t x, std::int32_t y, const std::string &note)
{
    wire::EntityRecord r{};
    // The counter grows with each effect, giving names e0, e1 and so on, so effects from this
    // server do not share a name.
    r.name = "e" + std::to_string(m_effectNumber++);
    r.kind = kind;
    r.x = x;
    r.y = y;
    r.note = note;
    r.timeToLive = 3;
    sendNear(x, y, r);
}

// Sends the characters of other sessions and the mobs in sight of this player; the player's own
// record goes out through sendOwn instead.
void GameServer::sendDynamic(Session &s)
{
    const Account *me = cached(s.name);
    if (!me)
        return;
    for (const auto &[name, other] : m_sessions) {
        if (name == s.name)
            continue;
        const Account *a = cached(name);
        if (a && World::inSight(me->x, me->y, a->x, a->y))
            send(s.peer, characterRecord(*a, other));
    }
    for (const auto &[id, m] : m_world.mobs())
        if (World::inSight(me->x, me->y, static_cast<std::int32_t>(m.x), static_cast<std::int32_t>(m.y)))
            send(s.peer, mobRecordOf(m));
}

// Sends the fixed things in sight of this player: NPCs, trees, signs and ground items, each as one
// record.
void GameServer::sendStatic(Session &s)
{
    const Account *me = cached(s.name);
    if (!me)
        return;
    for (const Npc &n : m_world.npcs()) {
        if (!World::inSight(me->x, me->y, n.x, n.y))
            continue;
        wire::EntityRecord r{};
        r.name = std::to_string(n.id);
        r.kind = 5;
        r.x = n.x;
        r.y = n.y;
        r.note = "0";
        r.level = 1;
        r.life = 100;
        r.clothes = n.clothes;
        r.animRate = 10;
        r.timeToLive = 3;
        r.camp = n.camp;
        send(s.peer, r);
    }
    for (const Tree &t : m_world.trees())
        if (World::inSight(me->x, me->y, t.x, t.y))
            send(s.peer, treeRecordOf(t));
    for (const Sign &g : m_world.signs()) {
        if (!World::inSight(me->x, me->y, g.x, g.y))
            continue;
        wire::EntityRecord r{};
        r.name = std::to_string(g.id);
        r.kind = g.kind;
        r.x = g.x;
        r.y = g.y;
        r.life = 1;
        r.timeToLive = 3;
        send(s.peer, r);
    }
    for (const auto &[name, g] : m_world.items())
        if (World::inSight(me->x, me->y, g.x, g.y))
            send(s.peer, itemRecordOf(g));
}

}  // namespace corvanth::devserver
