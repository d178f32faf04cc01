/*
 * Ties each sprite to its engine for its whole life: the constructor registers it, and the
 * destructor clears its shared link before unregistering it, so outstanding SpriteRefs read null.
 * The collision pass walks the engine's sprite list under a pass guard. It stops early when a
 * handler sets done or deletes this sprite.
 */
#include "TSprite.h"

#include "SpriteCollision.h"
#include "TDXSpriteEngine.h"

TSprite::TSprite(TDXSpriteEngine &engine) : m_engine(&engine)
{
    engine.add(this);
}

TSprite::~TSprite()
{
    // Clearing the link first makes every SpriteRef, and any Collision pass still running on this
    // sprite, see it as gone.
    if (m_link)
        m_link->sprite = nullptr;
    m_engine->remove(this);
}

std::shared_ptr<dx::SpriteLink> TSprite::link()
{
    if (!m_link) {
        m_link = std::make_shared<dx::SpriteLink>();
        m_link->sprite = this;
    }
    return m_link;
}

void TSprite::deleteLater()
{
    Dead = true;
}

int TSprite::Collision()
{
    TDXSpriteEngine &engine = *m_engine;
    TDXSpriteEngine::PassGuard guard(engine);
    // The handler may delete this very sprite; the link tells, without
    // touching freed memory.
    const std::shared_ptr<dx::SpriteLink> self = link();
    int touched = 0;
    bool done = false;
    // The length is read once, so the loop covers only the entries present when the pass began;
    // null entries are skipped.
    const size_t count = engine.m_sprites.size();
    for (size_t i = 0; i < count && !done; ++i) {
        TSprite *other = engine.m_sprites[i];
        if (!other || other == this || other->Dead || !other->Collisioned)
            continue;
        if (!dx::spritesTouch(*this, *other))
            continue;
        ++touched;
        DoCollision(other, done);
        // The handler deleted this sprite, so nothing more of it may be touched.
        if (!self->sprite)
            break;
    }
    return touched;
}

bool TSprite::isOpaqueAt(int x, int y) const
{
    return x >= 0 && y >= 0 && x < Width && y < Height;
}

void TSprite::DoMove(double) {}

void TSprite::DoCollision(TSprite *, bool &) {}

void TSprite::DoDraw(DXSurface &, QPointF) {}

bool TSprite::isInView(const QRect &view, QPointF at) const
{
    return at.x() < view.right() + 1 && at.y() < view.bottom() + 1
            && at.x() + Width > view.left() && at.y() + Height > view.top();
}
