/*
 * Builds the game's main window and starts its session machinery. The constructor creates the
 * drawing components, the UDP transport, the panels and the timers. FormCreate then checks for the
 * resource folder, fixes the window at 800 x 600, lays out the bag, shop and trader cells from the
 * layout numbers, and opens the socket on a random local port. Timer4 fires once to place the chat
 * bar and record the desktop size that full screen and closing later restore. Incoming datagrams
 * pass from uu to the protocol receiver with datagramHandlers, and ClearWorld and LeaveWorld stop
 * the session parts and empty the shared WorldState.
 */
#include "TForm1.h"

#include "Dialogs.h"
#include "MainWindowLayout.h"
#include "TImage.h"
#include "TPanel.h"

#include <dx/TDXDraw.h>
#include <dx/TDXImageList.h>
#include <dx/TDXInput.h>
#include <dx/TDXSpriteEngine.h>
#include <dx/TDXTimer.h>
#include <dx/TDXSound.h>
#include <dx/TDXWaveList.h>
#include <platform/Display.h>
#include <protocol/Settings.h>
#include <protocol/UdpTransport.h>
#include <protocol/WorldState.h>
#include <world/sprites/EntitySprites.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

namespace {

// Background for every panel created without its own colour.
const QColor teal(0, 128, 128);

// The timer is owned by `parent`, which deletes it, and is left stopped, so each user must start
// it.
QTimer *makeTimer(QObject *parent, const char *name, int interval)
{
    auto *t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    return t;
}

// The panel is owned by `parent`; `visible` decides whether it shows when the window first
// appears.
TPanel *makePanel(QWidget *parent, const char *name, QRect geometry, bool visible,
                  const QColor &color = teal)
{
    auto *p = new TPanel(parent, color);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(geometry);
    p->setVisible(visible);
    return p;
}

// The control starts with no picture; callers load one, and a failed load throws PictureLoadError.
TImage *makeImage(QWidget *parent, const char *name, QRect geometry)
{
    auto *i = new TImage(parent);
    i->setObjectName(QString::fromLatin1(name));
    i->setGeometry(geometry);
    return i;
}

}  // namespace

// The initializer picks the folder before the body runs, so the trailing slash below is added to
// whichever folder was chosen.
TForm1::TForm1(corvanth::WorldState &world, const corvanth::ClientSettings &settings, Dialogs &dialogs,
               const QString &programFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint),
      m_world(world),
      m_settings(settings),
      m_dialogs(dialogs),
      m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    // The slash lets FormCreate append "r" directly: "/game" becomes "/game/", and the check then
    // looks for "/game/r".
    if (!m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvanth - 幸存者"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);
    resize(812, 644);  // the designed size; creation sets the real one

    // The order matters: FormCreate uses DXDraw1, Panel3, Timer4, Timer6 and uu, and
    // createComponents makes all of them.
    createComponents();
    FormCreate();
}

TForm1::~TForm1()
{
    // This frees the sprites and the DX lists while the window's children still exist; QWidget
    // deletes the child widgets only after this body returns.
    destroyWorldSprites();
}

void TForm1::createComponents()
{
    // The draw surface must exist first, because the sprite engine is built on it.
    DXDraw1 = new TDXDraw(this);
    DXDraw1->setObjectName(QStringLiteral("DXDraw1"));
    DXDraw1->setGeometry(rect());
    // These two have no Qt parent, so destroyWorldSprites deletes them by hand.
    DXImageList1 = new TDXImageList;
    DXSpriteEngine1 = new TDXSpriteEngine(&DXDraw1->surface());
    DXInput1 = new TDXInput(nullptr, this);  // keys reach the frame loop whichever control has focus
    DXTimer1 = new TDXTimer(this);
    // The frame timer ticks every 10 ms but stays off here; ClearWorld is what turns it on.
    DXTimer1->setInterval(10);
    DXTimer1->setEnabled(false);
    DXSound1 = new TDXSound(this);
    DXWaveList1 = new TDXWaveList(DXSound1);
    DXWaveList1->addBuiltInSounds();

    uu = new corvanth::UdpTransport(this);
    uu->setObjectName(QStringLiteral("uu"));
    // The socket and the world model are given the same configured server, so code that reads
    // m_world.serverAddress sees the server the socket sends to.
    uu->setServer(m_settings.server);
    m_world.serverAddress = m_settings.server;
    // Every datagram the transport receives is passed to uuUDPRead.
    uu->setReceiver([this](const QByteArray &d) { uuUDPRead(d); });

    createPanels();
    createTimers();
}

