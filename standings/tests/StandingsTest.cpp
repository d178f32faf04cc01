// Runs the leaderboard viewer under X against a ranking page served on
// loopback, and finds, moves and closes its window the way the client and
// the updater do.
#include <platform/Display.h>
#include <platform/Window.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace corvanth::platform;

namespace {

// Viewer executable path, fixed at build time by CORVANTH_STANDINGS.
const QString viewerPath = QStringLiteral(CORVANTH_STANDINGS);
// Must match the viewer's Caption constant exactly, since lookups compare whole captions.
const QString caption = QString::fromUtf8("Corvanth排行榜");
constexpr int Patience = 60000;  // the web engine starts slowly on a loaded machine
// Page background colour; pixel probes tell the page from the close box by this colour.
const QColor pageColour(0x12, 0x56, 0x9a);

// A tiny web server on 127.0.0.1 with one page, the ranking page.
class RankingSite : public QObject
{
public:
    // Port 0 lets the system pick a free loopback port, which address() reports.
    RankingSite()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Each socket is served on readyRead and deleted on disconnect. The socket is the
            // connections' context, so they end with it.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    int rankingRequests() const { return m_rankingRequests; }

private:
    // Bytes are gathered per socket until the blank line that ends the headers, and requests over
    // 65536 bytes are aborted. Only the path on the request line matters: /no/index.htm gets the
    // ranking page and is counted, and anything else gets a 404.
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (request.size() > 65536) {
            socket->abort();
            return;
        }
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        // value(1) yields an empty path on a short request line, which then falls to the 404.
        const QByteArray path = words.value(1);
        QByteArray status = "404 Not Found";
        QByteArray body = "<html><body>not here</body></html>";
        if (path == "/no/index.htm") {
            ++m_rankingRequests;
            status = "200 OK";
            body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>排行榜</title></head>"
                   "<body style=\"background:" + pageColour.name().toUtf8() + ";color:white\">"
                   "<h1>玩家排行榜</h1><table><tr><th>名次</th><th>玩家</th><th>等级</th></tr>"
                   "<tr><td>1</td><td>幸存者</td><td>58</td></tr></table></body></html>";
        }
        // Content-Length together with Connection: close marks the end of the body, and the server
        // then closes its side.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n"
                      "Content-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_rankingRequests = 0;
};

// One running viewer and the window it shows.
class Viewer
{
public:
    // CORVANTH_SITE points the viewer at this test's server. Output is merged so that failures can
    // print it.
    explicit Viewer(const QString &site)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANTH_SITE"), site);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(viewerPath, {});
    }
    ~Viewer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(Patience);
        }
    }
    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }
    QByteArray output() { return m_process.readAll(); }

    // The visible window with the viewer's caption that this process owns.
    WindowId window() const
    {
        // Filtering by owner pid and viewability means a window of another viewer, or an unmapped
        // one, with the same caption is not taken.
        for (WindowId id : findWindowsByCaption(caption)) {
            if (ownerPid(id) == m_process.processId() && isViewable(id))
                return id;
        }
        return 0;
    }

    // Reads exactly one 32-bit _NET_WM_PID value, and returns 0 when it is missing or malformed or
    // when the call fails.
    static qint64 ownerPid(WindowId id)
    {
        Display *display = XOpenDisplay(nullptr);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        qint64 pid = 0;
        if (XGetWindowProperty(display, id, XInternAtom(display, "_NET_WM_PID", False), 0, 1,
                               False, XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success
            && data && format == 32 && count == 1)
            pid = static_cast<qint64>(*reinterpret_cast<const unsigned long *>(data));
        if (data)
            XFree(data);
        XCloseDisplay(display);
        return pid;
    }

    // IsViewable means the window and all its ancestors are mapped.
    static bool isViewable(WindowId id)
    {
        Display *display = XOpenDisplay(nullptr);
        XWindowAttributes attributes{};
        const bool viewable = XGetWindowAttributes(display, id, &attributes)
            && attributes.map_state == IsViewable;
        XCloseDisplay(display);
        return viewable;
    }

private:
    QProcess m_process;
};

