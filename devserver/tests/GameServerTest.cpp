/*
 * Drives the game server in process through the Game harness. Each test builds a fresh Game,
 * registers or joins Players, sends requests with game.send, and checks the returned datagrams,
 * the stored Account and the World. Time passes only through game.tick and game.clock.advance, so
 * cooldowns, bites and session timeouts need no real waiting. Replies are compared byte for byte
 * against records built here with bytesOf, so any field the server sets differently fails the
 * test. The sections cover registration, login and sessions, the world, the bag and shop, hostile
 * input, and a restart from the same database file.
 */
#include "CoreSupport.h"

#include <catalog/ItemCatalog.h>
#include <sectors/Sectors.h>

#include <algorithm>

using namespace corvanth::devserver;
using namespace corvanth::devserver::test;
using namespace corvanth::catalog;

namespace {

// The first player's address. Other players and other attempts use other ports, so the server sees
// them as distinct senders.
const Endpoint alicePeer{"127.0.0.1", 9001};
// A well-formed 32-character hex digest. The refused registrations below vary its length and
// characters to exercise the checks.
const std::string digest = "0123456789ABCDEF0123456789ABCDEF";

// Builds the bare reply to a registration: only the account and the GBK-encoded command are set,
// and every other field stays zero-initialised. The byte comparison therefore also checks that the
// server leaves those fields zero.
wire::ActionMessage reply(std::string_view command, const std::string &account)
{
    wire::ActionMessage r{};
    r.account = account;
    r.command = gbk(command);
    return r;
}

}  // namespace

// ---------------------------------------------------------------- registration

TEST(Register, AcceptsANewNameAndStoresASaltedHash)
{
    Game game;
    Player p{alicePeer, wire::utf8ToGbk("小明"), digest};
    // The extra arguments carry the kind (2) and the phone text, and both are expected unchanged
    // in the stored record.
    const auto out = game.send(p, p.action("注册", 2, "13800000000"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, alicePeer);
    EXPECT_EQ(out[0].bytes, bytesOf(reply("成功", p.name)));

    const auto stored = game.store().findAccount(p.name);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->kind, 2);
    // The server chooses the camp, so only its range 1..32 is checked, not its value.
    EXPECT_GE(stored->camp, 1);
    EXPECT_LE(stored->camp, 32);
    EXPECT_EQ(stored->phone, "13800000000");
    // The digest itself is nowhere in the record, only its salted hash.
    EXPECT_EQ(stored->credential.find(digest), std::string::npos);
    // rfind at position 0 is a prefix test: the credential must be an encoded argon2id hash.
    EXPECT_EQ(stored->credential.rfind("$argon2id$", 0), 0u);
    // verify must accept the digest and reject one that differs only in its last character, which
    // shows the hash covers the whole digest.
    EXPECT_TRUE(Game::credentials().verify(stored->credential, digest));
    EXPECT_FALSE(Game::credentials().verify(stored->credential, "0123456789ABCDEF0123456789ABCDEE"));
}

TEST(Register, SpreadsNewPlayersOverTheCamps)
{
    Game game;
    std::set<std::int32_t> camps;
    // Four registrations in a row must end in four distinct camps, so the assignment spreads
    // players rather than stacking them.
    for (int i = 0; i < 4; ++i) {
        // Each player gets its own port and a name built from the loop index: pa, pb, pc, pd.
        Player p{{"127.0.0.1", static_cast<std::uint16_t>(9100 + i)}, "p" + std::string(1, char('a' + i)), digest};
        game.send(p, p.action("注册", 1));
        camps.insert(game.store().findAccount(p.name)->camp);
    }
    EXPECT_EQ(camps.size(), 4u);
}

// One refused registration: the name bytes, the digest, the requested kind, and an optional
// override of the account field's length byte.
struct RefusedName {
    const char *label;
    std::string name;  // GBK bytes
    std::string digest;
    std::int32_t kind;
    std::uint8_t lengthByte;  // 0: the name's own length
};

class RegisterRefused : public ::testing::TestWithParam<RefusedName> {};

