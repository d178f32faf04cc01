// The real server program over loopback: ids and copies, answers byte for
// byte, a restart, a flood, the web side.
#include "Peer.h"

#include <catalog/ItemCatalog.h>
#include <sectors/Sectors.h>

#include <QCoreApplication>

#include <fstream>

using namespace corvanth::devserver;
using namespace corvanth::devserver::test;
using namespace corvanth::catalog;

namespace {

// The digest every player uses in these tests.
const std::string digest = "00112233445566778899AABBCCDDEEFF";

// A Player whose address is the peer's own socket port, so its session matches where its datagrams
// actually come from.
Player as(const Peer &peer, std::string_view name)
{
    return {{"127.0.0.1", peer.localPort()}, std::string(name), digest};
}

wire::ActionMessage reply(std::string_view command, const std::string &account)
{
    wire::ActionMessage r{};
    r.account = account;
    r.command = gbk(command);
    return r;
}

// Compares the raw command bytes with the GBK form of the expected command.
bool isCommand(const wire::ActionMessage &m, std::string_view command) { return m.command.view() == gbk(command); }

class ProcessTest : public ::testing::Test {
protected:
    // Each test gets a fresh data folder and a publish folder with subfolder 1, made before start.
    // The server must announce its ports before the test runs.
    void SetUp() override
    {
        server = std::make_unique<ServerProcess>(dir.path() / "data",
                                                 QStringList{"--publish", QString::fromStdString((dir.path() / "pub").string())});
        std::filesystem::create_directories(dir.path() / "pub/1");
        ASSERT_TRUE(server->start());
    }

    TempDir dir;
    std::unique_ptr<ServerProcess> server;
};

}  // namespace

TEST_F(ProcessTest, RegistersAndLogsInWithIdsCopiesAndExactBytes)
{
    Peer peer(server->udpPort());
    const Player p = as(peer, "alice");

    // Each answer comes as two copies of one id ending in 2; a request's own
    // copies are answered once.
    wire::ActionMessage reg = p.action("注册", 1, "138");
    // A fixed id sent three times. The server answers the request once, as two copies of one id,
    // which pump merges into one inbox entry with copies 2.
    reg.messageId = 43212;
    const auto regBytes = bytesOf(reg);
    peer.sendRaw(regBytes, 3);
    const auto ok = peer.waitFor<wire::ActionMessage>([](auto &m) { return isCommand(m, "成功"); });
    ASSERT_TRUE(ok);
    // withoutId zeroes the id, so the rest is compared byte for byte with the locally built reply.
    EXPECT_EQ(withoutId(*ok), bytesOf(reply("成功", "alice")));
    EXPECT_EQ(ok->messageId % 10, 2);
    peer.pump(500);
    ASSERT_EQ(peer.inbox().size(), 1u);
    EXPECT_EQ(peer.inbox()[0].copies, 2);

    peer.clear();
    // send assigns a fresh id, so this second registration is not taken as a copy; it is refused
    // as a duplicate name.
    peer.send(p.action("注册", 1));
    const auto taken = peer.waitFor<wire::ActionMessage>([](auto &m) { return isCommand(m, "失败"); });
    ASSERT_TRUE(taken);
    EXPECT_EQ(withoutId(*taken), bytesOf(reply("失败", "alice")));

    // A wrong digest gets the record named "0".
    Player wrong = p;
    wrong.digest = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
    peer.send(wrong.login("验证"));
    const auto zero = peer.waitFor<wire::EntityRecord>([](auto &r) { return r.name.view() == "0"; });
    ASSERT_TRUE(zero);
    wire::EntityRecord named0{};
    named0.name = "0";
    EXPECT_EQ(withoutId(*zero), bytesOf(named0));

    peer.clear();
    peer.send(p.login("验证", 0, 0, 0, "20131111_0"));
    const auto own = peer.waitFor<wire::EntityRecord>([](auto &r) { return r.name.view() == "alice"; });
    ASSERT_TRUE(own);
    EXPECT_GE(own->camp, 1);
    // Account number 1, because alice is the first account in this fresh data folder.
    EXPECT_EQ(withoutId(*own), bytesOf(newcomerRecord("alice", own->camp, 1)));  // the first player
    const auto bag = peer.waitFor<wire::BagMessage>([](auto &) { return true; });
    ASSERT_TRUE(bag);
    const wire::BagMessage expectedBag = newcomerBag("alice");
    EXPECT_EQ(withoutId(*bag), bytesOf(expectedBag));
    // The stream goes on: the own record again within a few seconds.
    peer.clear();
    // After clear, alice's own record arriving again within 5 s shows that the server keeps
    // sending it without a new request.
    EXPECT_TRUE(peer.waitFor<wire::EntityRecord>([](auto &r) { return r.name.view() == "alice"; }, 5000));
}

