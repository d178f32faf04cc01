/*
 * Unit tests of Intake and Outbox with a ManualClock, so time passes only when the test advances
 * it. Intake::admit classifies each datagram by size, by message id per sender and by sender rate,
 * and age() makes remembered ids expire. Outbox::copiesOf turns one encoded message into identical
 * copies that share one id.
 */
#include "core/Intake.h"

#include <wire/Records.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace corvanth::devserver;

namespace {

// Builds a zeroed datagram and copies id into its first four bytes in host order. Sizes under 4
// receive only as many bytes as fit.
std::vector<std::uint8_t> datagram(std::size_t size, std::int32_t id)
{
    std::vector<std::uint8_t> d(size, 0);
    std::memcpy(d.data(), &id, std::min<std::size_t>(size, 4));
    return d;
}

}  // namespace

TEST(Intake, OnlyRequestLengthsPass)
{
    ManualClock clock;
    Intake intake(clock);
    const Endpoint a{"127.0.0.1", 1};
    // Only 84, 96 and 184 bytes pass. Neighbouring sizes such as 83 and 85 are malformed.
    for (const std::size_t n : {0, 3, 83, 85, 140, 424, 2000})
        EXPECT_EQ(intake.admit(a, datagram(n, 11)), Intake::Verdict::Malformed) << n;
    EXPECT_EQ(intake.admit(a, datagram(84, 11)), Intake::Verdict::Accept);
    EXPECT_EQ(intake.admit(a, datagram(96, 21)), Intake::Verdict::Accept);
    EXPECT_EQ(intake.admit(a, datagram(184, 31)), Intake::Verdict::Accept);
}

TEST(Intake, CopiesAreDroppedPerSenderUntilTheIdAgesOut)
{
    ManualClock clock;
    Intake intake(clock);
    const Endpoint a{"127.0.0.1", 1}, b{"127.0.0.1", 2};
    EXPECT_EQ(intake.admit(a, datagram(84, 12342)), Intake::Verdict::Accept);
    EXPECT_EQ(intake.admit(a, datagram(84, 12342)), Intake::Verdict::Duplicate);
    EXPECT_EQ(intake.admit(b, datagram(84, 12342)), Intake::Verdict::Accept) << "another sender's id";
    // A remembered id survives three calls to age and is forgotten at the fourth.
    for (int i = 0; i < 3; ++i)
        intake.age();
    EXPECT_EQ(intake.admit(a, datagram(84, 12342)), Intake::Verdict::Duplicate);
    intake.age();
    EXPECT_EQ(intake.admit(a, datagram(84, 12342)), Intake::Verdict::Accept);
}

TEST(Intake, AFloodingSenderIsSlowedOthersAreNot)
{
    ManualClock clock;
    // With these limits, the first 1000 requests yield 20 accepts and, one second later, the next
    // 1000 yield 10. Another sender is still accepted meanwhile.
    Intake intake(clock, {10, 20, 100});
    const Endpoint flood{"127.0.0.1", 1}, other{"127.0.0.1", 2};
    int accepted = 0;
    for (int i = 0; i < 1000; ++i)
        accepted += intake.admit(flood, datagram(84, 100 + i)) == Intake::Verdict::Accept;
    EXPECT_EQ(accepted, 20);
    EXPECT_EQ(intake.admit(other, datagram(84, 5)), Intake::Verdict::Accept);
    clock.advance(1000);
    accepted = 0;
    for (int i = 0; i < 1000; ++i)
        accepted += intake.admit(flood, datagram(84, 5000 + i)) == Intake::Verdict::Accept;
    EXPECT_EQ(accepted, 10);
}

TEST(Intake, RemembersABoundedNumberOfSenders)
{
    ManualClock clock;
    // With 50 as the third limit, 500 distinct ports leave at most 50 senders remembered.
    Intake intake(clock, {80, 200, 50});
    for (int port = 0; port < 500; ++port)
        intake.admit({"127.0.0.1", static_cast<std::uint16_t>(port)}, datagram(84, 11));
    EXPECT_LE(intake.senderCount(), 50u);
}

TEST(Outbox, CopiesCarryOneIdEndingInTheCopyCount)
{
    Random random(3);
    Outbox outbox(random, 2);
    const auto copies = outbox.copiesOf(std::vector<std::uint8_t>(84, 0));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0], copies[1]);
    const std::int32_t id = corvanth::wire::messageIdOf(copies[0]);
    // The id's last decimal digit is the copy count 2, and the id lies in 0..99998*10+2.
    EXPECT_EQ(id % 10, 2);
    EXPECT_GE(id, 0);
    EXPECT_LE(id, 99998 * 10 + 2);
}
