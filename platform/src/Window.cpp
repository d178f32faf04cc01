/*
 * Implements the platform layer's X11 window operations: finding top-level windows by caption,
 * moving them, reading their geometry and asking them to close, plus Qt-side tool-window,
 * stay-on-top and taskbar state and a pointer-driven drag. Each function that takes a raw window
 * id opens its own short-lived XConnection and sets an XErrorTrap, so a window that vanishes
 * mid-call only produces errors the trap counts. Widget functions go through Qt. A flag change
 * re-shows a visible widget, and a TaskbarHint child keeps the skip-taskbar wish so it is applied
 * again on each show. A static QPointer lets only one DragMover run at a time.
 */
#include "platform/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace corvanth::platform {

using detail::XConnection;
using detail::XErrorTrap;

namespace {

// With a reparenting window manager the program's own window sits inside a
// frame; the window manager marks it with WM_STATE.  Frames nest only a few
// levels deep, so the search stops there.
Window findClient(const XConnection &x, Window window, Atom wmState, int depth)
{
    // WM_STATE is checked before the depth limit, so a window at the last allowed level can still
    // be the client itself.
    if (x.hasProperty(window, wmState))
        return window;
    // topLevelWindows starts at depth 3, so the root child and up to three levels below it are
    // searched.
    if (depth == 0)
        return None;
    Window rootReturn = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned int count = 0;
    // A failed query, such as for a window destroyed meanwhile, ends this branch with None.
    if (!XQueryTree(x.display(), window, &rootReturn, &parent, &children, &count))
        return None;
    Window found = None;
    // XQueryTree lists children bottom to top, so counting down visits the topmost first; the loop
    // stops at the first client found.
    for (unsigned int i = count; i-- > 0 && found == None;)
        found = findClient(x, children[i], wmState, depth - 1);
    // The Xlib-allocated list is freed only after the loop, because the loop reads it.
    if (children)
        XFree(children);
    return found;
}

// Every top-level window, topmost first: children of the root carrying
// WM_STATE, clients inside window-manager frames, and (without a window
// manager, or for windows it does not manage) the root's children themselves.
std::vector<Window> topLevelWindows(const XConnection &x)
{
    std::vector<Window> result;
    Window rootReturn = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x.display(), x.root(), &rootReturn, &parent, &children, &count))
        return result;
    // If the server has never interned WM_STATE, no window manager set it, so the search is
    // skipped and each root child stands for itself.
    const Atom wmState = x.existingAtom("WM_STATE");
    for (unsigned int i = count; i-- > 0;) {
        Window client = wmState == None ? None : findClient(x, children[i], wmState, 3);
        // A root child with no WM_STATE within reach is listed as it is, so the result has one
        // entry per root child, in stacking order from the top. For root children [A, B, C] from
        // bottom to top, the result is C', B', A'.
        result.push_back(client != None ? client : children[i]);
    }
    if (children)
        XFree(children);
    return result;
}

// XGetWindowAttributes fails for a destroyed id, so this doubles as an existence check. The
// optional out-parameter receives the attributes, and a local buffer is used otherwise. None is
// answered without a request.
bool windowExists(const XConnection &x, Window window, XWindowAttributes *attributes = nullptr)
{
    if (window == None)
        return false;
    XWindowAttributes local{};
    return XGetWindowAttributes(x.display(), window, attributes ? attributes : &local) != 0;
}

bool takesDeleteWindow(const XConnection &x, Window window)
{
    const Atom deleteWindow = x.existingAtom("WM_DELETE_WINDOW");
    // If the atom was never interned, no window can list it, so there is no need to ask.
    if (deleteWindow == None)
        return false;
    Atom *protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(x.display(), window, &protocols, &count))
        return false;
    const bool found = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
    if (protocols)
        XFree(protocols);
    return found;
}

// Builds a format-32 ClientMessage about one window and sends it to target. Value-initialisation
// zeroes the data slots that are not filled. It is sent to the root with the substructure masks to
// reach the window manager, or to the window itself with NoEventMask to reach its owner.
void sendClientMessage(const XConnection &x, Window target, Window about, Atom type,
                       std::initializer_list<long> data, long eventMask)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (long item : data)
        event.xclient.data.l[i++] = item;
    XSendEvent(x.display(), target, False, eventMask, &event);
}

