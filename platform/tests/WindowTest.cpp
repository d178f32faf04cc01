/*
 * Exercises the platform layer's window, browser and display functions against a live X server.
 * Windows are made directly with Xlib (RawWindow) or by a helper process (WindowProgram), then
 * found by caption, moved, asked to close and inspected through X properties read back on separate
 * connections. Captions carry the process id and a counter, so windows from other runs cannot
 * match. When a window manager is detected, tests wait for it to manage each window and shift
 * expected positions by its frame; some checks run only without one. The resolution is changed
 * only on Xvfb and is restored afterwards.
 */
#include "platform/Display.h"
#include "platform/Process.h"
#include "platform/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <unistd.h>

using namespace corvanth::platform;

namespace {

// Path of the helper executable, fixed at build time through the CORVANTH_TEST_HELPER macro.
const QString helperPath = QStringLiteral(CORVANTH_TEST_HELPER);
constexpr int Patience = 60000;  // a loaded machine can be slow to show windows

// Appends the process id and a per-process counter, so for example base "move" in process 4242
// gives "move-4242-0" and then "move-4242-1". Two windows share a caption only when a test passes
// the same string on purpose.
QString uniqueCaption(const char *base)
{
    static int counter = 0;
    return QString::fromUtf8(base) + QStringLiteral("-%1-%2").arg(::getpid()).arg(counter++);
}

// Reads up to 64 32-bit items of a window property of the given type. It returns an empty vector
// when the property is missing, has another type or format, or the call fails. Xlib returns
// format-32 data as an array of unsigned long, hence the cast.
std::vector<unsigned long> cardinals(Display *display, Window window, const char *property,
                                     Atom type)
{
    std::vector<unsigned long> result;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False,
                           type, &actual, &format, &count, &after, &data)
            == Success
        && data && format == 32) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        result.assign(items, items + count);
    }
    // The buffer can be allocated even when the format check fails, so it is freed whenever it was
    // set, not only on a match.
    if (data)
        XFree(data);
    return result;
}

// The tests run on a bare X server; with a window manager they account for
// its frames and let it manage each window before using it.
bool windowManagerRuns()
{
    // Each call opens a short-lived connection. A running window manager announces itself with
    // _NET_SUPPORTING_WM_CHECK on the root window, so a non-empty read means one is present.
    Display *display = XOpenDisplay(nullptr);
    const bool runs =
        !cardinals(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
             .empty();
    XCloseDisplay(display);
    return runs;
}

// Where a window manager puts the window's own area relative to the
// requested position: inside its frame (0, 0 without one).
QPoint frameOffset(WindowId window)
{
    // _NET_FRAME_EXTENTS lists left, right, top and bottom, so the offset takes items 0 and 2;
    // extents {4, 4, 24, 4} give (4, 24).
    Display *display = XOpenDisplay(nullptr);
    const auto extents = cardinals(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // A window asking for static gravity (as Qt's do) keeps its own area at
    // the requested position.
    XSizeHints hints{};
    long supplied = 0;
    const bool isStatic = XGetWMNormalHints(display, window, &hints, &supplied)
        && (hints.flags & PWinGravity) && hints.win_gravity == StaticGravity;
    XCloseDisplay(display);
    // Fewer than four items means no frame is reported, which is the case on a bare server.
    if (extents.size() < 4 || isStatic)
        return {};
    return QPoint(static_cast<int>(extents[0]), static_cast<int>(extents[2]));
}

// A window made directly with Xlib, on its own connection, so the test
// controls exactly which caption properties and protocols it has.
class RawWindow
{
public:
    // Utf8Name sets _NET_WM_NAME as UTF8_STRING, while LatinWmName sets only the legacy WM_NAME
    // through XStoreName. This lets the tests check lookup through both properties.
    enum Caption { Utf8Name, LatinWmName };

    // If the display cannot be opened, m_display stays null and m_window stays None, so id()
    // returns 0.
    RawWindow(const QString &caption, Caption kind, bool takesDelete)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        // The window is created at (5, 6), 120 by 80, with no border; findsWindowsByExactCaption
        // reads these numbers back.
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 5, 6, 120, 80, 0,
                                       0, 0);
        if (kind == Utf8Name) {
            const QByteArray utf8 = caption.toUtf8();
            XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False),
                            XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(utf8.constData()),
                            static_cast<int>(utf8.size()));
        } else {
            // toLatin1 replaces characters outside Latin-1 with '?', so only Latin captions are
            // used with this kind.
            XStoreName(m_display, m_window, caption.toLatin1().constData());
        }
        // Without WM_DELETE_WINDOW in WM_PROTOCOLS there is no polite way to close the window;
        // closeRequestNeedsTheWindowsConsent relies on that.
        if (takesDelete) {
            Atom deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
            XSetWMProtocols(m_display, m_window, &deleteWindow, 1);
        }
        XMapWindow(m_display, m_window);
        // XSync pushes the map and the properties to the server before other connections look for
        // the window.
        XSync(m_display, False);
        // A window manager sets WM_STATE once it manages the window. Polling for it every 20 ms,
        // up to Patience, keeps moves and geometry checks from racing with reparenting.
        if (windowManagerRuns()) {
            const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
            QDeadlineTimer deadline(Patience);
            while (cardinals(m_display, m_window, "WM_STATE", wmState).empty()
                   && !deadline.hasExpired())
                QTest::qWait(20);
            QTest::qWait(200);  // let it finish decorating
        }
    }
    // Closing the connection also destroys the windows it created, so each RawWindow disappears
    // with its scope.
    ~RawWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    WindowId id() const { return m_window; }
    // The connection is left open, so id() still names a window that no longer exists;
    // vanishedWindowIsReportedNotFatal uses this stale id.
    void destroy()
    {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }
    // True once a WM_DELETE_WINDOW message has reached this window.
    bool receivedDelete()
    {
        // Drains every queued event on this connection. m_deleted latches, so a message consumed
        // by an earlier call is still reported later.
        const Atom protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        const Atom deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols
                && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                m_deleted = true;
        }
        return m_deleted;
    }

