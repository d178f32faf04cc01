/*
 * Checks the wire records against byte buffers built by hand at fixed offsets: field-by-field
 * decoding, byte-exact re-encoding, zeroed padding, and the exact-length rule.
 */
#include <wire/Records.h>

#include <gtest/gtest.h>

#include <vector>

using namespace corvanth::wire;

namespace {

// Writes low byte first, the little-endian order that Records.h asserts.
void putInt(std::vector<std::uint8_t> &b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// A length byte followed by the text; the remaining bytes keep the buffer's zeros.
void putText(std::vector<std::uint8_t> &b, std::size_t at, std::string_view s)
{
    b[at] = static_cast<std::uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        b[at + 1 + i] = static_cast<std::uint8_t>(s[i]);
}

}  // namespace

// Hand-written datagrams decode field by field and encode back to the same bytes.
TEST(Records, EntityRecordFromHandWrittenBytes)
{
    // Fields left unset stay zero, as do padding bytes 21..23, 53..55 and 109..111, so encoding
    // the decoded record must give back b exactly.
    std::vector<std::uint8_t> b(140, 0);
    putInt(b, 0, 123459);
    putText(b, 4, "alice");
    putInt(b, 24, 2);
    // A negative value checks that two's-complement bytes survive the copy.
    putInt(b, 28, -12345);
    putInt(b, 32, 678);
    putText(b, 36, "20131111_0");
    putInt(b, 56, 4);
    putInt(b, 64, 350);
    putInt(b, 72, 1000000);
    putInt(b, 84, 21);
    putText(b, 92, "bob");
    putInt(b, 112, 7);
    putInt(b, 116, 2);
    putInt(b, 128, 42);
    putInt(b, 136, 32);

    const auto r = decode<EntityRecord>(b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->messageId, 123459);
    EXPECT_EQ(r->name.view(), "alice");
    EXPECT_EQ(r->kind, 2);
    EXPECT_EQ(r->x, -12345);
    EXPECT_EQ(r->y, 678);
    EXPECT_EQ(r->note.view(), "20131111_0");
    EXPECT_EQ(r->level, 4);
    EXPECT_EQ(r->life, 350);
    EXPECT_EQ(r->gold, 1000000);
    EXPECT_EQ(r->clothes, 21);
    EXPECT_EQ(r->leader.view(), "bob");
    EXPECT_EQ(r->direction, 7);
    EXPECT_EQ(r->action, 2);
    EXPECT_EQ(r->timeToLive, 42);
    EXPECT_EQ(r->camp, 32);

    const auto back = encode(*r);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), b.begin()));
}

TEST(Records, RequestLayoutsByteByByte)
{
    ActionMessage a;
    a.messageId = 77771;
    a.account = "acc";
    a.digest = "0123456789ABCDEF0123456789ABCDEF";
    // Four GBK bytes exactly fill PString<4>.
    a.command = "\xca\xb9\xd3\xc3";  // 使用
    a.number = 17;
    a.text = "-21111";
    const auto ab = encode(a);
    EXPECT_EQ(ab[4], 3);
    // The 32-character digest fills PString<32>, so its length byte at offset 21 is 32.
    EXPECT_EQ(ab[21], 32);
    EXPECT_EQ(ab[22], '0');
    EXPECT_EQ(ab[54], 4);
    EXPECT_EQ(ab[55], 0xca);
    EXPECT_EQ(ab[60], 17);
    EXPECT_EQ(ab[64], 6);
    EXPECT_EQ(ab[65], '-');
    // Byte 59 is the padding gap before number at 60 and must be sent as zero.
    EXPECT_EQ(ab[59], 0);

    LoginMessage l;
    l.x = -1;
    l.action = 4;
    l.text = "FPS: 99";
    l.command = "\xcb\xa2\xd0\xc2";  // 刷新
    const auto lb = encode(l);
    // x = -1 encodes as four 0xff bytes at offsets 56..59.
    EXPECT_EQ(lb[56], 0xff);
    EXPECT_EQ(lb[59], 0xff);
    EXPECT_EQ(lb[68], 4);
    EXPECT_EQ(lb[72], 7);
    EXPECT_EQ(lb[89], 4);
    EXPECT_EQ(lb[90], 0xcb);

    ChatMessage c;
    c.channel = "\xd3\xaa\xb5\xd8\xcf\xfb\xcf\xa2";  // 营地消息
    c.sender = "me";
    c.target = "you";
    c.body = "hello";
    const auto cb = encode(c);
    EXPECT_EQ(cb[4], 8);
    EXPECT_EQ(cb[46], 2);
    EXPECT_EQ(cb[63], 3);
    EXPECT_EQ(cb[80], 5);
    EXPECT_EQ(cb[81], 'h');

    BagMessage bag;
    bag.account = "acc";
    bag.items[0] = -2111110;
    bag.items[99] = 5;
    const auto bb = encode(bag);
    // messageId was never set, so the first four bytes read as 0.
    EXPECT_EQ(messageIdOf(bb), 0);
    std::int32_t first, last;
    // items start at 24, so item 99 sits at 24 + 396 = 420, in the last four bytes of 424.
    std::memcpy(&first, bb.data() + 24, 4);
    std::memcpy(&last, bb.data() + 24 + 99 * 4, 4);
    EXPECT_EQ(first, -2111110);
    EXPECT_EQ(last, 5);
}

TEST(Records, PaddingIsSentAsZeros)
{
    // Every byte is 0xAB and decode copies the padding as well; encode must zero only the gaps and
    // leave field bytes such as 24 alone.
    std::vector<std::uint8_t> b(140, 0xAB);
    auto r = decode<EntityRecord>(b);
    ASSERT_TRUE(r);
    const auto out = encode(*r);
    for (std::size_t i : {21u, 22u, 23u, 53u, 55u, 109u, 111u})
        EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[24], 0xAB);
}

TEST(Records, OnlyTheExactLengthDecodes)
{
    // One byte too many (141) or too few (139) is refused; 84 bytes fits ActionMessage but not
    // BagMessage.
    std::vector<std::uint8_t> b(141, 0);
    EXPECT_FALSE(decode<EntityRecord>(b));
    b.resize(139);
    EXPECT_FALSE(decode<EntityRecord>(b));
    b.resize(84);
    EXPECT_TRUE(decode<ActionMessage>(b));
    EXPECT_FALSE(decode<BagMessage>(b));
    // Three bytes cannot hold an id, so 0 comes back.
    EXPECT_EQ(messageIdOf(std::span<const std::uint8_t>(b.data(), 3)), 0);
}
