/*
 * Qt Test cases that build a TForm1 over a fresh WorldState, the shared ClientSettings and a
 * RecordingDialogs, then check its layout, timers, socket and world-reset behaviour. initTestCase
 * writes one resource pack into a temporary folder and sets a local server address. Every case
 * except the missing-folder one passes that folder to the form. Each case builds its own form on
 * the stack, so timers and sockets started in one case end with it. The recorder keeps each
 * message and error for comparison, and its No answers keep a question from blocking a case.
 */
#include <Dialogs.h>
#include <TForm1.h>
#include <TImage.h>
#include <TPanel.h>

#include <ResourcePack.h>
#include <dx/TDXDraw.h>
#include <dx/TDXSpriteEngine.h>
#include <dx/TDXTimer.h>
#include <platform/Display.h>
#include <protocol/Settings.h>
#include <protocol/UdpTransport.h>
#include <protocol/WorldState.h>
#include <world/sprites/EntitySprites.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <set>

namespace {

// Records what the window would have shown and answers every question No.
class RecordingDialogs : public Dialogs {
public:
    // Appended in call order; the missing-folder case compares the whole list, so an extra message
    // fails as well as a wrong one.
    QStringList messages, errors;
    void showMessage(const QString &text) override { messages << text; }
    bool askYesNo(const QString &, const QString &) override { return false; }
    void showError(const QString &text) override { errors << text; }
};

}  // namespace

