#pragma once

#include "TSprite.h"

class ImageEntry;

// A sprite that shows one frame of an image-list picture and animates through
// a run of its frames.  The frame drawn is AnimStart + Trunc(AnimPos).
class TImageSprite : public TSprite
{
public:
    explicit TImageSprite(TDXSpriteEngine &engine);

    ImageEntry *Image = nullptr;
    int AnimStart = 0;
    int AnimCount = 0;
    double AnimPos = 0.0;
    double AnimSpeed = 0.0;
    bool AnimLooped = false;

    // Sets Image, and Width and Height from its frame size.
    void setImage(ImageEntry *image);
    // Frame of the picture shown now (before wrapping into the picture).
    int currentFrame() const;

    bool isOpaqueAt(int x, int y) const override;

protected:
    // Advances the animation by AnimSpeed * moveCount: looped runs wrap, others
    // stop (speed 0) on their last frame, or on frame 0 when running backwards.
    void DoMove(double moveCount) override;
    void DoDraw(DXSurface &surface, QPointF at) override;
    bool isInView(const QRect &view, QPointF at) const override;
};

namespace dx {
// The image sprite's animation step on its own.
void advanceAnimation(double &animPos, double &animSpeed, int animCount, bool looped,
                      double moveCount);
} // namespace dx
