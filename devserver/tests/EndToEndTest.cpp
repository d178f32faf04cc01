// A whole session against the real server program over loopback, played by
// scripted client peers: two players register, enter the world, knock apples
// off a tree, eat, trade, chat, team up, go home, log out; then the server
// restarts and nothing is lost.
#include "Peer.h"

#include <catalog/ItemCatalog.h>
#include <sectors/Sectors.h>

using namespace corvanth::devserver;
using namespace corvanth::devserver::test;
using namespace corvanth::catalog;

namespace {

const std::string digest = "00112233445566778899AABBCCDDEEFF";

// Compares against the GBK encoding of the command, since that is how the wire carries it.
bool isCommand(const wire::ActionMessage &m, std::string_view command) { return m.command.view() == gbk(command); }

// Sends a request until the matching answer comes (as the client repeats a
// login while it hears nothing), and returns that answer.
template <wire::WireRecord Answer, wire::WireRecord Request>
std::optional<Answer> ask(Peer &peer, const Request &request, const std::function<bool(const Answer &)> &match,
                          int attempts = 5)
{
    // Each attempt resends the request and waits up to 3000 ms, so the default five attempts give
    // up after about 15 s.
    for (int i = 0; i < attempts; ++i) {
        peer.send(request);
        if (auto a = peer.waitFor<Answer>(match, 3000))
            return a;
    }
    return std::nullopt;
}

// One scripted player: its peer, its requests, and what it last heard of
// itself.
struct Scripted {
    Peer peer;
    Player me;
    wire::EntityRecord own{};

    // `peer` is declared before `me`, so it is constructed first and its local port is ready for
    // the player's endpoint.
    Scripted(quint16 port, std::string_view utf8Name)
        : peer(port), me{{"127.0.0.1", peer.localPort()}, wire::utf8ToGbk(utf8Name), digest}
    {
    }

    // Logs in with the client version string. The first own record that comes back becomes `own`,
    // which later steps use as the starting position.
    bool enter()
    {
        const auto r = ask<wire::EntityRecord>(peer, me.login("验证", 0, 0, 0, "20131111_0"),
                                               [this](const auto &e) { return e.name == me.name; });
        if (r)
            own = *r;
        return r.has_value();
    }
    // Waits for an own record that satisfies `match` and keeps it.
    bool ownWhere(const std::function<bool(const wire::EntityRecord &)> &match)
    {
        const auto r = peer.waitFor<wire::EntityRecord>(
            [&](const auto &e) { return e.name == me.name && match(e); }, 8000);
        if (r)
            own = *r;
        return r.has_value();
    }
    std::optional<wire::BagMessage> bagWhere(const std::function<bool(const wire::BagMessage &)> &match)
    {
        return peer.waitFor<wire::BagMessage>(match, 8000);
    }
    // Walks to (x, y) in steps, reporting each position as the client does.
    void walkTo(std::int32_t x, std::int32_t y)
    {
        // Each step moves at most 400 on each axis. Going from the camp to x + 1500 reports x +
        // 400, + 800, + 1200 and + 1500 with action 1, then a final report with action 0.
        std::int32_t cx = own.x, cy = own.y;
        while (cx != x || cy != y) {
            cx += std::clamp(x - cx, -400, 400);
            cy += std::clamp(y - cy, -400, 400);
            peer.send(me.login("刷新", cx, cy, 1, "0"));
            peer.pump(30);
        }
        peer.send(me.login("刷新", x, y, 0, "0"));
        // `own` is set without waiting for the server, because later walks start from it.
        own.x = x;
        own.y = y;
    }
};

// Builds the expected server reply with no message id, to compare against `withoutId` of what
// arrived.
wire::ActionMessage replyOf(std::string_view command, const std::string &account, std::int32_t number,
                            std::string_view text)
{
    wire::ActionMessage r{};
    r.account = account;
    r.command = gbk(command);
    r.number = number;
    r.text = text;
    return r;
}


}  // namespace