// Grabs one pixel at a global point from the root window (id 0). An invalid QColor comes back if
// the grab fails, and it never equals an expected colour.
QColor screenColour(const QPoint &at)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1)
                             .toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(0, 0));
}

// A left click at a point of the window, as the X server would deliver it.
void click(WindowId id, const QPoint &local)
{
    // Sends a synthetic press and then a release straight to the window, with root coordinates
    // from its geometry, so the pointer is not moved.
    Display *display = XOpenDisplay(nullptr);
    const QRect geometry = windowGeometry(id);
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = id;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = local.x();
        event.xbutton.y = local.y();
        event.xbutton.x_root = geometry.x() + local.x();
        event.xbutton.y_root = geometry.y() + local.y();
        event.xbutton.button = Button1;
        // The release carries Button1Mask because the button is held at the moment it is released.
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        XSendEvent(display, id, True,
                   type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

}  // namespace

// initTestCase starts one site and one viewer. The first three tests use that viewer in order, and
// the third closes it; the later tests start their own viewers.
class StandingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheRankingPageCentredThenLifted();
    void movesIntoTheStripAboveTheGame_data();
    void movesIntoTheStripAboveTheGame();
    void endsWhenAskedToClose();
    void endsOnAClickOnItsXBox();
    void twoStartsGiveTwoWindowsWithTheSameCaption();

private:
    std::unique_ptr<RankingSite> m_site;
    std::unique_ptr<Viewer> m_viewer;  // shared by the first three tests
};

void StandingsTest::initTestCase()
{
    m_site = std::make_unique<RankingSite>();
    m_viewer = std::make_unique<Viewer>(m_site->address());
    // On failure the message names the executable that did not start.
    QVERIFY2(m_viewer->process().waitForStarted(Patience), qPrintable(viewerPath));
}

void StandingsTest::showsTheRankingPageCentredThenLifted()
{
    // Polled because the web engine starts slowly; on failure the viewer's output is shown.
    QTRY_VERIFY2_WITH_TIMEOUT(m_viewer->window() != 0, m_viewer->output().constData(), Patience);
    const WindowId window = m_viewer->window();
    const QRect desktop(QPoint(0, 0), desktopSize());
    // Same arithmetic as centredPosition: 1280 by 1024 gives (240, 221), and after the tick the
    // window should be at (240, 213).
    const QPoint centred((desktop.width() - 800) / 2, (desktop.height() - 582) / 2);

    // Centred when shown, then 8 pixels higher after the first tick.
    QTRY_COMPARE_WITH_TIMEOUT(windowGeometry(window),
                              QRect(centred - QPoint(0, 8), QSize(800, 582)), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->rankingRequests() >= 1, Patience);

    // The page fills the window; the close box sits on top in its corner.
    const QRect shown = windowGeometry(window);
    QTRY_COMPARE_WITH_TIMEOUT(screenColour(shown.center()), pageColour, Patience);
    // The box spans x 783 to 799 and y 0 to 16. Probes at x 782 and y 17 must show the page, and
    // (799, 16) the box.
    QTRY_COMPARE_WITH_TIMEOUT(screenColour(shown.topLeft() + QPoint(783, 0)), QColor(64, 0, 0),
                              Patience);
    QCOMPARE(screenColour(shown.topLeft() + QPoint(782, 0)), pageColour);
    QCOMPARE(screenColour(shown.topLeft() + QPoint(799, 16)), QColor(64, 0, 0));
    QCOMPARE(screenColour(shown.topLeft() + QPoint(799, 17)), pageColour);
}

void StandingsTest::movesIntoTheStripAboveTheGame_data()
{
    QTest::addColumn<QRect>("strip");
    QTest::addColumn<QRect>("expected");
    // The client: its left edge, the top of the screen, 800 wide, as high as
    // its own top; X11 keeps at least one pixel of an empty strip.
    QTest::newRow("strip of 120") << QRect(240, 0, 800, 120) << QRect(240, 0, 800, 120);
    // A height of 0 is expected to become 1.
    QTest::newRow("strip of 0") << QRect(240, 0, 800, 0) << QRect(240, 0, 800, 1);
    // The last row restores the full size, so the close test sees the whole window.
    QTest::newRow("back to full size") << QRect(100, 50, 800, 582) << QRect(100, 50, 800, 582);
}

