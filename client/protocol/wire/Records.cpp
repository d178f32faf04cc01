/*
 * Reads the first four bytes as a native-endian id; memcpy avoids an unaligned read.
 */
#include "Records.h"

namespace corvanth::wire {

std::int32_t messageIdOf(std::span<const std::uint8_t> datagram)
{
    if (datagram.size() < sizeof(std::int32_t))
        return 0;
    std::int32_t id;
    std::memcpy(&id, datagram.data(), sizeof id);
    return id;
}

}  // namespace corvanth::wire
