/*
 * Tests trading, picking up, chat channels and teams through a Game harness. A Player joins with a
 * port, and its login command places it at coordinates. Game::send returns the packets that the
 * command produced, and sentTo and noticesTo filter them by receiving peer and record type. edit
 * changes an account directly to set up gold or camp. account reads the live state and store the
 * saved rows. Alice at (6000,6000) and bob at (6100,6000) count as nearby; carol at (-9000,9000)
 * is far away.
 */
#include "CoreSupport.h"

#include <catalog/ItemCatalog.h>

#include <algorithm>

using namespace corvanth::devserver;
using namespace corvanth::devserver::test;
using namespace corvanth::catalog;

namespace {

// Two players standing side by side in the wild.
struct Pair {
    // Game must be declared first: members are initialised in declaration order, and alice and bob
    // are initialised by calling game.join.
    Game game;
    Player alice = game.join("alice", 9001);
    Player bob = game.join("bob", 9002);
    Pair()
    {
        game.send(alice, alice.login("刷新", 6000, 6000));
        game.send(bob, bob.login("刷新", 6100, 6000));
    }
};


}  // namespace

TEST(Trade, GoodsForSaleAreBoughtByAnotherPlayer)
{
    Pair s;
    // Putting bag item 3 on sale for "120" shows bob a ground record; the one of kind -21211 is
    // the goods.
    auto out = s.game.send(s.alice, s.alice.action("交易", 3, "120"));
    std::optional<wire::EntityRecord> goods;
    for (const auto &r : sentTo<wire::EntityRecord>(out, s.bob.peer))
        if (r.kind == -21211)
            goods = r;
    ASSERT_TRUE(goods);
    // The record carries "9" as leader text, the price as gold, the seller's name as note and 100
    // as life. The sold item leaves alice's bag, which the test checks at slot 2.
    EXPECT_EQ(goods->leader.view(), "9");
    EXPECT_EQ(goods->gold, 120);
    EXPECT_EQ(goods->note.view(), "alice");
    EXPECT_EQ(goods->life, 100);
    EXPECT_EQ(s.game.account(s.alice).bag[2], 0);

    // Goods for sale are not picked up, and not bought without the gold.
    EXPECT_TRUE(s.game.send(s.bob, s.bob.action("捡起", goods->kind, goods->name.view())).empty());
    // Bob's starting gold is below the 120 price, so he only gets the shortage notice.
    out = s.game.send(s.bob, s.bob.action("成交", goods->kind, goods->name.view()));
    EXPECT_EQ(noticesTo(out, s.bob.peer), std::vector<std::string>{"您的金币不足！"});

    s.game.edit(s.bob, [](Account &a) { a.gold = 200; });
    // With 200 gold the purchase succeeds, and seller and buyer both receive the same pickup
    // message from bob for the goods.
    out = s.game.send(s.bob, s.bob.action("成交", goods->kind, goods->name.view()));
    wire::ActionMessage gone{};
    gone.account = "bob";
    gone.command = gbk("捡起");
    gone.number = -21211;
    gone.text = goods->name.view();
    for (const Endpoint &peer : {s.alice.peer, s.bob.peer}) {
        const auto replies = sentTo<wire::ActionMessage>(out, peer);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(bytesOf(replies[0]), bytesOf(gone));
    }
    // 200 - 120 = 80 for bob; alice's starting 1 + 120 = 121.
    EXPECT_EQ(s.game.account(s.bob).gold, 80);
    EXPECT_EQ(s.game.account(s.alice).gold, 121);
    EXPECT_EQ(s.game.account(s.bob).bag[3], MakeItemCode(Weapons, 1, 100));
    // The goods leave the world once bought.
    EXPECT_TRUE(s.game.server().world().items().empty());
    // Both wrote together: the store agrees.
    EXPECT_EQ(s.game.store().findAccount("alice")->gold, 121);
    EXPECT_EQ(s.game.store().findAccount("bob")->gold, 80);
}

