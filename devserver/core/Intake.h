#pragma once

#include "Types.h"

#include <wire/MessageIds.h>

#include <cstdint>
#include <map>
#include <span>

namespace corvanth::devserver {

// A token bucket: `rate` tokens a second up to `burst`.
class TokenBucket {
public:
    TokenBucket(double rate, double burst, std::int64_t now) : m_rate(rate), m_burst(burst), m_tokens(burst), m_last(now) {}
    bool take(std::int64_t now, double cost = 1.0);

private:
    double m_rate;
    double m_burst;
    double m_tokens;
    std::int64_t m_last;
};

// The first gate of every datagram: only the three request lengths pass, a
// sender that sends faster than its allowance is cut off until its bucket
// refills, and the extra copies of a datagram are dropped by message id, per
// sender, as the client does.
class Intake {
public:
    struct Limits {
        double rate = 80;    // datagrams a second per sender, copies included
        double burst = 200;
        std::size_t maxSenders = 4096;
    };

    enum class Verdict { Accept, Malformed, Limited, Duplicate };

    explicit Intake(const Clock &clock) : Intake(clock, Limits{}) {}
    Intake(const Clock &clock, Limits limits) : m_clock(clock), m_limits(limits) {}

    Verdict admit(const Endpoint &from, std::span<const std::uint8_t> datagram);

    // One ageing step of every sender's id table, every 5 seconds; senders
    // quiet for a minute are forgotten.
    void age();

    std::size_t senderCount() const { return m_senders.size(); }

private:
    struct Sender {
        TokenBucket bucket;
        wire::MessageIdTable ids;
        std::int64_t lastSeen = 0;
    };

    void evictOldest();

    const Clock &m_clock;
    Limits m_limits;
    std::map<Endpoint, Sender> m_senders;
};

// Every outgoing datagram goes out as several copies carrying one fresh
// message id, whose last digit is the copy count.
class Outbox {
public:
    explicit Outbox(Random &random, int copies = 2) : m_random(random), m_copies(copies) {}

    // The copies to send for one datagram, each with the same new id.
    std::vector<std::vector<std::uint8_t>> copiesOf(std::vector<std::uint8_t> bytes);
    int copies() const { return m_copies; }

private:
    Random &m_random;
    int m_copies;
};

}  // namespace corvanth::devserver
