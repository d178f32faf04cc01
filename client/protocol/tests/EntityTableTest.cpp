/*
 * Tests EntityTable with a fake sprite that carries only a name. They cover lookup by a name cut
 * to 16 bytes, refused appends on a full table, ignored out-of-range slots, reserved slots above
 * AppendLimit, and clear releasing every sprite it holds.
 */
#include <protocol/EntityTable.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace corvanth;

namespace {

struct FakeSprite {
    std::string name;
    std::string_view entityName() const { return name; }
};

}  // namespace

TEST(EntityTable, FindByNameComparesTheStoredSixteenBytes)
{
    EntityTable<FakeSprite, 10> t;
    FakeSprite a{"0123456789abcdef"}, b{"bob"};
    t.set(t.append(), &a);
    t.set(t.append(), &b);
    EXPECT_EQ(t.findByName("bob"), 2);
    EXPECT_EQ(t.findByName("0123456789abcdef"), 1);
    EXPECT_EQ(t.findByName("0123456789abcdefTAIL"), 1);  // cut to 16 before comparing
    EXPECT_EQ(t.findByName("bo"), 0);
}

TEST(EntityTable, AFullTableRefusesTheAppend)
{
    EntityTable<FakeSprite, 3> t;
    EXPECT_EQ(t.append(), 1);
    EXPECT_EQ(t.append(), 2);
    EXPECT_EQ(t.append(), 3);
    EXPECT_EQ(t.append(), 0);
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t.at(4), nullptr);
    t.set(4, nullptr);  // out of range: ignored, no write past the end
    t.set(0, nullptr);
}

TEST(EntityTable, AppendsStopBelowTheReservedSlots)
{
    EntityTable<FakeSprite, 300, 298> npc;
    FakeSprite keeper{"299"};
    // Set directly, outside the range that append hands out.
    npc.set(299, &keeper);
    for (int i = 1; i <= 298; ++i)
        ASSERT_EQ(npc.append(), i);
    EXPECT_EQ(npc.append(), 0);
    EXPECT_EQ(npc.at(299), &keeper);
    // Keepers are not counted, so lookups over 1..count do not see them, and
    // emptying the table leaves them in place.
    EXPECT_EQ(npc.findByName("299"), 0);
    // Must not run: slots 1..298 were appended but never given a sprite.
    npc.clear([](FakeSprite *) { FAIL() << "nothing in 1..count holds a sprite"; });
    EXPECT_EQ(npc.at(299), &keeper);
    EXPECT_EQ(npc.count(), 0);
}

TEST(EntityTable, ClearReleasesEverySpriteIncludingFreedOnes)
{
    EntityTable<FakeSprite, 10> t;
    std::vector<std::unique_ptr<FakeSprite>> owned;
    // "0" marks a freed slot under the table's naming rule; clear must still release it.
    for (const char *n : {"a", "0", "b"}) {
        owned.push_back(std::make_unique<FakeSprite>(FakeSprite{n}));
        t.set(t.append(), owned.back().get());
    }
    std::vector<std::string> released;
    t.clear([&](FakeSprite *s) { released.push_back(s->name); });
    EXPECT_EQ(released, (std::vector<std::string>{"a", "0", "b"}));
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.at(1), nullptr);
    // After clear, numbering starts again at 1.
    EXPECT_EQ(t.append(), 1);
}