// Registers "taken" first so the duplicate-name case has a name to collide with, then sends the
// case under test from a second port.
TEST_P(RegisterRefused, AnswersFailure)
{
    Game game;
    Player first{alicePeer, "taken", digest};
    game.send(first, first.action("注册", 1));

    const RefusedName &c = GetParam();
    Player p{{"127.0.0.1", 9002}, c.name, c.digest};
    wire::ActionMessage m = p.action("注册", c.kind);
    // A non-zero lengthByte overwrites the encoded length of the account field, so the datagram's
    // length byte disagrees with its content.
    if (c.lengthByte)
        m.account.length = c.lengthByte;
    const auto out = game.send(p, m);
    // A length byte over 16 makes the datagram unreadable and it gets no answer. Every other
    // refusal gets exactly one failure reply naming the account as the server decoded it.
    if (c.lengthByte > 16) {
        EXPECT_TRUE(out.empty()) << "a broken datagram is dropped";
    } else {
        ASSERT_EQ(out.size(), 1u) << c.label;
        EXPECT_EQ(out[0].bytes, bytesOf(reply("失败", m.account.str()))) << c.label;
    }
    // No account may exist under the refused name. "taken" is excused because the first player
    // owns it legitimately.
    EXPECT_FALSE(game.store().findAccount(m.account.str()) && c.name != "taken") << c.label;
}

// Each case breaks one rule: a duplicate name, an empty name, numeric forms (zero, digits,
// decimal, signed, $-hex), a trailing blank, a control byte, a lone GBK lead byte, a short or
// non-hex digest, kind 3 where 1 and 2 are accepted elsewhere, and an overlong length byte.
INSTANTIATE_TEST_SUITE_P(
    Names, RegisterRefused,
    ::testing::Values(RefusedName{"taken", "taken", digest, 1, 0}, RefusedName{"empty", "", digest, 1, 0},
                      RefusedName{"zero", "0", digest, 1, 0}, RefusedName{"digits", "2013", digest, 1, 0},
                      RefusedName{"decimal", "10.5", digest, 1, 0}, RefusedName{"signed", "-7", digest, 1, 0},
                      RefusedName{"hex", "$1A", digest, 1, 0}, RefusedName{"blank end", "bob ", digest, 1, 0},
                      RefusedName{"control", std::string("bo\x01" "b"), digest, 1, 0},
                      RefusedName{"half character", std::string("ab\xC4"), digest, 1, 0},
                      RefusedName{"digest short", "carol", "0123", 1, 0},
                      RefusedName{"digest not hex", "carol", "ZZ23456789ABCDEF0123456789ABCDEF", 1, 0},
                      RefusedName{"kind", "carol", digest, 3, 0},
                      RefusedName{"length byte over 16", "0123456789abcdef", digest, 1, 200}),
    [](const auto &info) {
        // gtest test names allow only letters, digits and underscores, so the spaces in labels
        // become underscores.
        std::string s = info.param.label;
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    });

// ---------------------------------------------------------------- login

