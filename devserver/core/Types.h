#pragma once

#include <compare>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvanth::devserver {

// Where a datagram came from or goes to.
struct Endpoint {
    std::string address;
    std::uint16_t port = 0;
    auto operator<=>(const Endpoint &) const = default;
};

// One datagram to send, before its message id and copies are added.
struct Outgoing {
    Endpoint to;
    std::vector<std::uint8_t> bytes;
};

// Milliseconds on a monotonic clock; tests drive a manual one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
};

class ManualClock : public Clock {
public:
    std::int64_t nowMs() const override { return m_now; }
    void advance(std::int64_t ms) { m_now += ms; }
    void set(std::int64_t ms) { m_now = ms; }

private:
    std::int64_t m_now = 1'000'000;
};

// Uniform random integers; seeded, so tests can replay a world.
class Random {
public:
    explicit Random(std::uint32_t seed = std::random_device{}()) : m_engine(seed) {}
    // A uniform integer in lo..hi, both included.
    int between(int lo, int hi)
    {
        if (hi <= lo)
            return lo;
        return std::uniform_int_distribution<int>(lo, hi)(m_engine);
    }
    // True with the chance `percent` in 100.
    bool chance(int percent) { return between(0, 99) < percent; }

private:
    std::mt19937 m_engine;
};

}  // namespace corvanth::devserver
