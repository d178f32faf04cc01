#pragma once

#include <QSize>

#include <cstdint>

namespace corvanth::platform {

// The desktop's current size in pixels (the primary screen); empty if there
// is no display.
QSize desktopSize();

// Changes the desktop resolution for this session only, keeping depth and
// refresh rate.  Returns false, changing nothing, when the display lists no
// mode or refuses the change.
bool setDisplayMode(std::uint16_t width, std::uint16_t height);

}  // namespace corvanth::platform
