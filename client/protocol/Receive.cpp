/*
 * Turns one datagram from the server into a call to the handler for its length. receiveDatagram
 * resets the silence counter, picks the record type by datagram size and decodes it, then dispatch
 * passes it to acceptAndRun. acceptAndRun checks the message id against the id table before
 * anything else runs. A duplicate stops there; a new message lowers the copy count once and runs
 * the handler, and any exception the handler throws becomes HandlerFailed.
 */
#include "Receive.h"

#include "WorldState.h"

namespace corvanth {

namespace {

template <typename Run>
ReceiveResult acceptAndRun(WorldState &world, std::int32_t messageId, const Run &run)
{
    if (!world.messageIdTable.accept(messageId))
        return ReceiveResult::Duplicate;
    // Lowered only for a message that passes the filter, so nine copies of one message lower it
    // once (9 to 8 in the tests).
    world.sendCopies.lower();
    // Catches every exception, not only std::exception, so one bad datagram cannot end the
    // caller's read loop; the id was already accepted, so later copies of it are still dropped.
    try {
        run();
    } catch (...) {
        return ReceiveResult::HandlerFailed;
    }
    return ReceiveResult::Handled;
}

template <typename Record, typename Handler>
ReceiveResult dispatch(WorldState &world, Record &record, const Handler &handler)
{
    return acceptAndRun(world, record.messageId, [&] {
        // An empty std::function is skipped, so a kind with no handler still comes back as
        // Handled.
        if (handler)
            handler(record);
    });
}

}  // namespace

ReceiveResult receiveDatagram(WorldState &world, std::span<const std::uint8_t> datagram,
                              const DatagramHandlers &handlers)
{
    world.silenceTicks = 0;
    // The length alone picks the record type, so the four record sizes must differ (duplicate case
    // labels would not compile); any other length goes to OtherLength.
    switch (datagram.size()) {
    case sizeof(wire::EntityRecord): {
        // The length has just matched, so decode is given exactly one record's bytes.
        auto record = *wire::decode<wire::EntityRecord>(datagram);
        return dispatch(world, record, handlers.entityRecord);
    }
    case sizeof(wire::ActionMessage):
        // Read into the shared record before the duplicate test, so even a
        // dropped copy replaces what a sender had prepared there.
        world.actionMessage = *wire::decode<wire::ActionMessage>(datagram);
        return dispatch(world, world.actionMessage, handlers.actionMessage);
    case sizeof(wire::BagMessage): {
        auto record = *wire::decode<wire::BagMessage>(datagram);
        return dispatch(world, record, handlers.bagMessage);
    }
    case sizeof(wire::ChatMessage): {
        auto record = *wire::decode<wire::ChatMessage>(datagram);
        return dispatch(world, record, handlers.chatMessage);
    }
    default:
        return ReceiveResult::OtherLength;
    }
}

}  // namespace corvanth
