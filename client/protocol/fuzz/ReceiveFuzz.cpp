// libFuzzer target: any bytes as a datagram from the server, through the
// filter, the dispatch and handlers that read every text field the way the
// client's handlers do.
#include <protocol/Receive.h>
#include <protocol/WorldState.h>
#include <wire/CoordText.h>
#include <wire/Gbk.h>

#include <cstddef>
#include <cstdint>

using namespace corvanth;
using namespace corvanth::wire;

namespace {

WorldState &world()
{
    // One world shared by all inputs, so the id table and the chat history carry state from one
    // input to the next.
    static WorldState w;
    return w;
}

template <std::size_t N>
std::size_t touch(const PString<N> &s)
{
    const std::string utf8 = gbkToUtf8(s.view());
    // Measures both the full conversion and a cut at half the field's size.
    return utf8.size() + gbkCut(s.view(), N / 2).size();
}

const DatagramHandlers &handlers()
{
    // The handlers add their results here so that each read has a use.
    static std::size_t sink = 0;
    static const DatagramHandlers h{
        [](const EntityRecord &r) {
            sink += touch(r.name) + touch(r.note) + touch(r.leader);
            if (auto c = parseCoordText(r.note.view()))
                sink += static_cast<std::size_t>(c->x);
        },
        [](ActionMessage &m) {
            sink += touch(m.account) + touch(m.digest) + touch(m.command) + touch(m.text);
            if (auto c = parseCoordText(m.text.view()))
                sink += static_cast<std::size_t>(c->y);
        },
        [](const BagMessage &b) { sink += touch(b.account) + static_cast<std::size_t>(b.items[99]); },
        [](const ChatMessage &c) {
            sink += touch(c.channel) + touch(c.sender) + touch(c.target) + touch(c.body);
            // Chat lines also pass through addChatLine, which exercises the history shift.
            world().addChatLine(c);
        },
    };
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    receiveDatagram(world(), std::span(data, size), handlers());
    // Inputs whose length is a multiple of 7 also age the id table, so the fuzzer reaches the
    // states that aging produces.
    if (size % 7 == 0)
        world().messageIdTable.age();
    return 0;
}
