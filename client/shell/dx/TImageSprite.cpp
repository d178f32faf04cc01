/*
 * Gives the image sprite its behaviour: each step moves a fractional animation position through a
 * run of frames. Drawing, pixel tests and view tests all use the frame AnimStart plus the whole
 * part of that position. Without an image the sprite draws nothing and uses the base class's
 * rectangle tests.
 */
#include "TImageSprite.h"

#include "DXSurface.h"
#include "ImageEntry.h"

#include <cmath>

namespace dx {

void advanceAnimation(double &animPos, double &animSpeed, int animCount, bool looped,
                      double moveCount)
{
    animPos += animSpeed * moveCount;
    if (looped) {
        if (animCount > 0) {
            // fmod keeps the sign of its first argument, so a backward run leaves a negative
            // remainder that is moved back into range: with 4 frames, -0.5 becomes 3.5.
            animPos = std::fmod(animPos, static_cast<double>(animCount));
            if (animPos < 0)
                animPos += animCount;
        } else {
            animPos = 0;
        }
    } else {
        // Past the end, the run stops on its last frame: with 5 frames, a position of 5.2 becomes
        // 4 and the speed becomes 0. With AnimCount 0 this sets -1, and the next test then makes
        // it 0.
        if (animPos >= animCount) {
            animPos = animCount - 1;
            animSpeed = 0;
        }
        if (animPos < 0) {
            animPos = 0;
            animSpeed = 0;
        }
    }
}

} // namespace dx

TImageSprite::TImageSprite(TDXSpriteEngine &engine) : TSprite(engine) {}

void TImageSprite::setImage(ImageEntry *image)
{
    Image = image;
    if (image) {
        Width = image->width();
        Height = image->height();
    }
}

int TImageSprite::currentFrame() const
{
    return AnimStart + static_cast<int>(AnimPos);
}

bool TImageSprite::isOpaqueAt(int x, int y) const
{
    if (!Image)
        return TSprite::isOpaqueAt(x, y);
    return Image->isOpaqueAt(currentFrame(), x, y);
}

void TImageSprite::DoMove(double moveCount)
{
    dx::advanceAnimation(AnimPos, AnimSpeed, AnimCount, AnimLooped, moveCount);
}

void TImageSprite::DoDraw(DXSurface &surface, QPointF at)
{
    if (Image)
        surface.draw(*Image, currentFrame(), at.x(), at.y());
}

bool TImageSprite::isInView(const QRect &view, QPointF at) const
{
    if (!Image)
        return TSprite::isInView(view, at);
    // What is drawn is the frame, whatever Width and Height say.
    const int w = Image->width();
    const int h = Image->height();
    return at.x() < view.right() + 1 && at.y() < view.bottom() + 1 && at.x() + w > view.left()
            && at.y() + h > view.top();
}