// Adds or removes the skip-taskbar and skip-pager states of a top-level
// window.  A mapped window under a window manager must ask the manager; an
// unmapped one carries the states itself (Qt merges them with its own when it
// maps the window).
void setSkipTaskbar(WindowId id, bool on)
{
    XConnection x;
    // No connection (DISPLAY unset) or id 0 means there is nothing to change.
    if (!x || id == 0)
        return;
    XErrorTrap trap(x.display());
    const auto window = static_cast<Window>(id);
    XWindowAttributes attributes{};
    if (!windowExists(x, window, &attributes))
        return;
    const Atom netState = x.atom("_NET_WM_STATE");
    const Atom wanted[] = {x.atom("_NET_WM_STATE_SKIP_TASKBAR"), x.atom("_NET_WM_STATE_SKIP_PAGER")};
    // Message data: 1 adds and 0 removes, then the two state atoms, then source indication 1 (a
    // normal application).
    if (attributes.map_state != IsUnmapped && x.hasWindowManager()) {
        sendClientMessage(x, x.root(), window, netState,
                          {on ? 1L : 0L, static_cast<long>(wanted[0]),
                           static_cast<long>(wanted[1]), 1L},
                          SubstructureRedirectMask | SubstructureNotifyMask);
    } else {
        // Reading the current list first keeps every other state the window already carries.
        auto states = x.longProperty(window, netState, XA_ATOM);
        for (Atom state : wanted) {
            const auto at = std::find(states.begin(), states.end(), state);
            // Adds only when absent and removes only when present. Example: [ABOVE] with on
            // becomes [ABOVE, SKIP_TASKBAR, SKIP_PAGER], and turning it off later gives [ABOVE]
            // again.
            if (on && at == states.end())
                states.push_back(state);
            else if (!on && at != states.end())
                states.erase(at);
        }
        // An emptied list removes the property instead of leaving a zero-length one.
        if (states.empty()) {
            XDeleteProperty(x.display(), window, netState);
        } else {
            // The items are unsigned longs, which is what Xlib expects for format-32 data, so the
            // vector's storage is passed directly.
            XChangeProperty(x.display(), window, netState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(states.data()),
                            static_cast<int>(states.size()));
        }
    }
    // The sync result is ignored because this function reports nothing.
    trap.sync();
}

// Keeps a widget's skip-taskbar wish and applies it each time the widget is
// shown: Qt may create a new native window whenever the flags change.
class TaskbarHint : public QObject
{
public:
    // Parenting to the widget ties this object's lifetime to it. The object name lets
    // setToolWindow find an existing hint instead of adding a second one.
    explicit TaskbarHint(QWidget *widget)
        : QObject(widget)
        , m_widget(widget)
    {
        setObjectName(QStringLiteral("corvanth_taskbar_hint"));
        widget->installEventFilter(this);
    }

    void setSkip(bool skip)
    {
        // A hidden widget keeps the wish until its next Show event; a visible one gets it at once.
        m_skip = skip;
        if (m_widget->isVisible())
            apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes after the native window exists and before it
        // is mapped.
        if (watched == m_widget && event->type() == QEvent::Show && m_widget->isWindow())
            apply();
        // The event is never consumed, so the widget still receives its show.
        return false;
    }

private:
    void apply() { setSkipTaskbar(m_widget->winId(), m_skip); }

    QWidget *m_widget;
    bool m_skip = false;
};

void changeFlags(QWidget *widget, Qt::WindowFlags flags)
{
    // Equal flags return early; otherwise setWindowFlags hides the widget, so a widget that was
    // visible is shown again.
    if (widget->windowFlags() == flags)
        return;
    const bool visible = widget->isVisible();
    widget->setWindowFlags(flags);
    if (visible)
        widget->show();
}

// Moves a widget after the pointer until the button that started the drag is
// released.  Watches the whole application, since the press may have landed
// on a child of the widget that moves.
class DragMover : public QObject
{
public:
    // Records the pointer's global position and the widget's position once; later positions are
    // offsets from these.
    DragMover(QWidget *widget, std::function<void()> finished)
        : m_widget(widget)
        , m_finished(std::move(finished))
        , m_anchor(QCursor::pos())
        , m_start(widget->pos())
    {
    }

    // Runs its body only once. It removes the filter, defers deletion to the event loop and then
    // calls the callback, so the callback runs at most once per drag.
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        qApp->removeEventFilter(this);
        deleteLater();
        if (m_finished)
            m_finished();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_done)
            return false;
        if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease)
            return false;
        // The QPointer becomes null when the widget is destroyed mid-drag, which ends the drag.
        if (!m_widget) {
            finish();
            return false;
        }
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseMove) {
            // Example: start (100,50), anchor (400,300) and pointer at (410,290) give the widget
            // position (110,40).
            m_widget->move(m_start + (mouse->globalPosition().toPoint() - m_anchor));
            // A move with no button held means the release was not seen here, so the next move
            // ends the drag.
            if (mouse->buttons() == Qt::NoButton)
                finish();
        } else if (mouse->buttons() == Qt::NoButton) {
            finish();
        }
        return false;
    }

    // The drag in progress. It clears itself once the mover is deleted, which lets startSystemMove
    // end an older drag first.
    static QPointer<DragMover> s_current;

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_finished;
    QPoint m_anchor;
    QPoint m_start;
    bool m_done = false;
};

QPointer<DragMover> DragMover::s_current;

}  // namespace

