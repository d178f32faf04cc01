#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <memory>

class TDXSpriteEngine;
class DXSurface;
class TSprite;

namespace dx {
// Shared between a sprite and the SpriteRefs to it; the sprite clears it when
// it goes away.
struct SpriteLink {
    TSprite *sprite = nullptr;
};
} // namespace dx

// Base of everything the sprite engine steps, tests for contact and draws.
// The engine owns its sprites: create them with engine.create<T>(...) (or new
// T(engine, ...)); deleting one, at any time, takes it out of the engine.
class TSprite
{
public:
    explicit TSprite(TDXSpriteEngine &engine);
    virtual ~TSprite();
    TSprite(const TSprite &) = delete;
    TSprite &operator=(const TSprite &) = delete;

    // World position of the top-left corner.
    double X = 0.0;
    double Y = 0.0;
    // Draw depth: lower is drawn first.  May change at any time.
    int Z = 0;
    int Width = 0;
    int Height = 0;
    // Contact tests compare drawn pixels instead of rectangles when either
    // side has this set.
    bool PixelCheck = false;
    // Marked sprites take no further part and are deleted by the engine's next
    // Dead() pass.
    bool Dead = false;
    bool Visible = true;
    // Other sprites' collision passes only see sprites with this set.
    bool Collisioned = true;

    TDXSpriteEngine &engine() const { return *m_engine; }

    // One step: the class's per-tick behaviour.
    void Move(double moveCount) { DoMove(moveCount); }
    // This sprite's collision pass: DoCollision for every other live sprite
    // with Collisioned set that it touches, in creation order, until a handler
    // sets done.  Returns how many were touched.
    int Collision();
    // Asks for removal without deleting now: safe inside the engine's passes.
    void deleteLater();

    // Rectangle used by contact tests, in world pixels.
    QRectF boundsRect() const { return QRectF(X, Y, Width, Height); }

    // Whether the drawn picture covers the pixel (x, y) of the sprite's own
    // rectangle; plain sprites are solid.
    virtual bool isOpaqueAt(int x, int y) const;

protected:
    virtual void DoMove(double moveCount);
    virtual void DoCollision(TSprite *other, bool &done);
    // Draws at screen position `at` (world position plus camera offset).
    virtual void DoDraw(DXSurface &surface, QPointF at);
    // Whether anything of the sprite drawn at `at` falls into `view`.
    virtual bool isInView(const QRect &view, QPointF at) const;

private:
    friend class TDXSpriteEngine;
    template <class T> friend class SpriteRef;

    std::shared_ptr<dx::SpriteLink> link();

    TDXSpriteEngine *m_engine;
    int m_slot = -1;          // index in the engine's list, -1 once removed
    std::shared_ptr<dx::SpriteLink> m_link;
};

// A non-owning pointer to a sprite that turns null when the sprite is deleted,
// whoever deletes it (its owner, or the engine removing it as Dead).
template <class T>
class SpriteRef
{
public:
    SpriteRef() = default;
    SpriteRef(T *sprite) { reset(sprite); }
    SpriteRef &operator=(T *sprite)
    {
        reset(sprite);
        return *this;
    }

    void reset(T *sprite = nullptr)
    {
        m_link = sprite ? static_cast<TSprite *>(sprite)->link() : nullptr;
    }
    T *get() const { return m_link && m_link->sprite ? static_cast<T *>(m_link->sprite) : nullptr; }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::shared_ptr<dx::SpriteLink> m_link;
};
