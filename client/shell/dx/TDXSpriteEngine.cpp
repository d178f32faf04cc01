#include "TDXSpriteEngine.h"

#include "DXSurface.h"
#include "TSprite.h"

#include <algorithm>

TDXSpriteEngine::TDXSpriteEngine(DXSurface *surface) : m_surface(surface) {}

TDXSpriteEngine::~TDXSpriteEngine()
{
    clear();
}

void TDXSpriteEngine::setOffset(double offsetX, double offsetY)
{
    m_offsetX = offsetX;
    m_offsetY = offsetY;
}

void TDXSpriteEngine::add(TSprite *sprite)
{
    sprite->m_slot = static_cast<int>(m_sprites.size());
    m_sprites.push_back(sprite);
}

void TDXSpriteEngine::remove(TSprite *sprite)
{
    const int slot = sprite->m_slot;
    if (slot < 0 || static_cast<size_t>(slot) >= m_sprites.size() || m_sprites[static_cast<size_t>(slot)] != sprite)
        return;
    sprite->m_slot = -1;
    m_sprites[static_cast<size_t>(slot)] = nullptr;
    ++m_holes;
    // Compacting on every deletion would make emptying a big table quadratic;
    // the next pass does it once.
}

void TDXSpriteEngine::compact()
{
    size_t out = 0;
    for (TSprite *sprite : m_sprites) {
        if (!sprite)
            continue;
        sprite->m_slot = static_cast<int>(out);
        m_sprites[out++] = sprite;
    }
    m_sprites.resize(out);
    m_holes = 0;
}

void TDXSpriteEngine::Move(double moveCount)
{
    PassGuard guard(*this);
    // Sprites created by a step join from the next pass on.
    const size_t count = m_sprites.size();
    for (size_t i = 0; i < count; ++i) {
        TSprite *sprite = m_sprites[i];
        if (sprite && !sprite->Dead)
            sprite->DoMove(moveCount);
    }
}

void TDXSpriteEngine::Dead()
{
    PassGuard guard(*this);
    // Deleting one sprite may delete others (owners tidying up); each slot is
    // read afresh.
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        TSprite *sprite = m_sprites[i];
        if (sprite && sprite->Dead)
            delete sprite;
    }
}

void TDXSpriteEngine::Draw()
{
    if (m_surface)
        Draw(*m_surface);
}

void TDXSpriteEngine::Draw(DXSurface &surface)
{
    PassGuard guard(*this);
    const QRect view = surface.rect();
    m_drawList.clear();
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        TSprite *sprite = m_sprites[i];
        if (!sprite || !sprite->Visible || sprite->Dead)
            continue;
        const QPointF at(sprite->X + m_offsetX, sprite->Y + m_offsetY);
        if (!sprite->isInView(view, at))
            continue;
        m_drawList.push_back(DrawItem{sprite->Z, static_cast<int>(i), sprite, at});
    }
    std::sort(m_drawList.begin(), m_drawList.end(), [](const DrawItem &a, const DrawItem &b) {
        return a.z != b.z ? a.z < b.z : a.slot < b.slot;
    });
    for (const DrawItem &item : m_drawList) {
        // A sprite's drawing could delete another one (it should not, but the
        // slot tells whether it still exists).
        if (m_sprites[static_cast<size_t>(item.slot)] != item.sprite)
            continue;
        item.sprite->DoDraw(surface, item.at);
    }
}

void TDXSpriteEngine::clear()
{
    PassGuard guard(*this);
    // A sprite's destructor may create or delete others; loop until empty.
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        if (TSprite *sprite = m_sprites[i])
            delete sprite;
    }
}

int TDXSpriteEngine::count() const
{
    return static_cast<int>(m_sprites.size()) - m_holes;
}

std::vector<TSprite *> TDXSpriteEngine::sprites() const
{
    std::vector<TSprite *> live;
    live.reserve(m_sprites.size());
    for (TSprite *sprite : m_sprites) {
        if (sprite)
            live.push_back(sprite);
    }
    return live;
}
