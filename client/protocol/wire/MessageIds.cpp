/*
 * accept scans every slot, rejects an id already held, and remembers the last free slot it saw;
 * with no free slot it overwrites index 0. age clears slots whose lifetime had already reached
 * zero.
 */
#include "MessageIds.h"

namespace corvanth::wire {

bool MessageIdTable::accept(std::int32_t id)
{
    std::size_t freeSlot = 0;
    bool found = false;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].id == id)
            return false;
        // Later free slots replace earlier ones, so the highest index wins.
        if (m_slots[i].id == 0) {
            freeSlot = i;
            found = true;
        }
    }
    Slot &slot = m_slots[found ? freeSlot : 0];
    slot.id = id;
    slot.lifetime = freshLifetime;
    return true;
}

void MessageIdTable::age()
{
    for (Slot &slot : m_slots) {
        if (slot.lifetime > 0)
            --slot.lifetime;
        else
            slot.id = 0;
    }
}

}  // namespace corvanth::wire