void TForm1::createPanels()
{
    // Sibling panels stack in creation order, so Panel3, created last, is drawn over everything
    // else while it is shown.
    Panel5 = makePanel(this, "Panel5", QRect(0, 0, 809, 44), true, Qt::black);
    Image2 = makeImage(Panel5, "Image2", QRect(0, 0, 809, 44));
    Image3 = makeImage(Panel5, "Image3", QRect(770, 2, 30, 20));
    Image3->setCursor(Qt::PointingHandCursor);

    Panel1 = makePanel(this, "Panel1", QRect(675, 505, 120, 90), true, Qt::black);
    Image1 = makeImage(Panel1, "Image1", QRect(0, 0, 120, 90));

    Panel6 = makePanel(this, "Panel6", QRect(725, 21, 72, 276), false);
    // The ten side-menu buttons share their left edge and size and differ only in top, so one
    // table fills the members through pointers to them.
    struct MenuButton {
        TImage **image;
        const char *name;
        int top;
    };
    const MenuButton menu[] = {{&Image4, "Image4", 6},    {&Image5, "Image5", 31},   {&Image9, "Image9", 56},
                               {&Image11, "Image11", 81}, {&Image13, "Image13", 106}, {&Image21, "Image21", 130},
                               {&Image17, "Image17", 155}, {&Image19, "Image19", 180}, {&Image23, "Image23", 205},
                               {&Image7, "Image7", 251}};
    for (const MenuButton &b : menu) {
        *b.image = makeImage(Panel6, b.name, QRect(6, b.top, 60, 22));
        (*b.image)->setCursor(Qt::PointingHandCursor);
    }
    // Only Image11 is wired here; it switches between full screen and the saved desktop mode.
    connect(Image11, &TImage::clicked, this, &TForm1::ToggleFullScreen);

    Panel2 = makePanel(this, "Panel2", QRect(5, 525, 661, 64), false);
    Panel4 = makePanel(this, "Panel4", QRect(211, 96, 361, 296), false);

    Panel7 = makePanel(this, "Panel7", QRect(5, 505, 661, 23), false);
    Edit5 = new QLineEdit(Panel7);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setMaxLength(100);
    Edit6 = new QLineEdit(Panel7);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setMaxLength(16);
    // Creating the buttons in this order gives RadioButton1..4 these labels, and Timer4Timer
    // places them at left 425, 470, 515 and 560.
    const char *channels[] = {"营地", "周围", "单独", "团队"};
    QRadioButton **radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    for (int i = 0; i < 4; ++i) {
        *radios[i] = new QRadioButton(QString::fromUtf8(channels[i]), Panel7);
        (*radios[i])->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
    }
    ClearChatLabel = new QLabel(QStringLiteral("清屏"), Panel7);
    ClearChatLabel->setObjectName(QStringLiteral("ClearChatLabel"));
    ClearChatLabel->setCursor(Qt::PointingHandCursor);

    Panel8 = makePanel(this, "Panel8", QRect(1, 45, 154, 188), false);
    Panel9 = makePanel(this, "Panel9", QRect(264, 77, 257, 372), false);
    Panel11 = makePanel(this, "Panel11", QRect(150, 50, 500, 500), false);
    Panel12 = makePanel(this, "Panel12", QRect(80, 168, 417, 153), false);

    // Panel3 starts at the designed size and is then kept filling the window. FormCreate calls
    // realign after fixing the size, because the resize it causes may not reach the filter before
    // the window is shown.
    Panel3 = makePanel(this, "Panel3", rect(), true, Qt::black);
    Panel3->setAlignClient(true);
    Image10 = makeImage(Panel3, "Image10", QRect(0, 0, 800, 600));
    Image25 = makeImage(Panel3, "Image25", QRect(0, 0, 800, 600));
    // The title picture lies over the loading picture, hidden until it is shown.
    Image25->hide();
    ProgressBar1 = new QProgressBar(Panel3);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(200, 540, 400, 16);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
}

