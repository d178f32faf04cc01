#pragma once

#include "Credentials.h"
#include "Intake.h"
#include "Model.h"
#include "Store.h"
#include "Types.h"
#include "World.h"

#include <wire/Records.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvanth::devserver {

struct ServerSettings {
    // The newest client version, announced in the own record at world entry.
    std::string clientVersion = "20131111_0";
    World::Population population{};
};

// The game: accounts, sessions and every rule of play.  It takes datagrams
// that passed the Intake and returns the datagrams to send (without message
// ids, which the Outbox adds); time and chance come from outside, so a test
// can replay any situation.
class GameServer {
public:
    static constexpr std::int64_t SessionTimeoutMs = 60'000;
    static constexpr std::int32_t MeleeReach = 120;
    static constexpr std::int32_t TreeReach = 200;
    static constexpr std::int32_t ChatRadius = 1200;
    static constexpr std::int32_t ShopHalf = 2000;

    GameServer(Store &store, Credentials &credentials, const Clock &clock, Random &random,
               ServerSettings settings = {});

    std::vector<Outgoing> handle(const Endpoint &from, std::span<const std::uint8_t> datagram);
    // The world's own time: zombies, apples, streams, time-outs.  Call it
    // often (every 100 ms or so).
    std::vector<Outgoing> tick();
    // Writes everything not yet written (positions); at exit.
    void flush();

    const Account *account(std::string_view name);
    bool online(std::string_view name) const { return m_sessions.count(std::string(name)) != 0; }
    std::size_t sessionCount() const { return m_sessions.size(); }
    World &world() { return m_world; }
    Store &store() { return m_store; }

    // Test hooks: change a loaded account as if the game had (written through).
    bool overwriteAccount(const Account &account);

private:
    struct Session {
        std::string name;
        Endpoint peer;
        Credentials::Fingerprint fingerprint{};
        std::int64_t lastSeen = 0;
        std::int32_t direction = 0;
        std::int32_t action = 0;
        std::string attackNote = "0";
        std::int64_t nextSwing = 0;
        std::int64_t nextDynamic = 0;
        std::int64_t nextStatic = 0;
        std::int64_t nextOwn = 0;
        std::int64_t nextSuggestion = 0;
    };

    // Requests.
    void onRegister(const Endpoint &from, const wire::ActionMessage &m);
    void onAction(const Endpoint &from, const wire::ActionMessage &m);
    void onLogin(const Endpoint &from, const wire::LoginMessage &m);
    void onRefresh(Session &s, const wire::LoginMessage &m);
    void onLogout(Session &s);
    void onChat(const Endpoint &from, const wire::ChatMessage &m);

    void useItem(Session &s, int slot);
    void dropItem(Session &s, int slot);
    void sellItem(Session &s, int slot);
    void buyItem(Session &s, std::int32_t quantity, std::string_view codeText);
    void offerItem(Session &s, int slot, std::string_view priceText);
    void buyGoods(Session &s, std::int32_t kind, const std::string &name);
    void pickUp(Session &s, std::int32_t kind, const std::string &name);
    void setLeader(Session &s, std::string_view chosen);
    void summon(Session &s);
    void swing(Session &s, Account &a);

    // Rules.
    Session *authenticate(const Endpoint &from, std::string_view account, std::string_view digest);
    bool allowExpensive(const Endpoint &from);
    Account *loadAccount(std::string_view name);
    // The living account of the session when its bag slot 1..100 holds an
    // item; null otherwise.
    const Account *livingAccountWithItem(const Session &s, int slot);
    bool commit(const std::vector<const Account *> &accounts, const std::vector<GroundItem> &upserts = {},
                const std::vector<std::string> &removals = {});
    int chooseCamp();
    bool nearShop(const Account &a) const;
    static bool addToBag(Account &a, std::int32_t code);
    void hitMob(Account &a, Mob &m, std::int32_t damage, std::vector<GroundItem> &drops);
    void gainExperience(Account &a, std::int32_t amount);
    void applyBlow(const Blow &blow);
    void logout(const std::string &name);
    bool targetable(const Account &a) const;

    // Sending.
    template <wire::WireRecord T>
    void send(const Endpoint &to, const T &record)
    {
        const auto bytes = wire::encode(record);
        m_out.push_back({to, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    template <wire::WireRecord T>
    void sendTo(const std::string &name, const T &record)
    {
        auto it = m_sessions.find(name);
        if (it != m_sessions.end())
            send(it->second.peer, record);
    }
    // To every player who has (x, y) in sight.
    template <wire::WireRecord T>
    void sendNear(std::int32_t x, std::int32_t y, const T &record, const std::string &except = {})
    {
        for (const auto &[name, s] : m_sessions) {
            if (name == except)
                continue;
            const Account *a = cached(name);
            if (a && World::inSight(a->x, a->y, x, y))
                send(s.peer, record);
        }
    }
    void notice(const std::string &name, std::string_view utf8);
    void sendOwn(const std::string &name);
    void sendBag(const std::string &name);
    void sendEffect(std::int32_t kind, std::int32_t x, std::int32_t y, const std::string &note);
    void sendItem(const GroundItem &g);
    void sendMob(const Mob &m);
    void sendTree(const Tree &t);
    GroundItem makeDrop(std::int32_t kind, std::int32_t amount, const Account &owner, double x, double y);
    void sendDynamic(Session &s);
    void sendStatic(Session &s);

    wire::EntityRecord ownRecord(const Account &a, const Session &s) const;
    wire::EntityRecord characterRecord(const Account &a, const Session &s) const;
    const Account *cached(const std::string &name) const;

    Store &m_store;
    Credentials &m_credentials;
    const Clock &m_clock;
    Random &m_random;
    ServerSettings m_settings;
    World m_world;

    std::map<std::string, Account> m_accounts;
    std::map<std::string, Session> m_sessions;
    std::map<std::string, Credentials::Fingerprint> m_verified;
    std::map<Endpoint, TokenBucket> m_expensive;
    TokenBucket m_expensiveAll;
    std::set<std::string> m_dirty;
    std::vector<Outgoing> m_out;

    std::int64_t m_lastStep = 0;
    std::int64_t m_nextPopulate = 0;
    std::int64_t m_nextSave = 0;
    std::int64_t m_nextRegen = 0;
    std::int64_t m_effectNumber = 1;
};

// Whether a name may become an account: 1..16 bytes of valid GBK, no control
// characters, no blanks at either end, not "0" and not a number (numbers name
// the zombies, animals and camp characters).
bool isValidAccountName(std::string_view gbk);
// 32 hexadecimal digits, as the client's password digest.
bool isValidDigest(std::string_view digest);

}  // namespace corvanth::devserver
