#pragma once

#include <QRect>
#include <QRectF>

class TSprite;

// Contact tests of the collision pass, usable without an engine pass.
namespace dx {
// Open-interval overlap: rectangles that only share an edge do not touch, and
// a rectangle without area touches nothing.
bool rectsOverlap(const QRectF &a, const QRectF &b);
// The whole-pixel rectangle a sprite occupies (position rounded down).
QRect pixelRect(const TSprite &sprite);
// Some pixel is drawn by both sprites, each at its whole-pixel position.
bool pixelsOverlap(const TSprite &a, const TSprite &b);
// The test the collision pass makes: rectangles first, then pixels when
// either sprite has PixelCheck set.
bool spritesTouch(const TSprite &a, const TSprite &b);
} // namespace dx
