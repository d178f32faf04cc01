#pragma once

#include <QSize>

#include <cstdint>

namespace corvanth::platform {

// The desktop's current size in pixels (the X screen); empty if there is no
// display.
QSize desktopSize();

// Changes the desktop resolution for this session only (nothing is stored),
// keeping rotation and, where the new size offers it, the refresh rate.
// Returns false, changing nothing, when there is no display, the display lists
// no mode of that size, or it refuses the change.
bool setDisplayMode(std::uint16_t width, std::uint16_t height);

}  // namespace corvanth::platform
