#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

namespace corvanth::platform {

// An X11 top-level window of any program on the display.
using WindowId = std::uint64_t;

// The managed top-level windows whose caption (UTF-8 _NET_WM_NAME, else
// WM_NAME) equals `caption` exactly.  Works with and without a window
// manager.  Empty when there is no display or no such window.
std::vector<WindowId> findWindowsByCaption(const QString &caption);
WindowId findWindowByCaption(const QString &caption);  // 0 when none

// Moves and resizes a top-level window (screen coordinates of its frame's
// top-left corner).  A width or height below 1 is sent as 1, since X11 has
// no empty windows.
bool moveWindow(WindowId window, const QRect &geometry);

// The window's current geometry on the screen; an empty rect if unknown.
QRect windowGeometry(WindowId window);

// Sends the polite close request (WM_DELETE_WINDOW) a window's own close box
// would send.  Returns false when the window does not exist.
bool requestClose(WindowId window);

// Window styles for Qt widgets, set before the widget is first shown.
void setToolWindow(QWidget *widget, bool on = true);   // no taskbar entry
void setAlwaysOnTop(QWidget *widget, bool on = true);

// Lets the user drag a borderless window by pressing on any of its area, as
// a caption bar would; call from a mouse-press handler.
void startSystemMove(QWidget *widget);

}  // namespace corvanth::platform
