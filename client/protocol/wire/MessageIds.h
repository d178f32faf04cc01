#pragma once

#include <array>
#include <cstdint>

namespace corvanth::wire {

// The recently received message ids.  Every datagram is sent several times
// in a row with one id; the receiver keeps each new id for 15 to 20 seconds
// (three to four ageing ticks) and drops the copies that carry it.
class MessageIdTable {
public:
    static constexpr int slotCount = 100;
    static constexpr std::int32_t freshLifetime = 3;

    struct Slot {
        std::int32_t id = 0;        // 0 = free
        std::int32_t lifetime = 0;  // remaining ageing ticks
    };

    // Records a new id and returns true; returns false for an id already
    // held.  A free slot holds id 0, so id 0 counts as seen while any slot is
    // free.  The id goes into the highest-numbered free slot, or into slot 1
    // when every slot is taken.
    bool accept(std::int32_t id);

    // One ageing tick: a slot with lifetime left loses one, a slot without is
    // freed.
    void age();

    const Slot &slot(int number) const { return m_slots.at(static_cast<std::size_t>(number - 1)); }

private:
    std::array<Slot, slotCount> m_slots{};
};

// How many copies of each outgoing datagram to send, 1..9: one fewer for each
// new datagram received, one more for each second of the session report.
class SendCopies {
public:
    static constexpr int minimum = 1;
    static constexpr int maximum = 9;

    int value() const { return m_value; }
    void lower()
    {
        if (m_value > minimum)
            --m_value;
    }
    void raise()
    {
        if (m_value < maximum)
            ++m_value;
    }

private:
    int m_value = maximum;
};

// A message id: a random number 0..99998 times ten plus the copy count, so
// the id's last digit tells the receiver how many copies were sent.
// `random99999` must lie in 0..99998.
constexpr std::int32_t makeMessageId(int random99999, int copies)
{
    return random99999 * 10 + copies;
}

}  // namespace corvanth::wire
