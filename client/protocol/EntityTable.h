#pragma once

#include <wire/PString.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace corvanth {

// A fixed-capacity, 1-based table of entity sprites with a count of slots in
// use.  A slot whose sprite is named "0" is free for reuse; counts only grow
// until the world is cleared.  Appends stop at `AppendLimit` so that slots
// above it stay reserved, and a full table refuses the append instead of
// writing past its end.
//
// S must expose `entityName()` returning the sprite's name as a string view.
template <typename S, int Capacity, int AppendLimit = Capacity>
class EntityTable {
    static_assert(AppendLimit <= Capacity);

public:
    static constexpr int capacity = Capacity;
    static constexpr int appendLimit = AppendLimit;

    int count() const { return m_count; }

    S *at(int slot) const { return inRange(slot) ? m_slots[static_cast<std::size_t>(slot)] : nullptr; }
    void set(int slot, S *sprite)
    {
        if (inRange(slot))
            m_slots[static_cast<std::size_t>(slot)] = sprite;
    }

    // The slot 1..count whose sprite has this name (cut to 16 bytes), or 0.
    int findByName(std::string_view name) const
    {
        const std::string_view cut = name.substr(0, std::min<std::size_t>(name.size(), 16));
        for (int i = 1; i <= m_count; ++i) {
            const S *s = m_slots[static_cast<std::size_t>(i)];
            if (s && s->entityName() == cut)
                return i;
        }
        return 0;
    }

    // count + 1 as a new slot in use, or 0 when the table is full.
    int append()
    {
        if (m_count >= AppendLimit)
            return 0;
        return ++m_count;
    }

    // Empties slots 1..count: `release` is called for every sprite they hold,
    // the freed ones (named "0") included, since nothing else would ever
    // destroy those once the count is reset.  Slots above count (the reserved
    // ones) are left alone.
    template <typename Release>
    void clear(Release release)
    {
        for (int i = 1; i <= m_count; ++i) {
            S *&s = m_slots[static_cast<std::size_t>(i)];
            if (s)
                release(s);
            s = nullptr;
        }
        m_count = 0;
    }

private:
    static bool inRange(int slot) { return slot >= 1 && slot <= Capacity; }

    std::array<S *, Capacity + 1> m_slots{};
    int m_count = 0;
};

}  // namespace corvanth
