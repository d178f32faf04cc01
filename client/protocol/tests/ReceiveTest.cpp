/*
 * Tests receiveDatagram on a fresh WorldState. Records are built, turned into byte vectors with
 * encode and fed in, while a Recorder counts the calls each handler gets. The tests check
 * duplicate filtering, the lowering of the copy count, dispatch by length, the shared action
 * record, exception handling, bounded reads of hostile bytes and the order of the chat history.
 */
#include <protocol/Receive.h>
#include <protocol/WorldState.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace corvanth;
using namespace corvanth::wire;

namespace {

template <typename T>
std::vector<std::uint8_t> bytesOf(const T &record)
{
    const auto a = encode(record);
    return {a.begin(), a.end()};
}

EntityRecord entity(std::int32_t id, std::string_view name)
{
    EntityRecord r;
    r.messageId = id;
    r.name = name;
    return r;
}

// Counts what reached each handler.
struct Recorder {
    int entities = 0, actions = 0, bags = 0, chats = 0;
    DatagramHandlers handlers()
    {
        return {[this](const EntityRecord &) { ++entities; }, [this](ActionMessage &) { ++actions; },
                [this](const BagMessage &) { ++bags; }, [this](const ChatMessage &) { ++chats; }};
    }
};

}  // namespace

TEST(Receive, NineCopiesHandledOnceAndLowerTheCopyCountOnce)
{
    WorldState w;
    Recorder rec;
    const auto h = rec.handlers();
    const auto d = bytesOf(entity(123459, "z1"));
    // Nine identical datagrams, as many as the default copy count of 9; only the first is new.
    for (int i = 0; i < 9; ++i) {
        w.silenceTicks = 4;
        const auto r = receiveDatagram(w, d, h);
        EXPECT_EQ(r, i == 0 ? ReceiveResult::Handled : ReceiveResult::Duplicate);
        EXPECT_EQ(w.silenceTicks, 0);
    }
    EXPECT_EQ(rec.entities, 1);
    // The default of 9 drops by one for the single new message.
    EXPECT_EQ(w.sendCopies.value(), 8);
}

TEST(Receive, EachLengthReachesItsHandler)
{
    WorldState w;
    Recorder rec;
    const auto h = rec.handlers();
    ActionMessage a;
    a.messageId = 11;
    BagMessage b;
    b.messageId = 12;
    ChatMessage c;
    c.messageId = 13;
    EXPECT_EQ(receiveDatagram(w, bytesOf(entity(10, "e")), h), ReceiveResult::Handled);
    EXPECT_EQ(receiveDatagram(w, bytesOf(a), h), ReceiveResult::Handled);
    EXPECT_EQ(receiveDatagram(w, bytesOf(b), h), ReceiveResult::Handled);
    EXPECT_EQ(receiveDatagram(w, bytesOf(c), h), ReceiveResult::Handled);
    EXPECT_EQ(rec.entities + rec.actions + rec.bags + rec.chats, 4);
    // Four new messages lower the copy count from 9 to 5.
    EXPECT_EQ(w.sendCopies.value(), 5);
}

TEST(Receive, OtherLengthsOnlyResetSilence)
{
    WorldState w;
    Recorder rec;
    const auto h = rec.handlers();
    // Neighbours of the 84, 140 and 184 byte record lengths, an empty datagram and large ones;
    // none may be taken for a record.
    for (std::size_t len : {0u, 1u, 3u, 4u, 83u, 85u, 96u, 139u, 141u, 183u, 425u, 1500u, 65507u}) {
        w.silenceTicks = 3;
        std::vector<std::uint8_t> d(len, 0x5A);
        EXPECT_EQ(receiveDatagram(w, d, h), ReceiveResult::OtherLength) << len;
        EXPECT_EQ(w.silenceTicks, 0);
    }
    EXPECT_EQ(rec.entities + rec.actions + rec.bags + rec.chats, 0);
    EXPECT_EQ(w.sendCopies.value(), 9);
    EXPECT_EQ(w.messageIdTable.slot(100).id, 0);
}