void StandingsTest::movesIntoTheStripAboveTheGame()
{
    QFETCH(QRect, strip);
    QFETCH(QRect, expected);
    const WindowId window = findWindowByCaption(caption);
    QVERIFY(window != 0);
    // Checking the pid confirms the window found is the shared viewer's.
    QCOMPARE(Viewer::ownerPid(window), m_viewer->process().processId());
    QVERIFY(moveWindow(window, strip));
    QTRY_COMPARE_WITH_TIMEOUT(windowGeometry(window), expected, Patience);
    QVERIFY(m_viewer->running());
}

// Closes the shared viewer; the tests after this one start their own.
void StandingsTest::endsWhenAskedToClose()
{
    const WindowId window = findWindowByCaption(caption);
    QVERIFY(window != 0);
    QVERIFY(requestClose(window));
    QVERIFY2(m_viewer->process().waitForFinished(Patience), m_viewer->output().constData());
    QCOMPARE(m_viewer->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_viewer->process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(findWindowByCaption(caption), WindowId(0), Patience);
}

void StandingsTest::endsOnAClickOnItsXBox()
{
    Viewer viewer(m_site->address());
    QTRY_VERIFY2_WITH_TIMEOUT(viewer.window() != 0, viewer.output().constData(), Patience);
    const WindowId window = viewer.window();
    // Wait for the box to be drawn, so the click lands on a window that is
    // ready for it.
    QTRY_COMPARE_WITH_TIMEOUT(screenColour(windowGeometry(window).topLeft() + QPoint(783, 0)),
                              QColor(64, 0, 0), Patience);
    // (791, 8) lies inside the box, which spans 783 to 799 across and 0 to 16 down.
    click(window, QPoint(791, 8));
    QVERIFY2(viewer.process().waitForFinished(Patience), viewer.output().constData());
    QCOMPARE(viewer.process().exitCode(), 0);

    // A click beside the box leaves the viewer open.
    Viewer other(m_site->address());
    QTRY_VERIFY2_WITH_TIMEOUT(other.window() != 0, other.output().constData(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(screenColour(windowGeometry(other.window()).topLeft()
                                           + QPoint(783, 0)),
                              QColor(64, 0, 0), Patience);
    // (770, 8) is 13 pixels left of the box, on the page.
    click(other.window(), QPoint(770, 8));
    // Two seconds without exit is taken to mean the viewer stayed open.
    QVERIFY(!other.process().waitForFinished(2000));
    QVERIFY(requestClose(other.window()));
    QVERIFY(other.process().waitForFinished(Patience));
}

void StandingsTest::twoStartsGiveTwoWindowsWithTheSameCaption()
{
    Viewer first(m_site->address());
    Viewer second(m_site->address());
    QTRY_VERIFY2_WITH_TIMEOUT(first.window() != 0, first.output().constData(), Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(second.window() != 0, second.output().constData(), Patience);
    QVERIFY(first.window() != second.window());

    // The updater closes whichever window it finds first; the other stays.
    const WindowId found = findWindowByCaption(caption);
    // The lookup may return either window, so the test accepts both and then checks that only the
    // other viewer is left, by its id.
    QVERIFY(found == first.window() || found == second.window());
    Viewer &closed = found == first.window() ? first : second;
    Viewer &kept = found == first.window() ? second : first;
    QVERIFY(requestClose(found));
    QVERIFY(closed.process().waitForFinished(Patience));
    QVERIFY(kept.running());
    QCOMPARE(findWindowByCaption(caption), kept.window());
    QVERIFY(requestClose(findWindowByCaption(caption)));
    QVERIFY(kept.process().waitForFinished(Patience));
}

QTEST_MAIN(StandingsTest)
#include "StandingsTest.moc"