TEST_F(ProcessTest, SurvivesAFloodOfMalformedDatagrams)
{
    Peer flood(server->udpPort());
    std::mt19937 rng(99);
    for (int i = 0; i < 5000; ++i) {
        // Sizes are 0..599, and every third datagram is cut or zero-padded to an accepted size so
        // it reaches the parser.
        std::vector<std::uint8_t> d(rng() % 600);
        for (auto &b : d)
            b = static_cast<std::uint8_t>(rng());
        if (i % 3 == 0)
            d.resize(std::array<std::size_t, 3>{84, 96, 184}[rng() % 3]);
        flood.sendRaw(d);
    }
    // Several senders at once, each flooding valid-looking requests.
    for (int s = 0; s < 5; ++s) {
        Peer other(server->udpPort());
        const Player p = as(other, "mallory");
        for (int i = 0; i < 400; ++i)
            other.send(p.login("验证"));
    }
    // A real client asks again while it hears nothing; the flood may have
    // filled the socket's queue when the first request came.
    Peer peer(server->udpPort());
    const Player p = as(peer, "bob");
    bool registered = false;
    // Up to 15 attempts of 2 s each, each with a fresh id from send.
    for (int attempt = 0; attempt < 15 && !registered; ++attempt) {
        peer.send(p.action("注册", 2));
        registered = peer.waitFor<wire::ActionMessage>([](auto &m) { return isCommand(m, "成功"); }, 2000).has_value();
    }
    ASSERT_TRUE(registered);
    bool in = false;
    for (int attempt = 0; attempt < 15 && !in; ++attempt) {
        peer.send(p.login("验证"));
        in = peer.waitFor<wire::EntityRecord>([](auto &r) { return r.name.view() == "bob"; }, 2000).has_value();
    }
    EXPECT_TRUE(in);
    // The server process must still be running after the flood.
    EXPECT_TRUE(server->running());
}

TEST_F(ProcessTest, ServesThePagesAndThePublishedFiles)
{
    {
        // The inner block closes both streams, so the files are complete before they are
        // requested.
        std::ofstream(dir.path() / "pub/0.txt") << "0.txt list";
        std::ofstream(dir.path() / "pub/1/Corvanth") << std::string(300000, 'x');
    }
    Peer peer(server->udpPort());
    const Player p = as(peer, wire::utf8ToGbk("小明"));
    peer.send(p.action("注册", 2));
    ASSERT_TRUE(peer.waitFor<wire::ActionMessage>([](auto &m) { return isCommand(m, "成功"); }));

    const HttpAnswer ranking = httpGet(server->httpPort(), "/no/index.htm");
    EXPECT_EQ(ranking.status, 200);
    // The page lists the registered GBK name and must be served as UTF-8.
    EXPECT_NE(ranking.body.find("小明"), std::string::npos);
    EXPECT_NE(ranking.headers.find("charset=utf-8"), std::string::npos);
    const HttpAnswer list = httpGet(server->httpPort(), "/0.txt");
    EXPECT_EQ(list.body, "0.txt list");
    // A 300000-byte file must arrive whole, with a matching Content-Length.
    const HttpAnswer big = httpGet(server->httpPort(), "/1/Corvanth");
    EXPECT_EQ(big.body.size(), 300000u);
    EXPECT_NE(big.headers.find("Content-Length: 300000"), std::string::npos);
    EXPECT_EQ(httpGet(server->httpPort(), "/1/missing").status, 404);
    // A path that climbs out of the publish folder gets 404, just like a missing file.
    EXPECT_EQ(httpGet(server->httpPort(), "/../data/devserver.sqlite").status, 404);
    const HttpAnswer order = httpGet(server->httpPort(), "/cz/send.asp?v_oid=12345_20131111080509&v_amount=50");
    // The order id from the query string must appear in the body.
    EXPECT_NE(order.body.find("12345_20131111080509"), std::string::npos);
}
