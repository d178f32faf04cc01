/*
 * Tests Store on an in-memory database. Account names must be unique. A commit of account updates,
 * new ground items and removals by name is applied whole or not at all. Names and bag values come
 * back as the exact bytes stored.
 */
#include "CoreSupport.h"

using namespace corvanth::devserver;
using namespace corvanth::devserver::test;

TEST(Store, ACommitIsAllOrNothing)
{
    Store store;
    ASSERT_TRUE(store.open(":memory:"));
    Account a;
    a.name = "alice";
    a.credential = "x";
    ASSERT_TRUE(store.createAccount(a));
    Account b = a;
    b.name = "bob";
    ASSERT_TRUE(store.createAccount(b));
    Account taken = b;
    // A copy of bob keeps bob's name, so a second insert is refused.
    EXPECT_FALSE(store.createAccount(taken)) << "a name is unique";

    a.gold = 500;
    Account ghost = b;
    ghost.id = 999;  // no such row: the whole commit fails
    GroundItem g;
    g.name = "g1";
    // Alice's update is listed first, yet it must not be kept once ghost's update fails.
    EXPECT_FALSE(store.commit({&a, &ghost}, {g}));
    // Alice's gold stays at its starting value of 1, and g1 was never written.
    EXPECT_EQ(store.findAccount("alice")->gold, 1);
    EXPECT_TRUE(store.loadGroundItems().empty());

    EXPECT_TRUE(store.commit({&a}, {g}));
    EXPECT_EQ(store.findAccount("alice")->gold, 500);
    EXPECT_EQ(store.loadGroundItems().size(), 1u);
    // The third list removes ground items by name, with no account changes.
    EXPECT_TRUE(store.commit({}, {}, {"g1"}));
    EXPECT_TRUE(store.loadGroundItems().empty());
}

TEST(Store, NamesAreStoredAsBytes)
{
    Store store;
    ASSERT_TRUE(store.open(":memory:"));
    Account a;
    a.name = std::string("\xD0\xA1\xC3\xF7", 4);  // GBK
    a.credential = "x";
    // A negative value in a high bag slot must survive the round trip unchanged.
    a.bag[99] = -214110010;
    ASSERT_TRUE(store.createAccount(a));
    const auto back = store.findAccount(a.name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, a.name);
    EXPECT_EQ(back->bag[99], -214110010);
    // A name that looks like SQL is only looked up as a name. The following lookup shows the
    // accounts table still works.
    EXPECT_FALSE(store.findAccount("'; DROP TABLE accounts; --"));
    EXPECT_TRUE(store.findAccount(a.name));
}
