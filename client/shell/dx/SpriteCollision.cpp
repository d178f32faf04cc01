/*
 * Decides whether two sprites touch: a cheap bounds test first, then, only when either sprite asks
 * for it, a search over the whole pixels that both sprites' rectangles share.
 */
#include "SpriteCollision.h"

#include "TSprite.h"

#include <cmath>

namespace dx {

bool rectsOverlap(const QRectF &a, const QRectF &b)
{
    if (a.width() <= 0 || a.height() <= 0 || b.width() <= 0 || b.height() <= 0)
        return false;
    // Strict comparisons make edge contact fail: a spanning 0..10 and b spanning 10..20 give 10 <
    // 10, which is false.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom()
            && b.top() < a.bottom();
}

QRect pixelRect(const TSprite &sprite)
{
    // Floor rather than truncation keeps negative positions consistent: X = -0.5 lands in column
    // -1, not 0.
    return QRect(static_cast<int>(std::floor(sprite.X)), static_cast<int>(std::floor(sprite.Y)),
                 std::max(0, sprite.Width), std::max(0, sprite.Height));
}

bool pixelsOverlap(const TSprite &a, const TSprite &b)
{
    const QRect ra = pixelRect(a);
    const QRect rb = pixelRect(b);
    const QRect common = ra.intersected(rb);
    if (common.isEmpty())
        return false;
    for (int y = common.top(); y <= common.bottom(); ++y) {
        for (int x = common.left(); x <= common.right(); ++x) {
            // Subtracting each rectangle's left and top turns the shared pixel into each sprite's
            // own coordinates; the first pixel both draw ends the search.
            if (a.isOpaqueAt(x - ra.left(), y - ra.top()) && b.isOpaqueAt(x - rb.left(), y - rb.top()))
                return true;
        }
    }
    return false;
}

bool spritesTouch(const TSprite &a, const TSprite &b)
{
    if (!rectsOverlap(a.boundsRect(), b.boundsRect()))
        return false;
    if (!a.PixelCheck && !b.PixelCheck)
        return true;
    return pixelsOverlap(a, b);
}

} // namespace dx
