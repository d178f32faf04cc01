#pragma once

#include <QImage>

class TDXImageList;

// The three light overlays the frame loop lays over the view: "light1" (night,
// multiplied in; transparent colour (40, 40, 40)), "light2" (dawn glow, added;
// white transparent) and "light3" (low-life red rim, added; white
// transparent).  They are made here rather than shipped as files.
namespace dx {
constexpr int LightWidth = 200;
constexpr int LightHeight = 150;

// 1, 2 or 3; any other number gives a null image.
QImage makeLightPicture(int which);
// Adds light1, light2, light3 (200 x 150, one frame each) to `list`.
void addBuiltInLights(TDXImageList &list);
} // namespace dx
