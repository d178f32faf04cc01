#pragma once

#include <QString>

#include <vector>

// Xlib's macros (None, Bool, Status...) clash with Qt's headers: include this
// file after every Qt header.
#include <X11/Xlib.h>

namespace corvanth::platform::detail {

// One short-lived Xlib connection to $DISPLAY.  Each call of the OS layer
// opens its own, so the layer works the same inside and outside a Qt
// program and never disturbs the connection Qt keeps.
class XConnection
{
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    explicit operator bool() const { return m_display != nullptr; }
    Display *display() const { return m_display; }
    Window root() const;

    Atom atom(const char *name) const;
    // The atom only if the server already knows it (None otherwise), so
    // that looking for a property never creates atoms on the server.
    Atom existingAtom(const char *name) const;

    // The 32-bit items of a property of the given type; empty when absent.
    std::vector<unsigned long> longProperty(Window window, Atom property, Atom type) const;
    bool hasProperty(Window window, Atom property) const;
    // The window's caption: _NET_WM_NAME (UTF-8), else WM_NAME.
    QString caption(Window window) const;

    // True when an EWMH window manager runs (_NET_SUPPORTING_WM_CHECK on the
    // root names a live window that names itself).
    bool hasWindowManager() const;
    bool wmSupports(Atom atom) const;

private:
    Display *m_display = nullptr;
};

// Collects X protocol errors instead of letting Xlib's default handler end
// the process: windows of other programs may vanish at any moment.  Restores
// the previous handler when it goes out of scope.  Use on one thread only.
class XErrorTrap
{
public:
    explicit XErrorTrap(Display *display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap &) = delete;
    XErrorTrap &operator=(const XErrorTrap &) = delete;

    // Waits for the server to answer everything sent so far; true when an
    // error arrived since the trap was set.
    bool sync();

private:
    Display *m_display;
    XErrorHandler m_previous;
    int m_previousCount;
};

}  // namespace corvanth::platform::detail
