/*
 * Tests the duplicate-id table, the bounds of the copy counter, and the layout of message ids.
 */
#include <wire/MessageIds.h>

#include <gtest/gtest.h>

using namespace corvanth::wire;

TEST(MessageIdTable, NineCopiesAcceptedOnce)
{
    MessageIdTable t;
    int accepted = 0;
    for (int i = 0; i < 9; ++i)
        accepted += t.accept(123459) ? 1 : 0;
    EXPECT_EQ(accepted, 1);
    // The highest-numbered free slot takes a new id.
    EXPECT_EQ(t.slot(100).id, 123459);
    EXPECT_EQ(t.slot(100).lifetime, 3);
}

TEST(MessageIdTable, IdZeroIsDroppedWhileAnySlotIsFree)
{
    MessageIdTable t;
    // Every slot of a fresh table holds 0, so id 0 already matches one.
    EXPECT_FALSE(t.accept(0));
    // 99 ids fill slots 100 down to 2, which leaves only slot 1 free.
    for (int i = 1; i <= 99; ++i)
        ASSERT_TRUE(t.accept(i * 10 + 1));
    EXPECT_FALSE(t.accept(0));  // slot 1 is still free
    ASSERT_TRUE(t.accept(5));
    // With no slot free and no match, id 0 overwrites slot 1, which held 5.
    EXPECT_TRUE(t.accept(0));  // full: 0 is just another id, written to slot 1
    EXPECT_EQ(t.slot(1).id, 0);
}

TEST(MessageIdTable, FullTableOverwritesSlotOneOnly)
{
    MessageIdTable t;
    // Ids 1..100 land in slots 100..1 in that order.
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(t.accept(i));
    // Filled from slot 100 downwards: slot 1 holds id 100.
    EXPECT_EQ(t.slot(1).id, 100);
    ASSERT_TRUE(t.accept(1000));
    EXPECT_EQ(t.slot(1).id, 1000);
    // Ids 1..99 still sit in slots 100..2, so all are refused.
    for (int i = 1; i <= 99; ++i)
        EXPECT_FALSE(t.accept(i)) << i;
    EXPECT_TRUE(t.accept(100));  // the overwritten one is new again
}

TEST(MessageIdTable, AgeingFreesAfterFifteenToTwentySeconds)
{
    MessageIdTable t;
    ASSERT_TRUE(t.accept(42));
    // Lifetime starts at 3 and ticks 1 to 3 take it to 0 with the id kept; a refused accept does
    // not renew it.
    for (int tick = 1; tick <= 3; ++tick) {
        t.age();
        EXPECT_FALSE(t.accept(42)) << "still blocked after tick " << tick;
    }
    t.age();  // the fourth tick frees it
    EXPECT_EQ(t.slot(100).id, 0);
    EXPECT_TRUE(t.accept(42));
}

TEST(SendCopies, StaysWithinOneToNine)
{
    SendCopies c;
    EXPECT_EQ(c.value(), 9);
    c.raise();
    EXPECT_EQ(c.value(), 9);
    for (int i = 0; i < 20; ++i)
        c.lower();
    EXPECT_EQ(c.value(), 1);
    for (int i = 0; i < 8; ++i)
        c.raise();
    EXPECT_EQ(c.value(), 9);
}

TEST(MessageId, LastDigitIsTheCopyCount)
{
    for (int copies = 1; copies <= 9; ++copies) {
        EXPECT_EQ(makeMessageId(0, copies) % 10, copies);
        EXPECT_EQ(makeMessageId(99998, copies) % 10, copies);
    }
    EXPECT_EQ(makeMessageId(99998, 9), 999989);
}