// Only a whole number from 1 to 999999999 is accepted as a price. Each rejected price produces no
// packets and leaves the item in the bag.
TEST(Trade, RefusesBadPricesAndForeignItems)
{
    Pair s;
    for (const char *price : {"0", "-5", "1000000000", "abc", ""})
        EXPECT_TRUE(s.game.send(s.alice, s.alice.action("交易", 3, price)).empty()) << price;
    EXPECT_NE(s.game.account(s.alice).bag[2], 0);
    EXPECT_FALSE(s.game.send(s.alice, s.alice.action("交易", 3, "999999999")).empty());

    // Someone else's dropped stack of another camp stays where it lies.
    s.game.edit(s.bob, [&](Account &a) { a.camp = s.game.account(s.alice).camp % 32 + 1; });
    // Dropping bag item 2 shows bob a record of kind -21111.
    auto out = s.game.send(s.alice, s.alice.action("丢弃", 2));
    std::optional<wire::EntityRecord> clothes;
    for (const auto &r : sentTo<wire::EntityRecord>(out, s.bob.peer))
        if (r.kind == -21111)
            clothes = r;
    ASSERT_TRUE(clothes);
    // Bob, of another camp, cannot pick it up, and alice fails when she names the wrong kind. The
    // same name with the right kind works for alice.
    EXPECT_TRUE(s.game.send(s.bob, s.bob.action("捡起", clothes->kind, clothes->name.view())).empty());
    EXPECT_TRUE(s.game.send(s.alice, s.alice.action("捡起", -21411, clothes->name.view())).empty()) << "wrong kind";
    EXPECT_FALSE(s.game.send(s.alice, s.alice.action("捡起", clothes->kind, clothes->name.view())).empty());
}

TEST(Chat, ChannelsReachTheirPlayers)
{
    Pair s;
    Player far = s.game.join("carol", 9003);
    s.game.send(far, far.login("刷新", -9000, 9000));
    // Carol shares alice's camp but stands far away, while bob stands near but in another camp,
    // which separates camp reach from distance.
    s.game.edit(far, [&](Account &a) { a.camp = s.game.account(s.alice).camp; });
    s.game.edit(s.bob, [&](Account &a) { a.camp = s.game.account(s.alice).camp % 32 + 1; });

    // Camp: costs a gold, reaches the own camp wherever they are.
    auto out = s.game.send(s.alice, s.alice.chat("营地消息", "camp line"));
    const auto expected = bytesOf(chatLine("营地消息", "alice", "", "camp line"));
    EXPECT_EQ(bytesOf(sentTo<wire::ChatMessage>(out, far.peer).at(0)), expected);
    EXPECT_EQ(bytesOf(sentTo<wire::ChatMessage>(out, s.alice.peer).at(0)), expected);
    EXPECT_TRUE(sentTo<wire::ChatMessage>(out, s.bob.peer).empty());
    // The camp line took alice's only gold (1 to 0), so the second one is refused.
    EXPECT_EQ(s.game.account(s.alice).gold, 0);
    out = s.game.send(s.alice, s.alice.chat("营地消息", "again"));
    EXPECT_EQ(noticesTo(out, s.alice.peer), std::vector<std::string>{"每条营地消息需要花费1个金币，您的金币不足！"});

    // Nearby: whoever stands close, of any camp.
    out = s.game.send(s.alice, s.alice.chat("周围消息", "near"));
    EXPECT_EQ(sentTo<wire::ChatMessage>(out, s.bob.peer).size(), 1u);
    EXPECT_TRUE(sentTo<wire::ChatMessage>(out, far.peer).empty());

    // Private: only the addressee; the sender shows it himself.
    out = s.game.send(s.alice, s.alice.chat("单独消息", "psst", "carol"));
    // Exactly one packet: nothing is echoed back to alice.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, far.peer);
    EXPECT_EQ(out[0].bytes, bytesOf(chatLine("单独消息", "alice", "carol", "psst")));
    out = s.game.send(s.alice, s.alice.chat("单独消息", "psst", "nobody"));
    EXPECT_EQ(noticesTo(out, s.alice.peer), std::vector<std::string>{"玩家nobody不在线。"});

    // Suggestions are stored, not sent anywhere.
    EXPECT_TRUE(s.game.send(s.alice, s.alice.chat("提交建议", "more zombies")).empty());
    EXPECT_EQ(s.game.store().suggestions(), std::vector<std::string>{"more zombies"});
}

