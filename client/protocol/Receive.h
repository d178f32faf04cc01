#pragma once

#include <wire/Records.h>

#include <cstdint>
#include <functional>
#include <span>

namespace corvanth {

struct WorldState;

// What the client does with each kind of datagram once it has passed the
// duplicate filter.  An 84-byte datagram has already been read into the
// shared `WorldState::actionMessage`, which its handler reads.
struct DatagramHandlers {
    std::function<void(const wire::EntityRecord &)> entityRecord;
    std::function<void(wire::ActionMessage &)> actionMessage;
    std::function<void(const wire::BagMessage &)> bagMessage;
    std::function<void(const wire::ChatMessage &)> chatMessage;
};

enum class ReceiveResult {
    OtherLength,    // not one of the four lengths: only the silence counter is reset
    Duplicate,      // a copy of a message already handled
    Handled,        // new, and its handler ran to the end
    HandlerFailed,  // new, but its handler threw; the rest of the datagram is dropped
};

// One datagram from the game server (the sender is checked before this):
// resets the silence counter, selects the record by length, drops a
// duplicate by its message id, records a new id, lowers the copy count and
// runs the handler for that length.  Never reads past the datagram.
ReceiveResult receiveDatagram(WorldState &world, std::span<const std::uint8_t> datagram,
                              const DatagramHandlers &handlers);

}  // namespace corvanth
