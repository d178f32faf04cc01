/*
 * Deletes the sprites held by the seven entity tables by giving each table's clear the same
 * deleting callback.
 */
#include "EntitySprites.h"

#include <protocol/WorldState.h>

namespace corvanth {

void clearEntityTables(WorldState &world)
{
    auto release = [](TEntitySprite *sprite) { delete sprite; };
    world.characterTable.clear(release);
    world.animalTable.clear(release);
    world.npcTable.clear(release);
    world.effectTable.clear(release);
    world.groundItemTable.clear(release);
    world.treeTable.clear(release);
    world.signTable.clear(release);
}

}  // namespace corvanth