class TForm1Test : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all cases; the check treats a non-empty return from writeResourcePack as
    // failure, and every layout case below reads its pictures from this folder.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(corvanth::resgen::writeResourcePack(m_folder.path() + QStringLiteral("/r")).isEmpty());
        // Every form in this suite is built with this loopback address and port.
        m_settings.server = {QStringLiteral("127.0.0.1"), 9688};
    }

    // Checks the bag cells, shop list and trader pictures by object name, geometry and picture
    // content from the generated pack.
    void cellsHaveTheirNamesPlacesAndPictures()
    {
        corvanth::WorldState world;
        RecordingDialogs dialogs;
        TForm1 form(world, m_settings, dialogs, m_folder.path());
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(dialogs.errors.isEmpty());
        // The form starts at 800 x 600, the same size as the Panel3 geometry checked in the next
        // case.
        QCOMPARE(form.size(), QSize(800, 600));

        // BagSlotImages is indexed 1..100, so index n holds the cell named ima_n; index 0 is not
        // checked.
        for (int n = 1; n <= 100; ++n)
            QCOMPARE(form.BagSlotImages[n]->objectName(), QStringLiteral("ima_%1").arg(n));
        // Exactly 100 TImage children under Panel2 means the bag panel holds no other picture.
        QCOMPARE(form.Panel2->findChildren<TImage *>().size(), 100);
        // Cell 37 is found by name from the form rather than through the array, so this also
        // proves findChild reaches it.
        TImage *cell37 = form.findChild<TImage *>(QStringLiteral("ima_37"));
        QVERIFY(cell37);
        QCOMPARE(cell37->geometry(), QRect(7, 25, 18, 18));
        QVERIFY(cell37->center());

        // Index 9 carries the name imagm_2, so for shop entries the array index and the number in
        // the object name differ.
        TImage *entry9 = form.ShopListImages[9];
        QCOMPARE(entry9->objectName(), QStringLiteral("imagm_2"));
        QCOMPARE(entry9->geometry(), QRect(98, 38, 85, 18));
        // Both sides are converted to RGB32 so that a difference in stored pixel format alone does
        // not fail the comparison.
        const QImage expected(m_folder.path() + QStringLiteral("/r/map/bb/-21281.bmp"));
        QCOMPARE(entry9->picture().toImage().convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
        // Entries past the 24 shop pictures keep the empty-slot picture.
        const QImage empty(m_folder.path() + QStringLiteral("/r/map/bb/0.bmp"));
        QCOMPARE(form.ShopListImages[24]->picture().toImage().convertToFormat(QImage::Format_RGB32),
                 empty.convertToFormat(QImage::Format_RGB32));

        // Trader pictures are 1-based like the bag cells: index 1 is imagm1_1.
        QCOMPARE(form.TraderImages[1]->objectName(), QStringLiteral("imagm1_1"));
        QCOMPARE(form.TraderImages[9]->geometry(), QRect(380, 33, 25, 34));
    }

    // Checks each panel's geometry and visibility right after construction, then the intervals and
    // idle state of the timers.
    void panelsAndTimersAsCreated()
    {
        corvanth::WorldState world;
        RecordingDialogs dialogs;
        TForm1 form(world, m_settings, dialogs, m_folder.path());
        struct Expect {
            TPanel *panel;
            QRect geometry;
            bool visible;
        };
        // Visibility is tested with isVisibleTo(&form) because the form itself is never shown in
        // this case; Panel3 is the only panel sized like the whole form.
        const Expect panels[] = {
            {form.Panel5, {0, 0, 809, 44}, true},     {form.Panel1, {675, 505, 120, 90}, true},
            {form.Panel6, {725, 21, 72, 276}, false}, {form.Panel2, {5, 525, 661, 64}, false},
            {form.Panel4, {211, 96, 361, 296}, false}, {form.Panel7, {5, 505, 661, 23}, false},
            {form.Panel8, {1, 45, 154, 188}, false},  {form.Panel9, {264, 77, 257, 372}, false},
            {form.Panel11, {150, 50, 500, 500}, false}, {form.Panel12, {80, 168, 417, 153}, false},
            {form.Panel3, {0, 0, 800, 600}, true},
        };
        for (const Expect &e : panels) {
            QCOMPARE(e.panel->geometry(), e.geometry);
            QCOMPARE(e.panel->isVisibleTo(&form), e.visible);
        }
        // The login screen lies over everything else.
        QCOMPARE(form.childAt(400, 300)->parentWidget() == form.Panel3 || form.childAt(400, 300) == form.Panel3, true);

        // Each listed timer has its interval set at construction but is not yet running.
        const std::pair<QTimer *, int> timers[] = {{form.Timer1, 1000}, {form.Timer2, 5000}, {form.Timer3, 60000},
                                                   {form.Timer6, 1000}, {form.Timer7, 300},   {form.Timer8, 1000},
                                                   {form.Timer9, 500},  {form.Timer11, 300}};
        for (const auto &[timer, interval] : timers) {
            QCOMPARE(timer->interval(), interval);
            QVERIFY(!timer->isActive());
        }
        QCOMPARE(form.DXTimer1->interval(), 10);
        QVERIFY(!form.DXTimer1->enabled());
        QVERIFY(form.Timer4->isActive());  // the start-up tick is on its way
    }

    // Waits until Timer4 is no longer active, up to 5 seconds, then checks the chat-row layout and
    // the screen width it stores in the world.
    void startUpTickLaysOutTheLowerPanels()
    {
        corvanth::WorldState world;
        RecordingDialogs dialogs;
        TForm1 form(world, m_settings, dialogs, m_folder.path());
        // QTRY polls while running the event loop, so Timer4's handler gets to fire inside this
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!form.Timer4->isActive(), 5000);
        QCOMPARE(form.Panel7->pos(), QPoint(5, 505));
        QCOMPARE(form.Edit5->geometry(), QRect(32, 1, 392, 22));
        QCOMPARE(form.Edit6->geometry(), QRect(607, 1, 53, 22));
        QCOMPARE(form.RadioButton4->pos(), QPoint(560, 4));
        // Only a positive width is required, since the real screen size depends on the machine
        // running the test.
        QVERIFY(world.savedScreenWidth > 0);
    }

    void centredOnTheDesktopWhenFirstShown()
    {
        corvanth::WorldState world;
        RecordingDialogs dialogs;
        TForm1 form(world, m_settings, dialogs, m_folder.path());
        form.show();
        // The window must be exposed before its frame geometry is final; the centre check then
        // allows 2 pixels of rounding.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint screenCentre = form.screen()->geometry().center();
        QVERIFY((form.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
        // Passes when the window has no title hint or is frameless.
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowTitleHint) || form.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    // Six forms in turn must each open their socket on a port in 9000..9999; at least two distinct
    // ports among them shows the port is not fixed.
    void eachStartTakesANewPortInRange()
    {
        std::set<quint16> ports;
        for (int i = 0; i < 6; ++i) {
            corvanth::WorldState world;
            RecordingDialogs dialogs;
            TForm1 form(world, m_settings, dialogs, m_folder.path());
            QVERIFY(form.uu->isOpen());
            const quint16 port = form.uu->localPort();
            QVERIFY(port >= 9000 && port <= 9999);
            ports.insert(port);
        }
        // Repeats are allowed; only all six landing on the same port fails.
        QVERIFY(ports.size() > 1);
    }

    // A bare temporary folder holds no resources: the form must report it once, open no socket,
    // skip the loading tick and hide itself later while Timer6 (1000 ms) runs.
    void missingResourceFolderShowsTheMessageAndCloses()
    {
        QTemporaryDir bare;
        corvanth::WorldState world;
        RecordingDialogs dialogs;
        TForm1 form(world, m_settings, dialogs, bare.path());
        form.show();
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("没有找到资源文件夹，请重新解压文件包。")});
        QVERIFY(form.resourceFolderMissing());
        QVERIFY(!form.uu->isOpen());        // no socket traffic
        QVERIFY(!form.Timer4->isActive());  // and no loading
        QVERIFY(form.Timer6->isActive());
        QElapsedTimer t;
        t.start();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 5000);
        // 900 rather than 1000 leaves room for timer slack around Timer6's interval.
        QVERIFY(t.elapsed() >= 900);
    }

    // Runs ClearWorld on an empty world and again with sprites in place, then LeaveWorld, checking
    // the tables, socket and timers after each.
    void clearWorldEmptiesTablesAndRestarts()
    {
        corvanth::WorldState world;
        RecordingDialogs dialogs;
        TForm1 form(world, m_settings, dialogs, m_folder.path());
        // Even on an empty world ClearWorld opens the socket and starts Timer1 and DXTimer1.
        form.ClearWorld();
        QCOMPARE(world.characterTable.count(), 0);
        QVERIFY(form.uu->isOpen());
        QVERIFY(form.Timer1->isActive());
        QVERIFY(form.DXTimer1->enabled());

        // Equipment -1 makes the next own record re-dress the player.
        world.ownEntity = form.DXSpriteEngine1->create<TPlayerSprite>();
        world.ownEntity->record.clothes = 21;
        auto *zombie = form.DXSpriteEngine1->create<TEnemy3>();
        zombie->record.name = "z";
        // append returns the new slot index, which set then fills with the zombie sprite.
        world.characterTable.set(world.characterTable.append(), zombie);
        form.ClearWorld();
        QCOMPARE(world.ownEntity->record.clothes, -1);
        QCOMPARE(world.characterTable.count(), 0);
        // One sprite is left in the engine: the zombie went with its table slot, while ownEntity
        // was never put in any table.
        QCOMPARE(form.DXSpriteEngine1->count(), 1);

        // A nonzero autoMode gives LeaveWorld an automatic mode to stop, which sets autoMode to 0
        // and writes the status line.
        world.autoMode = 2;
        form.LeaveWorld();
        QCOMPARE(world.autoMode, 0);
        QCOMPARE(world.statusLine, QStringLiteral("停止自动操作，切换手动操作模式！"));
        QVERIFY(!form.uu->isOpen());
        QVERIFY(!form.Timer1->isActive());
        QVERIFY(!form.DXTimer1->enabled());
        // LeaveWorld undoes what ClearWorld started: socket closed, both timers stopped, inWorld
        // 0.
        QCOMPARE(world.inWorld, 0);
    }

    void fullScreenTwiceRestoresTheDesktop()
    {
        if (qEnvironmentVariableIsEmpty("CORVANTH_TEST_XVFB"))
            QSKIP("changes the desktop resolution: only on the test script's own Xvfb");
        corvanth::WorldState world;
        RecordingDialogs dialogs;
        TForm1 form(world, m_settings, dialogs, m_folder.path());
        // The first toggle saves this size into the world; the second must put the desktop back to
        // it.
        const QSize before = corvanth::platform::desktopSize();
        form.ToggleFullScreen();
        QCOMPARE(world.fullScreenOn, 1);
        QCOMPARE(QSize(world.savedScreenWidth, world.savedScreenHeight), before);
        form.ToggleFullScreen();
        QCOMPARE(world.fullScreenOn, 0);
        QCOMPARE(corvanth::platform::desktopSize(), before);
        // After switching back the drawing surface must still accept drawing.
        QVERIFY(form.DXDraw1->canDraw());

        // Closing while switched restores the saved resolution as well.
        form.ToggleFullScreen();
        // canClose starts false so the check proves FormCloseQuery itself set it true.
        bool canClose = false;
        form.FormCloseQuery(canClose);
        QVERIFY(canClose);
        QCOMPARE(corvanth::platform::desktopSize(), before);
    }

private:
    // Created with the test object and, with QTemporaryDir's default auto-removal, deleted with
    // it, taking the resource pack along.
    QTemporaryDir m_folder;
    corvanth::ClientSettings m_settings;
};

// Creates the application object the widgets need and runs every private slot in declaration
// order.
QTEST_MAIN(TForm1Test)
#include "TForm1Test.moc"
