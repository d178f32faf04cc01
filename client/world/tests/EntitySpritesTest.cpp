/*
 * GoogleTest cases for clearEntityTables: sprites go into the tables through append and set, and
 * the engine's sprite count shows which ones were deleted.
 */
#include <world/sprites/EntitySprites.h>

#include <dx/TDXSpriteEngine.h>
#include <protocol/WorldState.h>

#include <gtest/gtest.h>

using namespace corvanth;

TEST(ClearEntityTables, DeletesEverySpriteAndKeepsTheKeepers)
{
    WorldState world;
    TDXSpriteEngine engine;
    auto add = [&](auto &table, auto *sprite, const char *name) {
        sprite->record.name = name;
        table.set(table.append(), sprite);
    };
    add(world.characterTable, engine.create<TEnemy3>(), "zombie");
    add(world.characterTable, engine.create<TEnemy3>(), "0");  // a freed slot still holding its sprite
    add(world.animalTable, engine.create<TEnemy4>(), "12");
    add(world.groundItemTable, engine.create<Tapple>(), "apple");
    add(world.effectTable, engine.create<Tx_Sprite>(), "fire");
    add(world.treeTable, engine.create<Therr>(), "tree");
    add(world.signTable, engine.create<Twqcf>(), "sign");
    auto *keeper = engine.create<TEnemy5>();
    keeper->record.name = "299";
    // Slot 299 is set directly without append, and it is the one sprite that survives the clear,
    // as the count of 1 below shows.
    world.npcTable.set(299, keeper);
    ASSERT_EQ(engine.count(), 8);

    clearEntityTables(world);

    EXPECT_EQ(engine.count(), 1);
    EXPECT_EQ(world.characterTable.count(), 0);
    EXPECT_EQ(world.groundItemTable.count(), 0);
    EXPECT_EQ(world.characterTable.at(1), nullptr);
    EXPECT_EQ(world.npcTable.at(299), keeper);
    // The next append starts again at slot 1.
    EXPECT_EQ(world.characterTable.append(), 1);
}

// Clearing tables that never held a sprite must not fail and leaves counts at 0.
TEST(ClearEntityTables, EmptyTablesOnlyResetCounts)
{
    WorldState world;
    clearEntityTables(world);
    EXPECT_EQ(world.treeTable.count(), 0);
}
