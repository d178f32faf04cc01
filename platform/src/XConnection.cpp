/*
 * Implements the Xlib wrapper: a display connection, atom lookup, reads of 32-bit and caption
 * properties, EWMH window-manager detection and a scoped error trap. Error trapping uses one
 * process-wide counter. Each trap installs countError, remembers the count and later compares it
 * after an XSync, so requests must be flushed before their errors can be counted. Reads tolerate
 * missing atoms and windows and return empty results instead.
 */
#include "XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace corvanth::platform::detail {

namespace {

// Shared by every trap and never reset; each trap compares against the value it saw when it was
// created.
int g_errorCount = 0;

int countError(Display *, XErrorEvent *)
{
    ++g_errorCount;
    // Xlib ignores the return value; the error is only counted, neither printed nor fatal.
    return 0;
}

}  // namespace

// m_display stays null when DISPLAY is empty or opening fails, and operator bool reports that.
XConnection::XConnection()
{
    // Without a display name there is nothing to talk to; XOpenDisplay would
    // only fail slowly.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        m_display = XOpenDisplay(nullptr);
}

XConnection::~XConnection()
{
    if (m_display)
        XCloseDisplay(m_display);
}

Window XConnection::root() const
{
    return DefaultRootWindow(m_display);
}

Atom XConnection::atom(const char *name) const
{
    // Creates the atom on the server when it does not exist yet.
    return XInternAtom(m_display, name, False);
}

Atom XConnection::existingAtom(const char *name) const
{
    return XInternAtom(m_display, name, True);
}

std::vector<unsigned long> XConnection::longProperty(Window window, Atom property,
                                                     Atom type) const
{
    std::vector<unsigned long> items;
    if (property == None)
        return items;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // Asks for at most 1024 format-32 items; anything past them is left unread.
    const int status = XGetWindowProperty(m_display, window, property, 0, 1024, False, type,
                                          &actualType, &actualFormat, &count, &after, &data);
    // A different type or format gives an empty result, so an 8-bit property is never read as
    // longs.
    if (status == Success && data && actualType == type && actualFormat == 32) {
        // Xlib hands format-32 items over as longs, whatever the width of long.
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

bool XConnection::hasProperty(Window window, Atom property) const
{
    if (property == None)
        return false;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // A length of 0 fetches only the type, which is None when the property is absent.
    const int status = XGetWindowProperty(m_display, window, property, 0, 0, False,
                                          AnyPropertyType, &actualType, &actualFormat, &count,
                                          &after, &data);
    if (data)
        XFree(data);
    return status == Success && actualType != None;
}

QString XConnection::caption(Window window) const
{
    // existingAtom keeps caption reads from creating atoms.
    const Atom utf8 = existingAtom("UTF8_STRING");
    const Atom netName = existingAtom("_NET_WM_NAME");
    if (utf8 != None && netName != None) {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        // 4096 32-bit units allow up to 16384 bytes of UTF-8.
        const int status = XGetWindowProperty(m_display, window, netName, 0, 4096, False, utf8,
                                              &actualType, &actualFormat, &count, &after,
                                              &data);
        QString text;
        bool found = false;
        if (status == Success && data && actualType == utf8 && actualFormat == 8) {
            text = QString::fromUtf8(reinterpret_cast<const char *>(data),
                                     static_cast<qsizetype>(count));
            found = true;
        }
        if (data)
            XFree(data);
        if (found)
            return text;
    }

    XTextProperty property{};
    if (!XGetWMName(m_display, window, &property) || !property.value)
        return {};
    QString text;
    const auto *bytes = reinterpret_cast<const char *>(property.value);
    const auto length = static_cast<qsizetype>(property.nitems);
    // ICCCM STRING text is Latin-1.
    if (property.format == 8 && property.encoding == XA_STRING) {
        text = QString::fromLatin1(bytes, length);
    } else if (property.format == 8 && utf8 != None && property.encoding == utf8) {
        text = QString::fromUtf8(bytes, length);
    } else {
        // COMPOUND_TEXT and the like: let Xlib convert what it can.
        char **list = nullptr;
        int items = 0;
        // A negative status means failure; a non-negative one counts characters that could not be
        // converted. Only the first string is used.
        if (Xutf8TextPropertyToTextList(m_display, &property, &list, &items) >= Success
            && list && items > 0)
            text = QString::fromUtf8(list[0]);
        if (list)
            XFreeStringList(list);
    }
    // XGetWMName hands the value to the caller to free.
    XFree(property.value);
    return text;
}

bool XConnection::hasWindowManager() const
{
    const Atom check = existingAtom("_NET_SUPPORTING_WM_CHECK");
    if (check == None)
        return false;
    // The root property names the check window.
    const auto onRoot = longProperty(root(), check, XA_WINDOW);
    if (onRoot.empty() || onRoot.front() == None)
        return false;
    // A window manager that died leaves the root property behind; the check
    // window it names must still exist and name itself.
    XErrorTrap trap(m_display);
    const auto onChild = longProperty(onRoot.front(), check, XA_WINDOW);
    trap.sync();
    return !onChild.empty() && onChild.front() == onRoot.front();
}

bool XConnection::wmSupports(Atom wanted) const
{
    if (wanted == None || !hasWindowManager())
        return false;
    // An unknown _NET_SUPPORTED atom becomes None, longProperty returns nothing for it, and the
    // answer is false.
    for (unsigned long item : longProperty(root(), existingAtom("_NET_SUPPORTED"), XA_ATOM)) {
        if (item == wanted)
            return true;
    }
    return false;
}

// The handler is installed before the count is read. When traps nest, m_previous is countError
// itself, so an outer trap keeps counting after the inner one ends.
XErrorTrap::XErrorTrap(Display *display)
    : m_display(display)
    , m_previous(XSetErrorHandler(countError))
    , m_previousCount(g_errorCount)
{
}

XErrorTrap::~XErrorTrap()
{
    // The final sync delivers errors from still-queued requests to countError. Without it they
    // would reach the previous handler, and Xlib's default one ends the process.
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
}

bool XErrorTrap::sync()
{
    XSync(m_display, False);
    // Any error counted during this trap's lifetime makes this true, including errors seen by
    // nested traps.
    return g_errorCount != m_previousCount;
}

}  // namespace corvanth::platform::detail
