#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace corvanth::wire {

// A length-prefixed text of at most N bytes stored in N + 1 bytes, as every
// record on the wire carries its names and texts.  The bytes are GBK; this
// type never converts, it only guards the bounds: a length byte above N, as a
// hostile or broken datagram may carry, reads as N bytes.
template <std::size_t N>
struct PString {
    static_assert(N > 0 && N < 256);
    static constexpr std::size_t capacity = N;

    std::uint8_t length = 0;
    char bytes[N] = {};

    std::size_t size() const { return std::min<std::size_t>(length, N); }
    std::string_view view() const { return {bytes, size()}; }
    std::string str() const { return std::string(view()); }
    bool empty() const { return size() == 0; }

    // Stores raw bytes, cut to N.  Bytes past the new length are zeroed so
    // that what goes on the wire carries nothing stale.
    void assign(std::string_view raw)
    {
        const std::size_t n = std::min(raw.size(), N);
        std::memcpy(bytes, raw.data(), n);
        std::memset(bytes + n, 0, N - n);
        length = static_cast<std::uint8_t>(n);
    }

    PString &operator=(std::string_view raw)
    {
        assign(raw);
        return *this;
    }

    // Compared as texts: a raw value longer than N is first cut to N bytes,
    // as it would be when stored.
    bool operator==(std::string_view raw) const
    {
        return view() == raw.substr(0, std::min(raw.size(), N));
    }
    template <std::size_t M>
    bool operator==(const PString<M> &other) const
    {
        return view() == other.view();
    }
};

}  // namespace corvanth::wire