TEST(Login, WrongOrUnknownGetsTheRecordNamedZero)
{
    Game game;
    Player p = game.join("alice", 9001);
    // The failure answer is an otherwise all-zero entity record named "0". A wrong digest and an
    // unknown name both get identical bytes, so the client cannot tell the two cases apart.
    wire::EntityRecord zero{};
    zero.name = "0";
    Player wrong = p;
    wrong.digest = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
    wrong.peer.port = 9003;
    auto out = game.send(wrong, wrong.login("验证"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, bytesOf(zero));

    Player unknown{{"127.0.0.1", 9004}, "nobody", digest};
    out = game.send(unknown, unknown.login("验证"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, bytesOf(zero));
}

TEST(Login, SendsTheOwnRecordTheBagAndTheCampAround)
{
    Game game;
    Player p{alicePeer, "alice", digest};
    // The player registers directly instead of through join, so this login is the first one and
    // its whole answer can be checked.
    game.send(p, p.action("注册", 1));
    // The answer begins with the player's own record, then the bag, followed by records of nearby
    // entities and a notice, hence at least 3 datagrams.
    const auto out = game.send(p, p.login("验证", 0, 0, 0, "20131111_0"));
    ASSERT_GE(out.size(), 3u);
    const Account &a = game.account(p);
    // The player number is the account's number.
    EXPECT_EQ(out[0].bytes, bytesOf(newcomerRecord("alice", a.camp, static_cast<std::int32_t>(a.id))));
    const wire::BagMessage bag = newcomerBag("alice");
    EXPECT_EQ(out[1].bytes, bytesOf(bag));

    // The camp's shop keeper and traders stand around the player.
    int traders = 0;
    for (const auto &r : sentTo<wire::EntityRecord>(out, alicePeer))
        if (r.kind == 5 && r.camp == a.camp && r.timeToLive > 0)
            ++traders;
    // Exactly five kind-5 records of the player's own camp with a positive time to live, and
    // exactly one notice to the player.
    EXPECT_EQ(traders, 5);
    EXPECT_EQ(noticesTo(out, alicePeer).size(), 1u);
}

TEST(Login, RequestsNeedTheSessionsAddressAndDigest)
{
    Game game;
    Player p = game.join("alice", 9001);
    const std::int32_t gold = game.account(p).gold;
    // Sets gold to a known 100 so the cost of one chat can be measured.
    game.edit(p, [](Account &a) { a.gold = 100; });

    Player elsewhere = p;
    elsewhere.peer.port = 9999;
    // A request from another port or with a wrong digest is dropped without an answer and costs
    // nothing, so gold is still 100 afterwards.
    EXPECT_TRUE(game.send(elsewhere, elsewhere.chat("营地消息", "hi")).empty());
    Player badDigest = p;
    badDigest.digest = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
    EXPECT_TRUE(game.send(badDigest, badDigest.chat("营地消息", "hi")).empty());
    EXPECT_EQ(game.account(p).gold, 100);
    EXPECT_FALSE(game.send(p, p.chat("营地消息", "hi")).empty());
    // The one accepted camp chat costs one gold: 100 becomes 99.
    EXPECT_EQ(game.account(p).gold, 99);
    (void)gold;
}

TEST(Login, AnotherAddressTakesTheSessionOver)
{
    Game game;
    Player p = game.join("alice", 9001);
    Player moved = p;
    moved.peer.port = 9002;
    // A successful login from port 9002 moves the session there. After that, refresh and item use
    // from 9001 get no answer, while item use from 9002 does.
    game.send(moved, moved.login("验证"));
    EXPECT_TRUE(game.send(p, p.login("刷新", 10, 10)).empty());
    EXPECT_TRUE(game.send(p, p.action("使用", 1)).empty());
    EXPECT_FALSE(game.send(moved, moved.action("使用", 1)).empty());
}

TEST(Login, LogoutAndSilenceEndTheSession)
{
    Game game;
    Player p = game.join("alice", 9001);
    Player q = game.join("bob", 9002);
    // Logging out takes the player offline at once, and a later refresh from the same address is
    // ignored.
    game.send(p, p.login("退出", 0, 0, 0, "FPS: 60"));
    EXPECT_FALSE(game.server().online(p.name));
    EXPECT_TRUE(game.send(p, p.login("刷新", 1, 1)).empty());

    // Bob keeps reporting; after a minute of silence he is logged out too.
    game.tick(30'000);
    // At 30 s of silence Bob is still online. The next 31 s bring the total to 61 s, past one
    // minute, and he is taken offline.
    EXPECT_TRUE(game.server().online(q.name));
    game.tick(31'000);
    EXPECT_FALSE(game.server().online(q.name));
}

// ---------------------------------------------------------------- the world

TEST(World, ASwingAtATreeDropsAnAppleToPickUpAndEat)
{
    Game game;
    Player p = game.join("alice", 9001);
    const Tree &tree = game.server().world().trees().front();
    const std::int32_t applesBefore = tree.apples;
    // Standing at this offset from the first tree puts the player within reach of it. The first
    // refresh only sets the position, and the second, with the extra 2 and "0", is the swing.
    const std::int32_t x = tree.x + 60, y = tree.y + 100;

    game.send(p, p.login("刷新", x, y));
    const auto out = game.send(p, p.login("刷新", x, y, 2, "0"));
    // The tree loses one apple. The dropped record carries life 1, the dropper's name in note, an
    // empty leader and a positive time to live, and stamina ends at 99.
    EXPECT_EQ(game.server().world().trees().front().apples, applesBefore - 1);
    std::optional<wire::EntityRecord> apple;
    for (const auto &r : sentTo<wire::EntityRecord>(out, p.peer))
        if (r.kind == -21411)
            apple = r;
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->life, 1);
    EXPECT_EQ(apple->note.view(), "alice");
    EXPECT_EQ(apple->leader.view(), "");
    EXPECT_GT(apple->timeToLive, 0);
    EXPECT_EQ(game.account(p).stamina, 99);

    // Picking it up: the reply removes it everywhere, the bag gets it.
    const auto picked = game.send(p, p.action("捡起", -21411, apple->name.view()));
    wire::ActionMessage gone{};
    gone.account = "alice";
    gone.command = gbk("捡起");
    gone.number = -21411;
    gone.text = apple->name.view();
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked[0].bytes, bytesOf(gone));
    const auto bags = sentTo<wire::BagMessage>(picked, p.peer);
    ASSERT_EQ(bags.size(), 1u);
    EXPECT_EQ(bags[0].items[3], MakeItemCode(Food, 1, 1));
    EXPECT_TRUE(game.send(p, p.action("捡起", -21411, apple->name.view())).empty()) << "gone already";

    // Eating it: life 1 + 20.
    const auto eaten = game.send(p, p.action("使用", 4));
    EXPECT_EQ(game.account(p).life, 21);
    EXPECT_EQ(game.account(p).bag[3], 0);
    // Among the datagrams there must be exactly one record of kind -22411 whose note names the
    // eater.
    const auto remains = std::count_if(eaten.begin(), eaten.end(), [](const Outgoing &o) {
        auto r = wire::decode<wire::EntityRecord>(o.bytes);
        return r && r->kind == -22411 && r->note.view() == "alice";
    });
    EXPECT_EQ(remains, 1);
}

TEST(World, SwingsLowerAZombiesLifeUntilItDiesAndDropsCoins)
{
    Game game;
    Player p = game.join("alice", 9001);
    const std::int32_t x = 6000, y = 6000;
    game.send(p, p.login("刷新", x, y));
    // spawn takes kind 3 and level 2, as the hit record later shows, and at level 2 the zombie
    // starts with life 60.
    Mob *zombie = game.server().world().spawn(3, 2, x + 40, y, game.clock.nowMs());
    const std::int32_t id = zombie->id;
    ASSERT_EQ(zombie->life, 60);

    auto out = game.send(p, p.login("刷新", x, y, 2, "0"));
    // The hit mob is reported as an entity record named by its numeric id.
    const auto hit = entityNamed(out, p.peer, std::to_string(id));
    ASSERT_TRUE(hit);
    EXPECT_LT(hit->life, 60);
    EXPECT_GT(hit->life, 0);
    EXPECT_EQ(hit->kind, 3);
    EXPECT_EQ(hit->level, 2);

    // The next swing within 700 ms does not count.
    const std::int32_t after = game.server().world().mob(id)->life;
    game.send(p, p.login("刷新", x, y, 2, "0"));
    EXPECT_EQ(game.server().world().mob(id)->life, after);

    std::optional<wire::EntityRecord> coins;
    // Each round advances the clock 800 ms, past the 700 ms cooldown, and swings again. The
    // 20-round limit ends the loop if the zombie never dies, and any coin pile seen along the way
    // is kept.
    for (int i = 0; i < 20 && game.server().world().mob(id)->alive(); ++i) {
        game.clock.advance(800);
        out = game.send(p, p.login("刷新", x, y, 2, "0"));
        for (const auto &r : sentTo<wire::EntityRecord>(out, p.peer))
            if (r.kind == CoinPile)
                coins = r;
    }
    EXPECT_FALSE(game.server().world().mob(id)->alive());
    ASSERT_TRUE(coins);
    // The coin pile's life field holds its amount, at least 6, and picking it up adds exactly that
    // amount to gold. Experience ends at 1 + 20.
    EXPECT_GE(coins->life, 6);
    EXPECT_EQ(game.account(p).experience, 1 + 20);
    const std::int32_t gold = game.account(p).gold;
    game.send(p, p.action("捡起", CoinPile, coins->name.view()));
    EXPECT_EQ(game.account(p).gold, gold + coins->life);
    // The body is cleared after a while.
    game.tick(World::CorpseMs + 500);
    EXPECT_EQ(game.server().world().mob(id), nullptr);
}

TEST(World, ZombiesBiteOnlyPlayersPastTheBeginnersProtection)
{
    Game game;
    Player p = game.join("alice", 9001);
    const std::int32_t x = 6000, y = 6000;
    game.send(p, p.login("刷新", x, y));
    // A level-1 zombie stands 30 units away. Three seconds of ticks leave a level-1 player's life
    // at 100.
    game.server().world().spawn(3, 1, x + 30, y, game.clock.nowMs());
    game.edit(p, [](Account &a) { a.life = 100; });
    game.tick(3000);
    EXPECT_EQ(game.account(p).life, 100) << "a beginner is left alone";

    // At level 2 the protection no longer applies. With life 12, the next 3 s bite, and 12 s more
    // bring life to exactly 0, not below, along with the death notice.
    game.edit(p, [](Account &a) {
        a.level = 2;
        a.life = 12;
    });
    auto out = game.tick(3000);
    EXPECT_LT(game.account(p).life, 12);
    out = game.tick(12'000);
    EXPECT_EQ(game.account(p).life, 0);
    const auto notices = noticesTo(out, p.peer);
    EXPECT_NE(std::find(notices.begin(), notices.end(), "您被丧尸咬死了！重新登录后将在营地复活。"), notices.end());
    // Dead: requests do nothing; a new login revives the character at home.
    EXPECT_TRUE(sentTo<wire::BagMessage>(game.send(p, p.action("使用", 1)), p.peer).empty());
    // Logging in again from a new port restores life to 100 and puts the character at its camp's
    // position.
    Player again = p;
    again.peer.port = 9005;
    game.send(again, again.login("验证"));
    EXPECT_EQ(game.account(p).life, 100);
    EXPECT_EQ(game.account(p).x, corvanth::sectors::CampPositions(game.account(p).camp).x);
}

TEST(World, ZombiesStayOutOfTheCamps)
{
    Game game;
    // The zombie starts at x 1600, walking left, with a player at the same spot. After 100 steps
    // of 200 ms (20 s of world time) it must still be beyond SafeHalf.
    Mob *z = game.server().world().spawn(3, 1, 1600, 0, game.clock.nowMs());
    z->action = 1;
    z->direction = 3;  // walking left, into the home camp
    std::vector<std::string> expired;
    std::vector<PlayerView> players{{"x", 1600, 0, false}};
    for (int i = 0; i < 100; ++i)
        game.server().world().step(game.clock.nowMs() + 200 * i, 200, players, expired);
    EXPECT_GT(z->x, World::SafeHalf);
}

// ---------------------------------------------------------------- the bag

TEST(Bag, EquipsClothesAndWeaponsAndMendsThem)
{
    Game game;
    Player p = game.join("alice", 9001);
    // Slot 2 is bag index 1. Wearing it sets clothes to 11 with durability 100 and empties that
    // index in the bag update.
    auto out = game.send(p, p.action("使用", 2));  // women's clothes, 100
    EXPECT_EQ(game.account(p).clothes, 11);
    EXPECT_EQ(game.account(p).clothesDurability, 100);
    EXPECT_EQ(sentTo<wire::BagMessage>(out, p.peer).at(0).items[1], 0);
    game.send(p, p.action("使用", 3));  // a club, 100
    EXPECT_EQ(game.account(p).weapon, 11);

    // Men's clothes do not fit her; wood mends the club; cloth the clothes.
    game.edit(p, [](Account &a) {
        a.bag[10] = MakeItemCode(Clothes, 2, 50);
        a.bag[11] = MakeItemCode(Repair, 4, 30);
        a.bag[12] = MakeItemCode(Repair, 5, 30);
        a.bag[13] = MakeItemCode(Weapons, 6, 80);
    });
    // The men's clothes are refused, so clothes stay 11.
    game.send(p, p.action("使用", 11));
    EXPECT_EQ(game.account(p).clothes, 11);
    // Repair kind 4 with 30 raises the club's durability from 100 to 130.
    game.send(p, p.action("使用", 12));
    EXPECT_EQ(game.account(p).weaponDurability, 130);
    // Repair kind 5 is refused for the club and stays in index 12 unchanged.
    game.send(p, p.action("使用", 13));
    EXPECT_EQ(game.account(p).bag[12], MakeItemCode(Repair, 5, 30)) << "iron does not mend a club";
    // A new weapon puts the old one back into the bag.
    game.send(p, p.action("使用", 14));
    EXPECT_EQ(game.account(p).weapon, 61);
    EXPECT_EQ(game.account(p).bag[13], MakeItemCode(Weapons, 1, 130));
}

TEST(Bag, AReturnTicketSendsThePlayerHome)
{
    Game game;
    Player p = game.join("alice", 9001);
    Player q = game.join("bob", 9002);
    // Bob stands 100 units from alice. He is told her name, while alice receives her camp's
    // coordinates as text.
    game.send(p, p.login("刷新", 8000, 8000));
    game.send(q, q.login("刷新", 8100, 8000));
    const auto out = game.send(p, p.action("使用", 1));
    const auto home = corvanth::sectors::CampPositions(game.account(p).camp);
    wire::ActionMessage toSelf{};
    toSelf.account = "alice";
    toSelf.command = gbk("回城");
    toSelf.text = wire::coordText(home.x, home.y);
    wire::ActionMessage toOthers = toSelf;
    toOthers.text = "alice";
    const auto mine = sentTo<wire::ActionMessage>(out, p.peer);
    const auto theirs = sentTo<wire::ActionMessage>(out, q.peer);
    ASSERT_EQ(mine.size(), 1u);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(bytesOf(mine[0]), bytesOf(toSelf));
    EXPECT_EQ(bytesOf(theirs[0]), bytesOf(toOthers));
    EXPECT_EQ(game.account(p).x, home.x);
    // One ticket is used up: the stack of 3 in index 0 drops to 2.
    EXPECT_EQ(game.account(p).bag[0], MakeItemCode(Tools, ReturnTicketKind, 2));
}

TEST(Bag, DropPutsTheStackOnTheGround)
{
    Game game;
    Player p = game.join("alice", 9001);
    // Dropping slot 3 (bag index 2) puts a ground record carrying the stack's amount 100 in life
    // and the owner in note. Dropping the now-empty slot again gives no answer.
    const auto out = game.send(p, p.action("丢弃", 3));
    std::optional<wire::EntityRecord> club;
    for (const auto &r : sentTo<wire::EntityRecord>(out, p.peer))
        if (r.kind == -21211)
            club = r;
    ASSERT_TRUE(club);
    EXPECT_EQ(club->life, 100);
    EXPECT_EQ(club->note.view(), "alice");
    EXPECT_EQ(game.account(p).bag[2], 0);
    EXPECT_TRUE(game.send(p, p.action("丢弃", 3)).empty()) << "an empty slot drops nothing";
}

TEST(Shop, BuysAtItemPriceAndSellsAtSellPrice)
{
    Game game;
    Player p = game.join("alice", 9001);
    const std::string apples = std::to_string(MakeItemCode(Food, 1, 10));
    // The quantity 10 is sent both as the number and inside the item code. With 1 gold the
    // purchase is refused and no bag update is sent.
    auto out = game.send(p, p.action("购买", 10, apples));
    EXPECT_TRUE(sentTo<wire::BagMessage>(out, p.peer).empty()) << "one gold does not buy ten apples";
    EXPECT_EQ(game.account(p).gold, 1);

    // Selling slot 1 pays SellPrice of three return tickets, so gold becomes 1 + offer and index 0
    // is freed.
    out = game.send(p, p.action("出售", 1));  // three return tickets
    const std::int32_t offer = SellPrice(MakeItemCode(Tools, ReturnTicketKind, 3));
    EXPECT_EQ(game.account(p).gold, 1 + offer);
    EXPECT_EQ(game.account(p).bag[0], 0);
    // The purchase costs ItemPrice of the whole stack and lands in the empty index 0. A second
    // purchase merges into it, giving 20.
    out = game.send(p, p.action("购买", 10, apples));
    EXPECT_EQ(game.account(p).gold, 1 + offer - ItemPrice(MakeItemCode(Food, 1, 10)));
    EXPECT_EQ(sentTo<wire::BagMessage>(out, p.peer).at(0).items[0], MakeItemCode(Food, 1, 10));
    // Bought apples join the stack.
    game.send(p, p.action("购买", 10, apples));
    EXPECT_EQ(game.account(p).bag[0], MakeItemCode(Food, 1, 20));

    // Not listed, a mismatched quantity, or far from a shop: refused.
    game.edit(p, [](Account &a) { a.gold = 100000; });
    EXPECT_TRUE(game.send(p, p.action("购买", 1, std::to_string(MakeItemCode(Tools, 1, 1)))).empty());
    EXPECT_TRUE(sentTo<wire::BagMessage>(game.send(p, p.action("购买", 20, apples)), p.peer).empty());
    game.send(p, p.login("刷新", 8000, 8000));
    EXPECT_TRUE(sentTo<wire::BagMessage>(game.send(p, p.action("购买", 10, apples)), p.peer).empty());
    EXPECT_EQ(game.account(p).gold, 100000);
}

// ---------------------------------------------------------------- hostile input

TEST(Hostile, RandomDatagramsChangeNothingAndNeverCrash)
{
    Game game;
    Player p = game.join("alice", 9001);
    const Account before = game.account(p);
    std::mt19937 rng(1234);
    // Only these three sizes get past the size check shown in IntakeTest, so random bytes of these
    // sizes reach the record parsers.
    const std::size_t sizes[] = {84, 96, 184};
    const char *commands[] = {"使用", "丢弃", "出售", "交易", "成交", "捡起", "队长", "召唤", "购买", "刷新", "退出"};
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> d(sizes[rng() % 3]);
        for (auto &b : d)
            b = static_cast<std::uint8_t>(rng());
        // Half of them pass as a command of another account with a wrong digest.
        if (i % 2 && d.size() == 84) {
            wire::ActionMessage m = p.action(commands[rng() % 11], static_cast<std::int32_t>(rng()));
            m.digest = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
            m.text.length = static_cast<std::uint8_t>(rng());
            const auto e = wire::encode(m);
            d.assign(e.begin(), e.end());
        }
        // Senders use ports 20000..20999, never alice's 9001, so nothing arrives from her
        // session's address.
        Endpoint from{"127.0.0.1", static_cast<std::uint16_t>(20000 + rng() % 1000)};
        game.server().handle(from, d);
    }
    const Account &after = game.account(p);
    // After 20000 datagrams, alice's gold and bag are unchanged and she is still online.
    EXPECT_EQ(after.gold, before.gold);
    EXPECT_EQ(after.bag, before.bag);
    EXPECT_TRUE(game.server().online(p.name));
}

TEST(Hostile, OversizedLengthBytesAreDropped)
{
    Game game;
    Player p = game.join("alice", 9001);
    wire::ActionMessage m = p.action("使用", 1);
    // A command length byte of 5 alone, or a chat body length of 101 alone, makes the datagram
    // dropped with no reply.
    m.command.length = 5;
    EXPECT_TRUE(game.send(p, m).empty());
    wire::ChatMessage c = p.chat("周围消息", "hello");
    c.body.length = 101;
    EXPECT_TRUE(game.send(p, c).empty());
}

// ---------------------------------------------------------------- persistence

TEST(Persistence, EverythingSurvivesARestart)
{
    TempDir dir;
    const auto db = dir.path() / "game.sqlite";
    Game game(db);
    Player p = game.join("alice", 9001);
    // Selling, wearing clothes, offering slot 3 for 500 and moving change gold, bag, clothes,
    // position and the ground items. flush writes them to the file before it is reopened.
    game.send(p, p.action("出售", 1));
    game.send(p, p.action("使用", 2));
    game.send(p, p.action("交易", 3, "500"));
    game.send(p, p.login("刷新", 1234, -567));
    const Account before = game.account(p);
    game.server().flush();
    // Exactly one ground item exists: the goods offered for 500.
    ASSERT_EQ(game.server().world().items().size(), 1u);

    // Reopening the same database file; the checks that follow read what was stored.
    game.open(db);
    const Account *after = game.server().account(p.name);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->gold, before.gold);
    EXPECT_EQ(after->bag, before.bag);
    EXPECT_EQ(after->clothes, 11);
    EXPECT_EQ(after->x, 1234);
    EXPECT_EQ(after->y, -567);
    ASSERT_EQ(game.server().world().items().size(), 1u);
    const GroundItem &goods = game.server().world().items().begin()->second;
    EXPECT_TRUE(goods.forSale);
    EXPECT_EQ(goods.price, 500);
    // New item names do not collide with the restored ones.
    EXPECT_NE(game.server().world().nextItemName(), goods.name);
}