void TForm1::createTimers()
{
    // Intervals are in milliseconds. Only Timer4 and Timer6 are connected in this file; all ten
    // start stopped.
    Timer1 = makeTimer(this, "Timer1", 1000);
    Timer2 = makeTimer(this, "Timer2", 5000);
    Timer3 = makeTimer(this, "Timer3", 60000);
    Timer4 = makeTimer(this, "Timer4", 1000);
    Timer6 = makeTimer(this, "Timer6", 1000);
    Timer7 = makeTimer(this, "Timer7", 300);
    Timer8 = makeTimer(this, "Timer8", 1000);
    Timer9 = makeTimer(this, "Timer9", 500);
    Timer10 = makeTimer(this, "Timer10", 1000);
    Timer11 = makeTimer(this, "Timer11", 300);
    connect(Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);
    connect(Timer6, &QTimer::timeout, this, &TForm1::Timer6Timer);
}

// Bag cell n goes to bagCell(n). For example, n = 37 gives row 2, column 1, so the cell sits at
// left 18·1−11 = 7 and top 18·2−11 = 25 on Panel2.
void TForm1::createItemCells()
{
    using namespace corvanth::layout;
    // The path uses backslashes and is relative to the folder FormCreate made current; TImage
    // turns it into a path this system can open.
    const QString empty = QStringLiteral("r\\map\\bb\\0.bmp");
    for (int n = 1; n <= bagCells; ++n) {
        const Place at = bagCell(n);
        auto *cell = makeImage(Panel2, "", QRect(at.left, at.top, 18, 18));
        cell->setObjectName(QStringLiteral("ima_%1").arg(n));
        cell->setCenter(true);
        cell->loadFromFile(empty);
        // `n` is captured by value, so each cell reports its own slot number.
        connect(cell, &TImage::clicked, this, [this, n] { emit bagCellClicked(n); });
        connect(cell, &TImage::doubleClicked, this, [this, n] { emit bagCellDoubleClicked(n); });
        // Slots start at 1, so BagSlotImages[0] stays null.
        BagSlotImages[static_cast<std::size_t>(n)] = cell;
    }
    // Row 2, column 3 is named imagm_7 ((2−1)·4+3). It sits at (90·3−82, 20·2+18) = (188, 58) and
    // is stored at list index (3−1)·9+(2−1) = 19.
    for (int row = 1; row <= shopRows; ++row) {
        for (int column = 1; column <= shopColumns; ++column) {
            const Place at = shopCell(row, column);
            auto *cell = makeImage(Panel4, "", QRect(at.left, at.top, 85, 18));
            cell->setObjectName(QStringLiteral("imagm_%1").arg(shopCellNumber(row, column)));
            cell->loadFromFile(empty);
            const int index = shopListIndex(row, column);
            connect(cell, &TImage::clicked, this, [this, index] { emit shopCellClicked(index); });
            ShopListImages[static_cast<std::size_t>(index)] = cell;
        }
    }
    // List indices 0..23 are all of columns 1 and 2 and rows 1..6 of column 3; the other 12 cells
    // keep the empty picture.
    for (std::size_t i = 0; i < shopPictureCodes.size(); ++i)
        ShopListImages[i]->loadFromFile(QStringLiteral("r\\map\\bb\\%1.bmp").arg(shopPictureCodes[i]));
    // Trader cell n sits at left 35n+65, so cell 1 is at 100 and cell 9 is at 380.
    for (int n = 1; n <= traderCells; ++n) {
        const Place at = traderCell(n);
        auto *cell = makeImage(Panel12, "", QRect(at.left, at.top, 25, 34));
        cell->setObjectName(QStringLiteral("imagm1_%1").arg(n));
        cell->loadFromFile(QStringLiteral("r\\map\\00000.bmp"));
        connect(cell, &TImage::clicked, this, [this, n] { emit traderCellClicked(n); });
        TraderImages[static_cast<std::size_t>(n)] = cell;
    }
}