private:
    Display *m_display = nullptr;
    Window m_window = None;
    bool m_deleted = false;
};

// A copy of the helper showing a Qt window with the given caption.
class WindowProgram
{
public:
    // Starts the helper with the arguments "window" and the caption. Tests then wait for the
    // window by caption, not only for the process to start.
    explicit WindowProgram(const QString &caption)
    {
        m_process.start(helperPath, {QStringLiteral("window"), caption});
        m_process.waitForStarted(Patience);
    }
    // Kills the helper if a test ended without closing its window, and waits so that no process
    // outlives the test.
    ~WindowProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(Patience);
        }
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

// Reads an atom-list property such as _NET_WM_STATE and converts the unsigned longs to Atom
// values.
std::vector<Atom> atomsOf(WindowId window, const char *property)
{
    Display *display = XOpenDisplay(nullptr);
    const std::vector<unsigned long> values = cardinals(display, window, property, XA_ATOM);
    XCloseDisplay(display);
    return {values.begin(), values.end()};
}

// The wanted atom is interned on a throwaway connection. Atom values are server-wide, so it
// compares equal to those read on atomsOf's own connection.
bool hasAtom(WindowId window, const char *property, const char *name)
{
    Display *display = XOpenDisplay(nullptr);
    const Atom wanted = XInternAtom(display, name, False);
    XCloseDisplay(display);
    const auto atoms = atomsOf(window, property);
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

bool contains(const std::vector<WindowId> &windows, WindowId window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void findsWindowsByExactCaption();
    void findsAnotherProgramsWindowMovesAndClosesIt();
    void movesToGeometry_data();
    void movesToGeometry();
    void twoWindowsWithTheSameCaptionAreBothFound();
    void closeRequestNeedsTheWindowsConsent();
    void vanishedWindowIsReportedNotFatal();
    void toolWindowAndAlwaysOnTopStyles();
    void dragMovesAPanelOrTheWindow_data();
    void dragMovesAPanelOrTheWindow();
    void opensWebAddressesInTheBrowser();
    void desktopSizeAndImpossibleDisplayMode();
    void displayModeRoundTrip();
};

// Lookups must match whole captions: a caption missing its last character, with a trailing space,
// or in another case finds nothing (0). The first two lookups are polled because discovery can lag
// behind mapping.
void WindowTest::findsWindowsByExactCaption()
{
    const QString caption = uniqueCaption("Corvanth排行榜");
    const QString latin = uniqueCaption("Latin caption");
    RawWindow utf8(caption, RawWindow::Utf8Name, true);
    RawWindow old(latin, RawWindow::LatinWmName, true);

    QTRY_COMPARE_WITH_TIMEOUT(findWindowByCaption(caption), utf8.id(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(findWindowByCaption(latin), old.id(), Patience);
    QCOMPARE(findWindowByCaption(caption.left(caption.size() - 1)), WindowId(0));
    QCOMPARE(findWindowByCaption(caption + QLatin1Char(' ')), WindowId(0));
    QCOMPARE(findWindowByCaption(latin.toUpper()), WindowId(0));
    // Size is always checked, but position only on a bare server, since a window manager may place
    // the window elsewhere.
    QCOMPARE(windowGeometry(utf8.id()).size(), QSize(120, 80));
    if (!windowManagerRuns())
        QCOMPARE(windowGeometry(utf8.id()).topLeft(), QPoint(5, 6));
}

// The helper is a Qt program in another process. This covers lookup across processes and a close
// that the program handles itself by exiting with status 0.
void WindowTest::findsAnotherProgramsWindowMovesAndClosesIt()
{
    const QString caption = uniqueCaption("Corvanth排行榜");
    WindowProgram program(caption);
    QTRY_VERIFY_WITH_TIMEOUT(findWindowByCaption(caption) != 0, Patience);
    const WindowId window = findWindowByCaption(caption);

    // A height of 0 is requested; the test expects X to keep one pixel, giving 800 by 1. The
    // helper's Qt window asks for static gravity, so frameOffset returns (0, 0) for it.
    QVERIFY(moveWindow(window, QRect(40, 0, 800, 0)));
    QTRY_COMPARE_WITH_TIMEOUT(windowGeometry(window),
                              QRect(QPoint(40, 0) + frameOffset(window), QSize(800, 1)), Patience);

    QVERIFY(requestClose(window));
    QVERIFY(program.process().waitForFinished(Patience));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    // Once the helper has exited its window is gone, so this lookup is not polled.
    QCOMPARE(findWindowByCaption(caption), WindowId(0));
}

// Each row gives a request and its expected result. Zero or negative sizes become 1, so (10, 10,
// -5, -5) ends as 1 by 1 at (10, 10), and a position off the screen's top-left is kept as given.
void WindowTest::movesToGeometry_data()
{
    QTest::addColumn<QRect>("requested");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("strip above the game") << QRect(240, 0, 800, 212) << QRect(240, 0, 800, 212);
    QTest::newRow("empty strip is one pixel") << QRect(240, 0, 800, 0) << QRect(240, 0, 800, 1);
    QTest::newRow("negative size") << QRect(10, 10, -5, -5) << QRect(10, 10, 1, 1);
    QTest::newRow("partly off screen") << QRect(-30, -20, 100, 50) << QRect(-30, -20, 100, 50);
}

void WindowTest::movesToGeometry()
{
    QFETCH(QRect, requested);
    QFETCH(QRect, expected);
    RawWindow window(uniqueCaption("move"), RawWindow::Utf8Name, true);
    QVERIFY(moveWindow(window.id(), requested));
    // Under a window manager the position is the frame's corner.
    QTRY_COMPARE_WITH_TIMEOUT(windowGeometry(window.id()),
                              expected.translated(frameOffset(window.id())), Patience);
}

// Polls until exactly two windows are listed, then checks that both ids are among them.
void WindowTest::twoWindowsWithTheSameCaptionAreBothFound()
{
    const QString caption = uniqueCaption("Corvanth排行榜");
    RawWindow first(caption, RawWindow::Utf8Name, true);
    RawWindow second(caption, RawWindow::Utf8Name, true);
    QTRY_COMPARE_WITH_TIMEOUT(findWindowsByCaption(caption).size(), std::size_t(2), Patience);
    const auto windows = findWindowsByCaption(caption);
    QVERIFY(contains(windows, first.id()));
    QVERIFY(contains(windows, second.id()));
    // The later one is stacked on top and so found first.
    QCOMPARE(findWindowByCaption(caption), second.id());
}

// The window that takes the protocol receives a WM_DELETE_WINDOW message instead of being
// destroyed. receivedDelete is polled because the message arrives asynchronously on RawWindow's
// own connection.
void WindowTest::closeRequestNeedsTheWindowsConsent()
{
    RawWindow polite(uniqueCaption("polite"), RawWindow::Utf8Name, true);
    QVERIFY(requestClose(polite.id()));
    QTRY_VERIFY_WITH_TIMEOUT(polite.receivedDelete(), Patience);

    // Without the protocol and without a window manager to ask there is no
    // polite way; the window's program must not be killed instead.  (A
    // window manager decides for itself what closing such a window means.)
    if (windowManagerRuns())
        return;
    // Without the protocol, the request is expected to fail and the window to remain; a non-empty
    // geometry shows it still exists.
    RawWindow deaf(uniqueCaption("deaf"), RawWindow::Utf8Name, false);
    QVERIFY(!requestClose(deaf.id()));
    QVERIFY(!windowGeometry(deaf.id()).isEmpty());
}

// For a destroyed window's id and for 0, the test expects false or an empty rectangle, and the
// process keeps running.
void WindowTest::vanishedWindowIsReportedNotFatal()
{
    RawWindow window(uniqueCaption("gone"), RawWindow::Utf8Name, true);
    const WindowId id = window.id();
    window.destroy();
    QVERIFY(!moveWindow(id, QRect(0, 0, 10, 10)));
    QVERIFY(!requestClose(id));
    QVERIFY(windowGeometry(id).isEmpty());
    QVERIFY(!moveWindow(0, QRect(0, 0, 10, 10)));
    QVERIFY(!requestClose(0));
}

// Both styles are applied before show. The test then reads back the state and type atoms on the
// native window, polling the first because they appear only after mapping.
void WindowTest::toolWindowAndAlwaysOnTopStyles()
{
    QWidget widget;
    widget.setWindowTitle(uniqueCaption("tool"));
    widget.resize(200, 100);
    setToolWindow(&widget);
    setAlwaysOnTop(&widget);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, Patience));
    const WindowId id = widget.winId();
    QTRY_VERIFY_WITH_TIMEOUT(hasAtom(id, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"), Patience);
    QVERIFY(hasAtom(id, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_PAGER"));
    QVERIFY(hasAtom(id, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
    QVERIFY(hasAtom(id, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY"));
    QVERIFY(widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Switching back on a visible window shows it again without the styles.
    setToolWindow(&widget, false);
    setAlwaysOnTop(&widget, false);
    QVERIFY(widget.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&widget, Patience));
    // winId is read again because changing the flags of a visible window may recreate the native
    // window under a new id.
    const WindowId again = widget.winId();
    QTRY_VERIFY_WITH_TIMEOUT(!hasAtom(again, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"),
                             Patience);
    QVERIFY(!hasAtom(again, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
    // With both styles off only plain Qt::Window remains in the type bits.
    QCOMPARE(widget.windowFlags() & Qt::WindowType_Mask, Qt::Window);
}

// A panel that starts a drag of `moved` when pressed, like a caption bar.
class DragHandle : public QLabel
{
public:
    // Holds a reference to the caller's pointer, so the test can pick the moved widget after
    // constructing the panel. finished counts the drags that have ended.
    DragHandle(QWidget *parent, QWidget *&moved, int *finished)
        : QLabel(parent)
        , m_moved(moved)
        , m_finished(finished)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        // The callback runs when the drag ends; the test expects it exactly once, and only after
        // release.
        startSystemMove(m_moved, [this] { ++*m_finished; });
    }

private:
    QWidget *&m_moved;
    int *m_finished;
};

void WindowTest::dragMovesAPanelOrTheWindow_data()
{
    QTest::addColumn<bool>("movesWindow");
    QTest::newRow("panel inside its window") << false;
    QTest::newRow("whole window") << true;
}

// Frameless, so that no window manager frame shifts the window's reported position.
void WindowTest::dragMovesAPanelOrTheWindow()
{
    QFETCH(bool, movesWindow);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 400, 300);
    QWidget *moved = nullptr;
    int finished = 0;
    auto *panel = new DragHandle(&window, moved, &finished);
    panel->setGeometry(50, 40, 120, 80);
    // moved is assigned after construction; DragHandle reads it through its reference when the
    // press comes.
    moved = movesWindow ? &window : static_cast<QWidget *>(panel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Patience));

    // The drag measures from where the pointer is when it starts.
    const QPoint press(10, 10);
    // QCursor::setPos takes effect asynchronously on X, so the pointer position is polled before
    // the start position is recorded.
    QCursor::setPos(panel->mapToGlobal(press));
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), panel->mapToGlobal(press), Patience);
    const QPoint before = moved->pos();

    QTest::mousePress(panel, Qt::LeftButton, {}, press);
    // A move of (30, 15) should carry moved by exactly that offset, so a panel at (50, 40) ends at
    // (80, 55).
    QTest::mouseMove(panel, press + QPoint(30, 15));
    QTRY_COMPARE_WITH_TIMEOUT(moved->pos(), before + QPoint(30, 15), Patience);
    QCOMPARE(finished, 0);
    // The release happens at the pointer's current place, mapped into panel coordinates.
    QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->mapFromGlobal(QCursor::pos()));
    QTRY_COMPARE_WITH_TIMEOUT(finished, 1, Patience);
    const QPoint after = moved->pos();
    // After release, a further move must leave the position unchanged.
    QTest::mouseMove(panel, press + QPoint(90, 90));
    QCOMPARE(moved->pos(), after);  // released: no longer follows
}

// A shell script named xdg-open goes first on PATH. It writes each argument on its own line to a
// .part file and then renames it, so the test never reads a half-written file. The scope guard
// restores PATH even when a check fails.
void WindowTest::opensWebAddressesInTheBrowser()
{
    // The desktop's opener is looked up on PATH; a recorder stands in for it.
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written"));
    QFile opener(dir.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                 + written.toUtf8() + ".part'\nmv '" + written.toUtf8() + ".part' '"
                 + written.toUtf8() + "'\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8() + ':' + path);
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

    // The address holds non-ASCII text, a space and double quotes, to check that it reaches the
    // opener as a single argument.
    const QString address = QString::fromUtf8(
        "http://127.0.0.1:9690/cz/alipayto.asp?subject=Corvanth游戏充值&total_fee=50&alibody=7 \"x\"");
    QVERIFY(openInBrowser(address));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(written), Patience);
    QFile result(written);
    QVERIFY(result.open(QIODevice::ReadOnly));
    const QList<QByteArray> arguments = result.readAll().split('\n');
    // Splitting "arg\n" on '\n' gives two items: the argument and an empty tail.
    QCOMPARE(arguments.size(), 2);  // one argument, then the final line break
    // The two are compared as URLs, so a percent-encoded form of the same address also matches.
    QCOMPARE(QUrl::fromEncoded(arguments.first()), QUrl(address));
}

// Requests for 1 by 1 and for 65535 by 65535 are expected to fail and to leave desktopSize
// unchanged.
void WindowTest::desktopSizeAndImpossibleDisplayMode()
{
    const QSize size = desktopSize();
    QCOMPARE(size, QGuiApplication::primaryScreen()->size());
    QVERIFY(!setDisplayMode(1, 1));
    QVERIFY(!setDisplayMode(65535, 65535));
    QCOMPARE(desktopSize(), size);
}

void WindowTest::displayModeRoundTrip()
{
    // Only on Xvfb (one output named "screen"): a real display's resolution
    // is the user's.  Xvfb lists just the size it started with, so the test
    // first gives its output a second mode, as xrandr --addmode would.
    Display *display = XOpenDisplay(nullptr);
    const Window root = DefaultRootWindow(display);
    XRRScreenResources *resources = XRRGetScreenResources(display, root);
    bool xvfb = false;
    if (resources && resources->noutput == 1) {
        XRROutputInfo *output = XRRGetOutputInfo(display, resources, resources->outputs[0]);
        xvfb = output && QByteArray(output->name) == "screen";
        if (output)
            XRRFreeOutputInfo(output);
    }
    const QSize original = desktopSize();
    // other is 800 by 600 when the desktop is already 1024 by 768, and 1024 by 768 otherwise, so
    // the round trip always changes the size.
    const QSize other = original == QSize(1024, 768) ? QSize(800, 600) : QSize(1024, 768);
    if (xvfb) {
        QByteArray name = QByteArray::number(other.width()) + 'x' + QByteArray::number(other.height());
        XRRModeInfo mode{};
        mode.width = static_cast<unsigned int>(other.width());
        mode.height = static_cast<unsigned int>(other.height());
        mode.hTotal = mode.width;
        mode.vTotal = mode.height;
        // Refresh is dotClock / (hTotal * vTotal), so this gives 60 Hz; for 1024 by 768 that is 60
        // * 1024 * 768 = 47185920.
        mode.dotClock = 60UL * mode.hTotal * mode.vTotal;
        // mode.name points into name, which stays alive until XRRCreateMode has returned.
        mode.name = name.data();
        mode.nameLength = static_cast<unsigned int>(name.size());
        const RRMode id = XRRCreateMode(display, root, &mode);
        XRRAddOutputMode(display, resources->outputs[0], id);
        XSync(display, False);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    // The skip comes after the resources are freed and the display is closed, so nothing is left
    // open.
    if (!xvfb)
        QSKIP("not on Xvfb; the display's resolution is left alone");

    // The guard restores the original size even if a check fails partway through.
    const auto restore = qScopeGuard([&] {
        setDisplayMode(static_cast<std::uint16_t>(original.width()),
                       static_cast<std::uint16_t>(original.height()));
    });
    QVERIFY(setDisplayMode(static_cast<std::uint16_t>(other.width()),
                           static_cast<std::uint16_t>(other.height())));
    // The new size is seen asynchronously, so it is polled.
    QTRY_COMPARE_WITH_TIMEOUT(desktopSize(), other, Patience);
    QVERIFY(setDisplayMode(static_cast<std::uint16_t>(original.width()),
                           static_cast<std::uint16_t>(original.height())));
    QTRY_COMPARE_WITH_TIMEOUT(desktopSize(), original, Patience);
}

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