TEST(Team, LeaderTeamChatAndSummon)
{
    Pair s;
    Player carol = s.game.join("carol", 9003);
    s.game.send(carol, carol.login("刷新", -9000, 9000));

    // Bob names alice as his leader with the "队长" action and her name as text.
    auto out = s.game.send(s.bob, s.bob.action("队长", 0, "alice"));
    EXPECT_EQ(s.game.account(s.bob).leader, "alice");
    EXPECT_EQ(sentTo<wire::EntityRecord>(out, s.bob.peer).at(0).leader.view(), "alice");
    EXPECT_EQ(noticesTo(out, s.alice.peer), std::vector<std::string>{"bob加入了您的团队。"});
    s.game.send(carol, carol.action("队长", 0, "alice"));
    // Naming an unknown player gives carol one notice and leaves her leader unchanged.
    EXPECT_TRUE(noticesTo(s.game.send(carol, carol.action("队长", 0, "ghost")), carol.peer).size() == 1);
    EXPECT_EQ(s.game.account(carol).leader, "alice");

    // Team chat reaches the leader and every member, not outsiders.
    Player dave = s.game.join("dave", 9004);
    // Dave stands near alice but never joins, so team chat must skip him even though he is close.
    s.game.send(dave, dave.login("刷新", 6000, 6050));
    out = s.game.send(s.bob, s.bob.chat("团队消息", "team line", "alice"));
    const auto expected = bytesOf(chatLine("团队消息", "bob", "alice", "team line"));
    for (const Endpoint &peer : {s.alice.peer, s.bob.peer, carol.peer})
        EXPECT_EQ(bytesOf(sentTo<wire::ChatMessage>(out, peer).at(0)), expected);
    EXPECT_TRUE(sentTo<wire::ChatMessage>(out, dave.peer).empty());
    // A non-member cannot send into alice's team.
    EXPECT_TRUE(sentTo<wire::ChatMessage>(s.game.send(dave, dave.chat("团队消息", "x", "alice")), s.alice.peer).empty());

    // The summon: two gold, the leader's CoordText to each member.
    out = s.game.send(s.alice, s.alice.action("召唤"));
    // Alice has no gold at this point, so the summon costs nothing and only the notice comes back.
    EXPECT_EQ(noticesTo(out, s.alice.peer), std::vector<std::string>{"召唤队员需要2个金币！"});
    s.game.edit(s.alice, [](Account &a) { a.gold = 10; });
    out = s.game.send(s.alice, s.alice.action("召唤"));
    wire::ChatMessage call{};
    call.channel = gbk("系统消息");
    call.sender = gbk("接受召唤");
    // The target is the leader's position, and members get it wherever they stand. Carol, far
    // away, receives it as well.
    call.target = wire::coordText(6000, 6000);
    call.body = wire::utf8ToGbk("队长alice召唤您前往集合！");
    for (const Endpoint &peer : {s.bob.peer, carol.peer}) {
        const auto lines = sentTo<wire::ChatMessage>(out, peer);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(bytesOf(lines[0]), bytesOf(call));
    }
    EXPECT_TRUE(sentTo<wire::ChatMessage>(out, dave.peer).empty());
    // 10 - 2 = 8.
    EXPECT_EQ(s.game.account(s.alice).gold, 8);

    // Naming oneself leaves the team.
    s.game.send(s.bob, s.bob.action("队长", 0, "bob"));
    EXPECT_EQ(s.game.account(s.bob).leader, "");
}