// This runs once, from the constructor. It either schedules a close or finishes setting up the
// window and opens the socket.
void TForm1::FormCreate()
{
    // Every relative picture path loaded below resolves against the program folder, because that
    // folder becomes the current one.
    QDir::setCurrent(m_programFolder);
    // Without "r" nothing further is built. Timer6 closes the window one second later, from the
    // event loop, because the constructor is still running at this point.
    if (!QDir(m_programFolder + QStringLiteral("r")).exists()) {
        m_resourceFolderMissing = true;
        m_dialogs.showMessage(QStringLiteral("没有找到资源文件夹，请重新解压文件包。"));
        Timer6->start();
        return;
    }
    // A hidden window may not receive its resize event until it is shown, so the surface and
    // Panel3 are refitted here by hand.
    setFixedSize(800, 600);
    DXDraw1->setGeometry(rect());
    Panel3->realign();
    // The first picture that fails stops the rest; cells made before it stay in place.
    try {
        createItemCells();
        Image10->loadFromFile(QStringLiteral("r\\map\\logo1.jpg"));
        Image2->loadFromFile(QStringLiteral("r\\map\\xxx.bmp"));
    } catch (const PictureLoadError &e) {
        // As with any picture that fails to load: the error box, and the rest
        // of the creation is skipped.
        m_dialogs.showError(QString::fromStdString(e.what()));
        return;
    }
    // The sector table is zeroed column by column.
    DXWaveList1->setVolumeAll(m_world.soundVolume);
    for (auto &column : m_world.sectorTable)
        column.fill(0);
    // Timer4 fires once, one second later, to place the chat bar.
    Timer4->start();

    // A new local port each start, 9000..9999; if another program holds the
    // one drawn, draw again rather than run without a socket.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // bounded(1000) yields 0..999, so the local port falls in 9000..9999.
        uu->setLocalPort(static_cast<quint16>(9000 + QRandomGenerator::global()->bounded(1000)));
        if (uu->openSocket())
            break;
    }
}

// This is a one-shot: it stops itself, then saves the desktop size that ToggleFullScreen and
// FormCloseQuery return to.
void TForm1::Timer4Timer()
{
    Timer4->stop();
    const QSize desktop = corvanth::platform::desktopSize();
    m_world.savedScreenWidth = desktop.width();
    m_world.savedScreenHeight = desktop.height();

    // The positions are relative to each control's parent panel.
    Panel1->setGeometry(675, 505, 120, 90);
    Panel2->move(5, 525);
    Panel7->move(5, 505);
    Edit5->setGeometry(32, 1, 392, 22);
    Edit6->setGeometry(607, 1, 53, 22);
    RadioButton1->move(425, 4);
    RadioButton2->move(470, 4);
    RadioButton3->move(515, 4);
    RadioButton4->move(560, 4);
    ClearChatLabel->move(4, 4);
}

// This is a one-shot close. It goes through closeEvent, so a full-screen mode is restored first.
void TForm1::Timer6Timer()
{
    Timer6->stop();
    close();
}

// The span points into `datagram`'s own bytes without copying, so it is valid only for this call.
void TForm1::uuUDPRead(const QByteArray &datagram)
{
    corvanth::receiveDatagram(
        m_world,
        std::span(reinterpret_cast<const std::uint8_t *>(datagram.constData()),
                  static_cast<std::size_t>(datagram.size())),
        datagramHandlers);
}