// Everything runs against a real server process on a fresh folder. The restart at the end uses the
// same folder, so the second server finds what the first one stored.
TEST(EndToEnd, AWholeSessionAndARestart)
{
    TempDir dir;
    auto server = std::make_unique<ServerProcess>(dir.path() / "data");
    ASSERT_TRUE(server->start());

    Scripted alice(server->udpPort(), "阿丽");
    Scripted bob(server->udpPort(), "bob");

    // Register and log in; the world arrives.
    for (Scripted *s : {&alice, &bob}) {
        // Bob registers with number 2 and Alice with 1. Either a 成功 or a 失败 answer ends the
        // retries, and only 成功 passes.
        const auto ok = ask<wire::ActionMessage>(s->peer, s->me.action("注册", s == &bob ? 2 : 1, "13800000000"),
                                                 [](const auto &m) { return isCommand(m, "成功") || isCommand(m, "失败"); });
        ASSERT_TRUE(ok);
        ASSERT_TRUE(isCommand(*ok, "成功"));
        ASSERT_TRUE(s->enter());
    }
    // A first login puts a character at its camp's centre.
    const auto aliceHome = corvanth::sectors::CampPositions(alice.own.camp);
    EXPECT_EQ(alice.own.x, aliceHome.x);
    EXPECT_TRUE(alice.peer.waitFor<wire::EntityRecord>(
        [&](const auto &e) { return e.kind == 5 && e.camp == alice.own.camp && e.clothes == 8; }))
        << "the camp's shop keeper";

    // Walk out of the camp to the orchard and find a tree with apples.
    alice.walkTo(aliceHome.x + 1500, aliceHome.y);
    alice.peer.clear();
    // Cleared first, so the tree found comes from the view at the new position.
    const auto tree = alice.peer.waitFor<wire::EntityRecord>([](const auto &e) { return e.kind == -1400; });
    ASSERT_TRUE(tree) << "an apple tree in sight";
    alice.walkTo(tree->x + 60, tree->y + 100);

    // Knock an apple off it.
    std::optional<wire::EntityRecord> apple;
    // Each swing reports the current position with action 2 and waits up to 1.2 s. An apple has to
    // show up whose note is Alice's name within 12 swings.
    for (int swing = 0; swing < 12 && !apple; ++swing) {
        alice.peer.clear();
        alice.peer.send(alice.me.login("刷新", alice.own.x, alice.own.y, 2, "0"));
        apple = alice.peer.waitFor<wire::EntityRecord>(
            [&](const auto &e) { return e.kind == -21411 && e.note == alice.me.name; }, 1200);
    }
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->life, 1);

    // Pick it up: the reply removes it, the bag holds it.
    alice.peer.clear();
    // Only two attempts, so a repeated pickup request does not outlast the test's wait.
    const auto picked = ask<wire::ActionMessage>(alice.peer, alice.me.action("捡起", -21411, apple->name.view()),
                                                 [](const auto &m) { return isCommand(m, "捡起"); }, 2);
    ASSERT_TRUE(picked);
    EXPECT_EQ(withoutId(*picked), bytesOf(replyOf("捡起", alice.me.name, -21411, apple->name.view())));
    wire::BagMessage bag{};
    bag.account = alice.me.name;
    bag.items[0] = MakeItemCode(Tools, ReturnTicketKind, 3);
    bag.items[1] = MakeItemCode(Clothes, 1, 100);
    bag.items[2] = MakeItemCode(Weapons, 1, 100);
    // The apple lands in the first free slot, after the three things a newcomer starts with.
    bag.items[3] = MakeItemCode(Food, 1, 1);
    auto got = alice.bagWhere([](const auto &) { return true; });
    ASSERT_TRUE(got);
    EXPECT_EQ(withoutId(*got), bytesOf(bag));

    // Eat it.
    alice.peer.clear();
    // The number is a one-based slot: 4 is `items[3]`, the apple. Her life goes from the
    // newcomer's 1 to 21.
    alice.peer.send(alice.me.action("使用", 4));
    EXPECT_TRUE(alice.ownWhere([](const auto &e) { return e.life == 21; }));
    bag.items[3] = 0;
    got = alice.bagWhere([](const auto &) { return true; });
    ASSERT_TRUE(got);
    EXPECT_EQ(withoutId(*got), bytesOf(bag));

    // A return ticket takes her home.
    alice.peer.clear();
    // Slot 1 holds the return tickets, and using one takes the stack from 3 to 2, recorded at the
    // bag update below.
    alice.peer.send(alice.me.action("使用", 1));
    const auto home = alice.peer.waitFor<wire::ActionMessage>([](const auto &m) { return isCommand(m, "回城"); });
    ASSERT_TRUE(home);
    EXPECT_EQ(withoutId(*home), bytesOf(replyOf("回城", alice.me.name, 0, wire::coordText(aliceHome.x, aliceHome.y))));
    // The reply only carries coordinates, so `own` is moved by hand before the next walk.
    alice.own.x = aliceHome.x;
    alice.own.y = aliceHome.y;
    alice.walkTo(aliceHome.x + 100, aliceHome.y + 100);
    bag.items[0] = MakeItemCode(Tools, ReturnTicketKind, 2);

    // The shop: sell the tickets, buy apples.
    alice.peer.clear();
    alice.peer.send(alice.me.action("出售", 1));
    // Selling slot 1 sells the whole stack of 2 tickets, and the starting gold of 1 grows by their
    // sell price.
    const std::int32_t afterSale = 1 + SellPrice(MakeItemCode(Tools, ReturnTicketKind, 2));
    EXPECT_TRUE(alice.ownWhere([&](const auto &e) { return e.gold == afterSale; }));
    alice.peer.clear();
    // The purchase lands in `items[0]`, which the sale has just emptied.
    alice.peer.send(alice.me.action("购买", 10, std::to_string(MakeItemCode(Food, 1, 10))));
    bag.items[0] = MakeItemCode(Food, 1, 10);
    got = alice.bagWhere([](const auto &b) { return b.items[0] != 0; });
    ASSERT_TRUE(got);
    EXPECT_EQ(withoutId(*got), bytesOf(bag));
    const std::int32_t afterBuy = afterSale - ItemPrice(MakeItemCode(Food, 1, 10));
    EXPECT_TRUE(alice.ownWhere([&](const auto &e) { return e.gold == afterBuy; }));

    // Bob sells at his own camp, walks over to her, and buys the club she
    // lays out for 20 gold.
    bob.peer.clear();
    bob.peer.send(bob.me.action("出售", 1));
    // Bob never used a ticket, so his sale prices a stack of 3.
    const std::int32_t bobGold = 1 + SellPrice(MakeItemCode(Tools, ReturnTicketKind, 3));
    ASSERT_TRUE(bob.ownWhere([&](const auto &e) { return e.gold == bobGold; }));
    // Bob has to stand next to Alice before she lays the club out, so the goods record reaches his
    // peer.
    bob.walkTo(alice.own.x + 50, alice.own.y);
    bob.peer.pump(300);
    bob.peer.clear();
    // Slot 3 is the club, offered for 20 gold.
    alice.peer.send(alice.me.action("交易", 3, "20"));
    const auto goods = bob.peer.waitFor<wire::EntityRecord>([](const auto &e) { return e.kind == -21211; });
    ASSERT_TRUE(goods);
    EXPECT_EQ(goods->leader.view(), "9");
    EXPECT_EQ(goods->gold, 20);
    EXPECT_EQ(goods->note, alice.me.name);
    // Alice's expected bag loses the club. The check after the restart compares against this bag.
    bag.items[2] = 0;
    bob.peer.clear();
    alice.peer.clear();
    // The purchase echoes the shape of a pickup reply. Twenty gold moves from Bob to Alice, and
    // the club fills Bob's slot emptied by his sale.
    bob.peer.send(bob.me.action("成交", goods->kind, goods->name.view()));
    const auto sold = bob.peer.waitFor<wire::ActionMessage>([](const auto &m) { return isCommand(m, "捡起"); });
    ASSERT_TRUE(sold);
    EXPECT_EQ(withoutId(*sold), bytesOf(replyOf("捡起", bob.me.name, -21211, goods->name.view())));
    EXPECT_TRUE(bob.ownWhere([&](const auto &e) { return e.gold == bobGold - 20; }));
    EXPECT_TRUE(alice.ownWhere([&](const auto &e) { return e.gold == afterBuy + 20; }));
    EXPECT_TRUE(bob.bagWhere([](const auto &b) { return b.items[0] == MakeItemCode(Weapons, 1, 100); }));

    // Chat on every channel.
    alice.peer.clear();
    bob.peer.clear();
    alice.peer.send(alice.me.chat("周围消息", "hello"));
    auto heard = bob.peer.waitFor<wire::ChatMessage>([](const auto &c) { return c.body.view() == "hello"; });
    ASSERT_TRUE(heard);
    EXPECT_EQ(withoutId(*heard), bytesOf(chatLine("周围消息", alice.me.name, "", "hello")));
    bob.peer.send(bob.me.chat("单独消息", "just you", alice.me.name));
    heard = alice.peer.waitFor<wire::ChatMessage>([](const auto &c) { return c.body.view() == "just you"; });
    ASSERT_TRUE(heard);
    EXPECT_EQ(withoutId(*heard), bytesOf(chatLine("单独消息", bob.me.name, alice.me.name, "just you")));
    // The camp message comes back to Alice herself.
    alice.peer.send(alice.me.chat("营地消息", "camp"));
    heard = alice.peer.waitFor<wire::ChatMessage>([](const auto &c) { return c.body.view() == "camp"; });
    ASSERT_TRUE(heard);
    EXPECT_EQ(withoutId(*heard), bytesOf(chatLine("营地消息", alice.me.name, "", "camp")));
    // The camp message costs her 1 gold: afterBuy + 20 becomes afterBuy + 19.
    EXPECT_TRUE(alice.ownWhere([&](const auto &e) { return e.gold == afterBuy + 19; }));
    // No answer is checked here; the saved suggestion is read straight from the database at the
    // end.
    alice.peer.send(alice.me.chat("提交建议", "more trees please"));

    // Bob follows her as leader; team chat; she summons him.
    bob.peer.clear();
    bob.peer.send(bob.me.action("队长", 0, alice.me.name));
    ASSERT_TRUE(bob.ownWhere([&](const auto &e) { return e.leader == alice.me.name; }));
    alice.peer.clear();
    bob.peer.send(bob.me.chat("团队消息", "team", alice.me.name));
    heard = alice.peer.waitFor<wire::ChatMessage>([](const auto &c) { return c.body.view() == "team"; });
    ASSERT_TRUE(heard);
    EXPECT_EQ(withoutId(*heard), bytesOf(chatLine("团队消息", bob.me.name, alice.me.name, "team")));
    // Bob walks 3000 away so that the summons has a real distance to cover.
    bob.walkTo(bob.own.x + 3000, bob.own.y);
    bob.peer.clear();
    alice.peer.send(alice.me.action("召唤"));
    const auto call = bob.peer.waitFor<wire::ChatMessage>([](const auto &c) { return c.sender.view() == gbk("接受召唤"); });
    ASSERT_TRUE(call);
    EXPECT_EQ(call->channel.view(), gbk("系统消息"));
    // The summons carries Alice's position as coordinate text, and it costs her 2 gold, taking
    // afterBuy + 19 down to afterBuy + 17.
    EXPECT_EQ(call->target.view(), wire::coordText(alice.own.x, alice.own.y));
    EXPECT_TRUE(alice.ownWhere([&](const auto &e) { return e.gold == afterBuy + 17; }));
    bob.walkTo(alice.own.x - 40, alice.own.y + 20);

    // Log out; bob sees her go.
    const wire::EntityRecord aliceBefore = alice.own;
    bob.peer.clear();
    alice.peer.send(alice.me.login("退出", 0, 0, 0, "FPS: 60"));
    // The logout shows up for Bob as a pickup-shaped reply with an empty account, number -2000 and
    // her name as text.
    const auto gone = bob.peer.waitFor<wire::ActionMessage>([&](const auto &m) { return m.number == -2000; });
    ASSERT_TRUE(gone);
    EXPECT_EQ(withoutId(*gone), bytesOf(replyOf("捡起", "", -2000, alice.me.name)));
    bob.peer.send(bob.me.login("退出", 0, 0, 0, "FPS: 60"));
    bob.peer.pump(300);

    // Restart: everything is still there.
    server->stop();
    // The first server has stopped and released its lock on the folder, so a new one can open the
    // same data.
    server = std::make_unique<ServerProcess>(dir.path() / "data");
    ASSERT_TRUE(server->start());
    Scripted again(server->udpPort(), "阿丽");
    ASSERT_TRUE(again.enter());
    EXPECT_EQ(again.own.gold, aliceBefore.gold);
    // Life 21 is what eating the apple gave her, now read back from the store.
    EXPECT_EQ(again.own.life, 21);
    EXPECT_EQ(again.own.x, aliceBefore.x);
    EXPECT_EQ(again.own.y, aliceBefore.y);
    got = again.bagWhere([](const auto &) { return true; });
    ASSERT_TRUE(got);
    EXPECT_EQ(withoutId(*got), bytesOf(bag));
    Scripted bobAgain(server->udpPort(), "bob");
    ASSERT_TRUE(bobAgain.enter());
    // Bob's choice of leader survives the restart.
    EXPECT_EQ(bobAgain.own.leader, alice.me.name);
    EXPECT_EQ(bobAgain.own.gold, bobGold - 20);
    server->stop();

    // The servers are stopped by now, and the database is opened directly to read the suggestion
    // stored by the first server.
    Store store;
    ASSERT_TRUE(store.open((dir.path() / "data/devserver.sqlite").string()));
    EXPECT_EQ(store.suggestions(), std::vector<std::string>{"more trees please"});
}