// Exact, case-sensitive caption match. Viewable windows come first, in topmost-first order,
// followed by the rest in the same order; for matches [A hidden, B viewable, C viewable] the
// result is [B, C, A].
std::vector<WindowId> findWindowsByCaption(const QString &caption)
{
    std::vector<WindowId> result;
    XConnection x;
    if (!x)
        return result;
    XErrorTrap trap(x.display());
    std::vector<WindowId> hidden;
    for (Window window : topLevelWindows(x)) {
        XWindowAttributes attributes{};
        // Windows that disappeared since the listing are skipped.
        if (!windowExists(x, window, &attributes) || x.caption(window) != caption)
            continue;
        (attributes.map_state == IsViewable ? result : hidden).push_back(window);
    }
    result.insert(result.end(), hidden.begin(), hidden.end());
    return result;
}

WindowId findWindowByCaption(const QString &caption)
{
    const auto windows = findWindowsByCaption(caption);
    // Returns 0 when nothing matches, otherwise the topmost viewable match if there is one.
    return windows.empty() ? 0 : windows.front();
}

bool moveWindow(WindowId id, const QRect &geometry)
{
    XConnection x;
    if (!x || id == 0)
        return false;
    XErrorTrap trap(x.display());
    const auto window = static_cast<Window>(id);
    if (!windowExists(x, window))
        return false;
    // X rejects zero sizes, so width and height are raised to at least 1.
    XMoveResizeWindow(x.display(), window, geometry.x(), geometry.y(),
                      static_cast<unsigned int>(std::max(1, geometry.width())),
                      static_cast<unsigned int>(std::max(1, geometry.height())));
    // True only when the server reported no error for the request.
    return !trap.sync();
}

QRect windowGeometry(WindowId id)
{
    XConnection x;
    if (!x || id == 0)
        return {};
    XErrorTrap trap(x.display());
    const auto window = static_cast<Window>(id);
    XWindowAttributes attributes{};
    if (!windowExists(x, window, &attributes))
        return {};
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    // attributes.x and y are relative to the parent, which is a frame under a reparenting manager.
    // Translating the origin to root coordinates gives the position on screen, while the size
    // comes from the attributes.
    if (!XTranslateCoordinates(x.display(), window, x.root(), 0, 0, &rootX, &rootY, &child))
        return {};
    // Errors from the translation show up only after the sync, so it is checked before the result
    // is trusted.
    if (trap.sync())
        return {};
    return QRect(rootX, rootY, attributes.width, attributes.height);
}

bool requestClose(WindowId id)
{
    XConnection x;
    if (!x || id == 0)
        return false;
    XErrorTrap trap(x.display());
    const auto window = static_cast<Window>(id);
    if (!windowExists(x, window))
        return false;
    // The owner's own WM_DELETE_WINDOW protocol is preferred. True means only that the request
    // went out without an X error, not that the window closed.
    if (takesDeleteWindow(x, window)) {
        sendClientMessage(x, window, window, x.atom("WM_PROTOCOLS"),
                          {static_cast<long>(x.atom("WM_DELETE_WINDOW")), CurrentTime},
                          NoEventMask);
        return !trap.sync();
    }
    // An atom the server does not know becomes None, and wmSupports answers false for it.
    const Atom netClose = x.existingAtom("_NET_CLOSE_WINDOW");
    if (x.wmSupports(netClose)) {
        // Source indication 2: a pager or similar tool asks on the user's behalf.
        sendClientMessage(x, x.root(), window, netClose, {CurrentTime, 2L},
                          SubstructureRedirectMask | SubstructureNotifyMask);
        return !trap.sync();
    }
    // With neither protocol available, nothing is sent.
    return false;
}

void setToolWindow(QWidget *widget, bool on)
{
    if (!widget)
        return;
    // Only the window-type bits are replaced; hints and other flags stay as they were.
    Qt::WindowFlags flags = widget->windowFlags() & ~Qt::WindowType_Mask;
    flags |= on ? Qt::Tool : Qt::Window;
    // Direct children only, so a hint belonging to a child widget is never reused.
    auto *hint = widget->findChild<TaskbarHint *>(QStringLiteral("corvanth_taskbar_hint"),
                                                  Qt::FindDirectChildrenOnly);
    if (!hint)
        hint = new TaskbarHint(widget);
    // The wish is stored before the flag change, so the show that follows the change already
    // applies it.
    hint->setSkip(on);
    changeFlags(widget, flags);
}

void setAlwaysOnTop(QWidget *widget, bool on)
{
    if (!widget)
        return;
    Qt::WindowFlags flags = widget->windowFlags();
    // Only the stay-on-top hint is toggled.
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    changeFlags(widget, flags);
}

void startSystemMove(QWidget *widget, std::function<void()> finished)
{
    // An older drag is ended first, and its callback runs then.
    if (DragMover::s_current)
        DragMover::s_current->finish();
    if (!widget) {
        // Without a widget there is nothing to drag, so the callback runs at once.
        if (finished)
            finished();
        return;
    }
    auto *mover = new DragMover(widget, std::move(finished));
    DragMover::s_current = mover;
    // With no button held there is no release to wait for. finish runs the callback and schedules
    // the mover's deletion.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        mover->finish();
        return;
    }
    // An application-wide filter sees mouse events sent to any object, including children of the
    // widget.
    qApp->installEventFilter(mover);
}

}  // namespace corvanth::platform