// Width and height are narrowed to 16 bits before they reach the platform call.
bool TForm1::SetDisplayMode(int width, int height)
{
    return corvanth::platform::setDisplayMode(static_cast<std::uint16_t>(width),
                                              static_cast<std::uint16_t>(height));
}

// The surface is finalized before the mode change and initialized after it, so it is rebuilt for
// the new mode. Leaving full screen restores the saved size; entering it first saves the current
// desktop size, then switches to 800 x 600.
void TForm1::ToggleFullScreen()
{
    DXDraw1->finalize();
    if (m_world.fullScreenOn == 1) {
        m_world.fullScreenOn = 0;
        SetDisplayMode(m_world.savedScreenWidth, m_world.savedScreenHeight);
    } else {
        m_world.fullScreenOn = 1;
        const QSize desktop = corvanth::platform::desktopSize();
        m_world.savedScreenWidth = desktop.width();
        m_world.savedScreenHeight = desktop.height();
        SetDisplayMode(800, 600);
    }
    DXDraw1->initialize();
}

// Closing is never refused. If full screen is on, the saved desktop mode is restored before the
// window goes.
void TForm1::FormCloseQuery(bool &canClose)
{
    if (m_world.fullScreenOn == 1)
        SetDisplayMode(m_world.savedScreenWidth, m_world.savedScreenHeight);
    canClose = true;
}

// This maps Qt's close event onto the FormCloseQuery handler.
void TForm1::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

// The window is centred on its screen only on its first show; later shows keep wherever it was
// moved.
void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    if (const QScreen *screen = this->screen()) {
        QRect area = frameGeometry();
        area.moveCenter(screen->geometry().center());
        move(area.topLeft());
    }
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    DXDraw1->setGeometry(rect());  // the surface fills the window
}

// The entity tables are emptied first, then the NPC slots from appendLimit+1 up to capacity are
// deleted and set to null. The own entity and the target marker are deleted next, and the engine
// and lists that the sprites used go last.
void TForm1::destroyWorldSprites()
{
    // The world model outlives the window; leave it holding no sprite of an
    // engine that is about to go.
    corvanth::clearEntityTables(m_world);
    for (int slot = decltype(m_world.npcTable)::appendLimit + 1; slot <= decltype(m_world.npcTable)::capacity; ++slot) {
        delete m_world.npcTable.at(slot);
        m_world.npcTable.set(slot, nullptr);
    }
    delete m_world.ownEntity;
    m_world.ownEntity = nullptr;
    delete m_world.targetMarker;
    m_world.targetMarker = nullptr;
    m_world.targetMarkerShown = 0;
    delete DXSpriteEngine1;
    DXSpriteEngine1 = nullptr;
    delete DXImageList1;
    DXImageList1 = nullptr;
    delete DXWaveList1;
    DXWaveList1 = nullptr;
}

// Input and drawing pause while the tables are emptied, then the frame loop, the socket and Timer1
// run again.
void TForm1::ClearWorld()
{
    uu->closeSocket();
    Timer1->stop();
    Timer11->stop();
    DXTimer1->setEnabled(false);
    if (m_world.ownEntity)
        m_world.ownEntity->record.clothes = -1;  // the next own update re-dresses
    corvanth::clearEntityTables(m_world);
    DXTimer1->setEnabled(true);
    uu->openSocket();
    Timer1->start();
}

// This also turns off automatic mode, resets the tutorial step and the in-world flag, and
// finalizes the draw surface.
void TForm1::LeaveWorld()
{
    Timer11->stop();
    if (m_world.autoMode != 0) {
        m_world.autoMode = 0;
        if (m_world.ownEntity)
            m_world.ownEntity->RouteStep = 0;
        m_world.statusLine = QStringLiteral("停止自动操作，切换手动操作模式！");
    }
    uu->closeSocket();
    Timer1->stop();
    Timer2->stop();
    DXTimer1->setEnabled(false);
    corvanth::clearEntityTables(m_world);
    m_world.tutorialStep = 0;
    m_world.inWorld = 0;
    DXDraw1->finalize();
}
