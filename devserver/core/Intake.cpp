/*
 * Filters incoming datagrams per sender endpoint and stamps outgoing ones. admit checks the length
 * first, then the sender's token bucket, then its message-id table, so a rate-limited datagram
 * never reaches the id table. age drops senders that have been idle for over a minute and ages the
 * id tables of the rest. Outbox gives every copy of a datagram the same fresh id.
 */
#include "Intake.h"

#include <wire/Records.h>

#include <algorithm>
#include <cstring>

namespace corvanth::devserver {

bool TokenBucket::take(std::int64_t now, double cost)
{
    // The refill grows with the milliseconds elapsed: at rate 80, a gap of 500 ms adds 40 tokens,
    // capped at burst. A clock that has not advanced adds nothing and leaves m_last unchanged.
    if (now > m_last) {
        m_tokens = std::min(m_burst, m_tokens + static_cast<double>(now - m_last) * m_rate / 1000.0);
        m_last = now;
    }
    if (m_tokens < cost)
        return false;
    m_tokens -= cost;
    return true;
}

Intake::Verdict Intake::admit(const Endpoint &from, std::span<const std::uint8_t> datagram)
{
    const std::size_t n = datagram.size();
    if (n != sizeof(wire::ActionMessage) && n != sizeof(wire::LoginMessage) && n != sizeof(wire::ChatMessage))
        return Verdict::Malformed;
    const std::int64_t now = m_clock.nowMs();
    auto it = m_senders.find(from);
    if (it == m_senders.end()) {
        // A new sender arriving at the cap evicts the least recently seen one, so the map never
        // grows past maxSenders.
        if (m_senders.size() >= m_limits.maxSenders)
            evictOldest();
        it = m_senders.emplace(from, Sender{TokenBucket(m_limits.rate, m_limits.burst, now), {}, now}).first;
    }
    Sender &sender = it->second;
    // lastSeen is refreshed even when the datagram is then refused, so a flooding sender is never
    // aged out while it keeps sending.
    sender.lastSeen = now;
    if (!sender.bucket.take(now))
        return Verdict::Limited;
    if (!sender.ids.accept(wire::messageIdOf(datagram)))
        return Verdict::Duplicate;
    return Verdict::Accept;
}

void Intake::age()
{
    const std::int64_t now = m_clock.nowMs();
    for (auto it = m_senders.begin(); it != m_senders.end();) {
        if (now - it->second.lastSeen > 60'000) {
            it = m_senders.erase(it);
        } else {
            it->second.ids.age();
            ++it;
        }
    }
}

void Intake::evictOldest()
{
    auto oldest = std::min_element(m_senders.begin(), m_senders.end(),
                                   [](const auto &a, const auto &b) { return a.second.lastSeen < b.second.lastSeen; });
    if (oldest != m_senders.end())
        m_senders.erase(oldest);
}

std::vector<std::vector<std::uint8_t>> Outbox::copiesOf(std::vector<std::uint8_t> bytes)
{
    if (bytes.size() >= 4) {
        // The id overwrites the first four bytes in native byte order. Datagrams shorter than four
        // bytes go out unchanged.
        const std::int32_t id = wire::makeMessageId(m_random.between(0, 99998), m_copies);
        std::memcpy(bytes.data(), &id, sizeof id);
    }
    return std::vector<std::vector<std::uint8_t>>(static_cast<std::size_t>(m_copies), bytes);
}

}  // namespace corvanth::devserver
