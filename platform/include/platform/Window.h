#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace corvanth::platform {

// An X11 top-level window of any program on the display (its client window,
// not a window manager's frame).  0 is no window.
using WindowId = std::uint64_t;

// The top-level windows whose caption (UTF-8 _NET_WM_NAME, else WM_NAME)
// equals `caption` exactly, topmost first, mapped windows before hidden ones.
// Works with and without a window manager.  Empty when there is no display
// or no such window.
std::vector<WindowId> findWindowsByCaption(const QString &caption);
WindowId findWindowByCaption(const QString &caption);  // the first, 0 when none

// Moves and resizes a top-level window; `geometry` is in screen coordinates
// and its size is that of the window's own area.  Under a window manager
// that draws frames, the position is where the frame's corner goes (or,
// for windows asking for static gravity as Qt's do, the window's own
// corner); borderless windows are placed exactly.  A width or height below 1
// is sent as 1, since X11 has no empty windows.  Returns false when the
// window does not exist.
bool moveWindow(WindowId window, const QRect &geometry);

// The window's own area in screen coordinates (without a window manager's
// frame); an empty rect when the window does not exist.
QRect windowGeometry(WindowId window);

// Sends the polite close request a window's own close box would send: the
// WM_DELETE_WINDOW message when the window takes it, otherwise the window
// manager's _NET_CLOSE_WINDOW when one runs.  Never kills the window's
// program.  Returns false when the window does not exist or cannot be asked.
bool requestClose(WindowId window);

// Window styles for Qt top-level widgets; best set before the widget is first
// shown (a visible widget is shown again with the new style).
// A tool window has no taskbar or pager entry.  Note that Qt does not count
// tool windows when deciding to quit after the last window closed.
void setToolWindow(QWidget *widget, bool on = true);
void setAlwaysOnTop(QWidget *widget, bool on = true);

// Lets the user drag `widget` (a top-level window, or a panel inside its
// parent) with the mouse, as pressing on a caption bar would; call from a
// mouse-press handler while the button is down.  The widget follows the
// pointer until the button is released; then `finished` runs.  The mouse
// events still reach the widgets as usual.
void startSystemMove(QWidget *widget, std::function<void()> finished = {});

}  // namespace corvanth::platform
