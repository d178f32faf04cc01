#pragma once

#include <dx/TImageSprite.h>
#include <wire/Records.h>

#include <cstdint>
#include <string_view>

namespace corvanth {
struct WorldState;
}

// The sprite of one entity the server reports: the engine's image sprite
// with the entity's last record kept inside.  The record's X and Y are where
// the server last put it; the sprite's own X and Y are where it is drawn.
// Entity sprites are owned by their table slot and deleted only through it,
// never marked Dead.
class TEntitySprite : public TImageSprite {
public:
    explicit TEntitySprite(TDXSpriteEngine &engine) : TImageSprite(engine) {}

    corvanth::wire::EntityRecord record;

    std::string_view entityName() const { return record.name.view(); }
};

// Items on the ground.
class Tapple : public TEntitySprite {
public:
    using TEntitySprite::TEntitySprite;
};

// Apple trees.
class Therr : public TEntitySprite {
public:
    using TEntitySprite::TEntitySprite;
};

// Fixed world objects.
class Twqcf : public TEntitySprite {
public:
    using TEntitySprite::TEntitySprite;
};

// Transient ground effects.
class Tx_Sprite : public TEntitySprite {
public:
    using TEntitySprite::TEntitySprite;
};

// A living entity the server keeps updated while it is near: Active is 1 on
// every update and 0 once cleared.
class TEnemySprite : public TEntitySprite {
public:
    using TEntitySprite::TEntitySprite;

    std::int32_t Active = 0;
    std::int32_t StepCount = 0;
    std::int32_t StepLimit = 0;
};

// Other players and zombies.
class TEnemy3 : public TEnemySprite {
public:
    using TEnemySprite::TEnemySprite;
};

// Animals, players' pets among them.
class TEnemy4 : public TEnemySprite {
public:
    using TEnemySprite::TEnemySprite;
};

// Non-player characters.
class TEnemy5 : public TEnemySprite {
public:
    using TEnemySprite::TEnemySprite;
};

// The local player's own sprite, with its route state.
class TPlayerSprite : public TEntitySprite {
public:
    using TEntitySprite::TEntitySprite;

    std::int32_t Active = 0;
    std::int32_t RouteStep = 0;
    std::int32_t RouteOriginX = 0;
    std::int32_t RouteOriginY = 0;
    std::int32_t GridOriginX = 0;
    std::int32_t GridOriginY = 0;
};

// The marker shown over the thing last acted on.
class Tmaxapple : public TImageSprite {
public:
    using TImageSprite::TImageSprite;

    std::int32_t StepCount = 0;
};

namespace corvanth {

// Empties the seven entity tables: every sprite they hold is deleted and
// every count goes back to 0.  The camp keepers' reserved slots stay.
void clearEntityTables(WorldState &world);

}  // namespace corvanth
