#pragma once

#include <QPointF>

#include <utility>
#include <vector>

class DXSurface;
class TSprite;

// Owns the sprites of the world and runs their passes: Move (every sprite's
// step, in creation order), Dead (delete the ones marked Dead) and Draw
// (visible sprites in ascending Z, creation order among equal Z, each at its
// world position plus the camera offset, skipping the ones outside the view).
//
// Sprites may be created, marked Dead or deleted from inside any pass: a
// deleted sprite leaves an empty slot that the passes skip and that is
// compacted away once no pass is running.  Sprites created during a pass join
// the next one.
class TDXSpriteEngine
{
public:
    explicit TDXSpriteEngine(DXSurface *surface = nullptr);
    ~TDXSpriteEngine();
    TDXSpriteEngine(const TDXSpriteEngine &) = delete;
    TDXSpriteEngine &operator=(const TDXSpriteEngine &) = delete;

    template <class T, class... Args>
    T *create(Args &&...args)
    {
        return new T(*this, std::forward<Args>(args)...);
    }

    void setSurface(DXSurface *surface) { m_surface = surface; }
    DXSurface *surface() const { return m_surface; }

    // The camera: a sprite at world (x, y) is drawn at (x + offsetX, y + offsetY).
    void setOffset(double offsetX, double offsetY);
    double offsetX() const { return m_offsetX; }
    double offsetY() const { return m_offsetY; }

    void Move(double moveCount);
    void Dead();
    // Draws into the bound surface; nothing without one.
    void Draw();
    void Draw(DXSurface &surface);

    // Deletes every sprite.
    void clear();

    // Live sprites in creation order (empty slots skipped).
    int count() const;
    std::vector<TSprite *> sprites() const;

private:
    friend class TSprite;

    void add(TSprite *sprite);
    void remove(TSprite *sprite);
    void compact();

    // Holds the engine's passes open so that deletions only empty slots.
    struct PassGuard {
        explicit PassGuard(TDXSpriteEngine &e) : engine(e) { ++engine.m_passDepth; }
        ~PassGuard()
        {
            if (--engine.m_passDepth == 0 && engine.m_holes > 0)
                engine.compact();
        }
        TDXSpriteEngine &engine;
    };

    struct DrawItem {
        int z;
        int slot;
        TSprite *sprite;
        QPointF at;
    };

    DXSurface *m_surface;
    std::vector<TSprite *> m_sprites;
    std::vector<DrawItem> m_drawList;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    int m_passDepth = 0;
    int m_holes = 0;
};