TEST(Receive, IdZeroDroppedWhileASlotIsFree)
{
    WorldState w;
    Recorder rec;
    // While a free slot still holds id 0, an incoming id of 0 reads as already seen.
    EXPECT_EQ(receiveDatagram(w, bytesOf(entity(0, "a")), rec.handlers()), ReceiveResult::Duplicate);
    EXPECT_EQ(rec.entities, 0);
}

TEST(Receive, DuplicateActionStillReplacesTheSharedRecord)
{
    WorldState w;
    Recorder rec;
    const auto h = rec.handlers();
    ActionMessage a;
    a.messageId = 4441;
    a.text = "first";
    ASSERT_EQ(receiveDatagram(w, bytesOf(a), h), ReceiveResult::Handled);
    // A sender prepares the shared record ...
    w.actionMessage.text = "prepared";
    w.actionMessage.number = 99;
    // ... and a late copy of the same message overwrites it although dropped.
    a.text = "copy";
    EXPECT_EQ(receiveDatagram(w, bytesOf(a), h), ReceiveResult::Duplicate);
    EXPECT_EQ(w.actionMessage.text.view(), "copy");
    // The decoded copy carries its own number, the default 0, which replaces the 99 set by hand.
    EXPECT_EQ(w.actionMessage.number, 0);
    EXPECT_EQ(rec.actions, 1);
}

TEST(Receive, AThrowingHandlerEndsOnlyThatDatagram)
{
    WorldState w;
    int after = 0;
    DatagramHandlers h;
    h.entityRecord = [](const EntityRecord &r) {
        if (r.name == "bad")
            throw std::runtime_error("broken picture");
    };
    h.chatMessage = [&](const ChatMessage &) { ++after; };
    // The throw ends only this datagram; the next one is handled normally.
    EXPECT_EQ(receiveDatagram(w, bytesOf(entity(21, "bad")), h), ReceiveResult::HandlerFailed);
    ChatMessage c;
    c.messageId = 22;
    EXPECT_EQ(receiveDatagram(w, bytesOf(c), h), ReceiveResult::Handled);
    EXPECT_EQ(after, 1);
    // The failed one was still recorded: its copies stay dropped.
    EXPECT_EQ(receiveDatagram(w, bytesOf(entity(21, "bad")), h), ReceiveResult::Duplicate);
}

TEST(Receive, HostileBytesNeverReadPastTheRecord)
{
    WorldState w;
    DatagramHandlers h;
    std::size_t total = 0;
    h.entityRecord = [&](const EntityRecord &r) { total += r.name.view().size() + r.note.view().size(); };
    h.chatMessage = [&](const ChatMessage &c) { total += c.body.view().size() + c.channel.view().size(); };
    // 140 bytes select EntityRecord and 184 select ChatMessage; with every byte 0xFF, each view
    // comes out at its field's full size: name 16, note 16, body 100, channel 8.
    std::vector<std::uint8_t> e(140, 0xFF), c(184, 0xFF);
    e[0] = 1;
    c[0] = 2;
    receiveDatagram(w, e, h);
    receiveDatagram(w, c, h);
    EXPECT_EQ(total, 16u + 16u + 100u + 8u);
}

TEST(ChatHistory, NewestFirstAndTwentyKept)
{
    WorldState w;
    for (int i = 1; i <= 25; ++i) {
        ChatMessage c;
        c.body = std::to_string(i);
        c.digest = "secret";
        w.addChatLine(c);
    }
    EXPECT_EQ(w.chatHistory[1].body.view(), "25");
    EXPECT_EQ(w.chatHistory[20].body.view(), "6");
    EXPECT_TRUE(w.chatHistory[1].digest.empty());  // only channel, sender and body are kept
}
