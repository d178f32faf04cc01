#pragma once

#include "core/Credentials.h"
#include "core/GameServer.h"
#include "core/Store.h"
#include "core/Words.h"

#include <catalog/ItemCatalog.h>
#include <sectors/Sectors.h>
#include <wire/CoordText.h>
#include <wire/Gbk.h>
#include <wire/Records.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace corvanth::devserver::test {

namespace wire = corvanth::wire;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() / ("corvanth-devserver-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

template <wire::WireRecord T>
std::vector<std::uint8_t> bytesOf(const T &record)
{
    const auto a = wire::encode(record);
    return {a.begin(), a.end()};
}

// A player as a test drives it: builds its requests the way the client does.
struct Player {
    Endpoint peer;
    std::string name;    // GBK
    std::string digest;  // 32 upper-case hex digits

    wire::ActionMessage action(std::string_view command, std::int32_t number = 0, std::string_view text = {}) const
    {
        wire::ActionMessage m{};
        m.messageId = 12;
        m.account = name;
        m.digest = digest;
        m.command = gbk(command);
        m.number = number;
        m.text = text;
        return m;
    }
    wire::LoginMessage login(std::string_view command, std::int32_t x = 0, std::int32_t y = 0, std::int32_t action = 0,
                             std::string_view text = "0") const
    {
        wire::LoginMessage m{};
        m.messageId = 12;
        m.account = name;
        m.digest = digest;
        m.command = gbk(command);
        m.x = x;
        m.y = y;
        m.action = action;
        m.text = text;
        return m;
    }
    wire::ChatMessage chat(std::string_view channel, std::string_view body, std::string_view target = {}) const
    {
        wire::ChatMessage m{};
        m.messageId = 12;
        m.channel = gbk(channel);
        m.digest = digest;
        m.sender = name;
        m.target = target;
        m.body = body;
        return m;
    }
};

// The server's rules on a private database, a manual clock and a seeded
// chance; no zombies or animals unless a test places them.
class Game {
public:
    explicit Game(const std::filesystem::path &db = {}) { open(db); }

    void open(const std::filesystem::path &db)
    {
        m_game.reset();
        m_store = std::make_unique<Store>();
        ASSERT_TRUE(m_store->open(db.empty() ? ":memory:" : db.string()));
        ServerSettings settings;
        settings.population = {0, 0, 0, 0};
        m_game = std::make_unique<GameServer>(*m_store, credentials(), clock, random, settings);
    }

    static Credentials &credentials()
    {
        static Credentials c;
        return c;
    }

    template <wire::WireRecord T>
    std::vector<Outgoing> send(const Player &p, const T &record)
    {
        const auto bytes = wire::encode(record);
        return m_game->handle(p.peer, bytes);
    }

    std::vector<Outgoing> tick(std::int64_t ms)
    {
        std::vector<Outgoing> all;
        for (std::int64_t t = 0; t < ms; t += 100) {
            clock.advance(100);
            auto out = m_game->tick();
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }

    // Registers (as the given sex) and logs in; the player stands at its camp.
    Player join(std::string_view utf8Name, int port, std::int32_t kind = 1)
    {
        Player p{{"127.0.0.1", static_cast<std::uint16_t>(port)}, wire::utf8ToGbk(utf8Name),
                 "0123456789ABCDEF0123456789ABCDEF"};
        send(p, p.action("注册", kind));
        send(p, p.login("验证", 0, 0, 0, "20131111_0"));
        return p;
    }

    GameServer &server() { return *m_game; }
    Store &store() { return *m_store; }
    const Account &account(const Player &p) { return *m_game->account(p.name); }
    // Changes a player's account directly, as a test set-up.
    template <typename F>
    void edit(const Player &p, F change)
    {
        Account a = account(p);
        change(a);
        ASSERT_TRUE(m_game->overwriteAccount(a));
    }

    ManualClock clock;
    Random random{7};

private:
    std::unique_ptr<Store> m_store;
    std::unique_ptr<GameServer> m_game;
};

// The records of one type sent to one peer, decoded.
template <wire::WireRecord T>
std::vector<T> sentTo(const std::vector<Outgoing> &out, const Endpoint &to)
{
    std::vector<T> found;
    for (const Outgoing &o : out)
        if (o.to == to)
            if (auto r = wire::decode<T>(o.bytes))
                found.push_back(*r);
    return found;
}

inline std::optional<wire::EntityRecord> entityNamed(const std::vector<Outgoing> &out, const Endpoint &to,
                                                     std::string_view name)
{
    std::optional<wire::EntityRecord> last;
    for (const auto &r : sentTo<wire::EntityRecord>(out, to))
        if (r.name.view() == name)
            last = r;
    return last;
}

inline std::vector<std::string> noticesTo(const std::vector<Outgoing> &out, const Endpoint &to)
{
    std::vector<std::string> lines;
    for (const auto &c : sentTo<wire::ChatMessage>(out, to))
        if (c.channel.view() == gbk("系统消息"))
            lines.push_back(wire::gbkToUtf8(c.body.view()));
    return lines;
}

// A chat line as the server forwards it: no digest, no message id.
inline wire::ChatMessage chatLine(std::string_view channel, const std::string &sender, const std::string &target,
                                  std::string_view body)
{
    wire::ChatMessage c{};
    c.channel = gbk(channel);
    c.sender = sender;
    c.target = target;
    c.body = body;
    return c;
}

// The own record a newly registered character gets at its first login, in
// its camp's centre, without a message id.
inline wire::EntityRecord newcomerRecord(std::string_view name, std::int32_t camp, std::int32_t playerNumber)
{
    const auto home = corvanth::sectors::CampPositions(camp);
    wire::EntityRecord own{};
    own.name = name;
    own.kind = 1;
    own.x = home.x;
    own.y = home.y;
    own.note = "20131111_0";
    own.level = 1;
    own.experience = 1;
    own.life = 1;
    own.stamina = 100;
    own.gold = 1;
    own.moveSpeed = 60;
    own.animRate = 20;
    own.timeToLive = playerNumber;
    own.camp = camp;
    return own;
}

// A new character's bag: three return tickets, clothes and a club.
inline wire::BagMessage newcomerBag(std::string_view name)
{
    using namespace corvanth::catalog;
    wire::BagMessage bag{};
    bag.account = name;
    bag.items[0] = MakeItemCode(Tools, ReturnTicketKind, 3);
    bag.items[1] = MakeItemCode(Clothes, 1, 100);
    bag.items[2] = MakeItemCode(Weapons, 1, 100);
    return bag;
}

}  // namespace corvanth::devserver::test
