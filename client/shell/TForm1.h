#pragma once

#include <protocol/Receive.h>

#include <QString>
#include <QWidget>

#include <array>

class Dialogs;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTimer;
class TDXDraw;
class TDXImageList;
class TDXInput;
class TDXSpriteEngine;
class TDXTimer;
class TDXSound;
class TDXWaveList;
class TImage;
class TPanel;

namespace corvanth {
struct ClientSettings;
class UdpTransport;
struct WorldState;
}  // namespace corvanth

// The game's one main window: the drawing surface, every panel that lies on
// it, the item cells made at run time, the timers and the UDP socket.  Its
// handlers keep the names the rest of the client knows them by and hand the
// work to the subsystems.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // `programFolder` is where the program lives and the resource folder "r"
    // is looked for; empty means the executable's own folder.
    TForm1(corvanth::WorldState &world, const corvanth::ClientSettings &settings, Dialogs &dialogs,
           const QString &programFolder = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    // Desktop resolution for this session; false when the display lists no
    // mode or refuses.
    bool SetDisplayMode(int width, int height);
    void ToggleFullScreen();

    // Stops the frame loop, the socket and the session report while the
    // tables are emptied, then restarts them.
    void ClearWorld();
    // Leaves the session: stops everything the session runs and empties the
    // tables; nothing is restarted.
    void LeaveWorld();

    // The per-length datagram handlers that the protocol handlers fill in.
    corvanth::DatagramHandlers datagramHandlers;

    // Components, under the names the rest of the client uses.
    TDXDraw *DXDraw1 = nullptr;
    TDXTimer *DXTimer1 = nullptr;
    TDXInput *DXInput1 = nullptr;
    TDXImageList *DXImageList1 = nullptr;
    TDXSpriteEngine *DXSpriteEngine1 = nullptr;
    TDXSound *DXSound1 = nullptr;
    TDXWaveList *DXWaveList1 = nullptr;
    corvanth::UdpTransport *uu = nullptr;

    TPanel *Panel5 = nullptr;   // top status bar
    TPanel *Panel1 = nullptr;   // mini-map
    TPanel *Panel6 = nullptr;   // side menu
    TPanel *Panel2 = nullptr;   // bag
    TPanel *Panel4 = nullptr;   // camp shop
    TPanel *Panel7 = nullptr;   // chat bar
    TPanel *Panel8 = nullptr;   // team
    TPanel *Panel9 = nullptr;   // gold top-up
    TPanel *Panel11 = nullptr;  // world map
    TPanel *Panel12 = nullptr;  // trader
    TPanel *Panel3 = nullptr;   // loading and login screen

    TImage *Image1 = nullptr;   // mini-map picture
    TImage *Image2 = nullptr;   // top bar background
    TImage *Image3 = nullptr;   // opens the side menu
    TImage *Image10 = nullptr;  // loading picture
    TImage *Image25 = nullptr;  // title picture
    TImage *Image4 = nullptr, *Image5 = nullptr, *Image9 = nullptr, *Image11 = nullptr,
           *Image13 = nullptr, *Image21 = nullptr, *Image17 = nullptr, *Image19 = nullptr,
           *Image23 = nullptr, *Image7 = nullptr;  // side menu buttons
    QProgressBar *ProgressBar1 = nullptr;

    QLineEdit *Edit5 = nullptr;  // chat text
    QLineEdit *Edit6 = nullptr;  // private chat addressee
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr,
                 *RadioButton4 = nullptr;
    QLabel *ClearChatLabel = nullptr;

    QTimer *Timer1 = nullptr, *Timer2 = nullptr, *Timer3 = nullptr, *Timer4 = nullptr, *Timer6 = nullptr,
           *Timer7 = nullptr, *Timer8 = nullptr, *Timer9 = nullptr, *Timer10 = nullptr, *Timer11 = nullptr;

    // Bag cells 1..100 (index 0 unused), shop cells in list order (column by
    // column), trader cells 1..9 (index 0 unused).
    std::array<TImage *, 101> BagSlotImages{};
    std::array<TImage *, 36> ShopListImages{};
    std::array<TImage *, 10> TraderImages{};

    const QString &programFolder() const { return m_programFolder; }
    bool resourceFolderMissing() const { return m_resourceFolderMissing; }

    // Handlers.
    void FormCreate();
    void FormCloseQuery(bool &canClose);
    void Timer4Timer();
    void Timer6Timer();
    void uuUDPRead(const QByteArray &datagram);

signals:
    // A bag cell was clicked or double-clicked (slot 1..100), a shop cell
    // (list index 0..35) or a trader cell (1..9) was clicked.
    void bagCellClicked(int slot);
    void bagCellDoubleClicked(int slot);
    void shopCellClicked(int listIndex);
    void traderCellClicked(int number);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createComponents();
    void createPanels();
    void createTimers();
    void createItemCells();
    void destroyWorldSprites();

    corvanth::WorldState &m_world;
    const corvanth::ClientSettings &m_settings;
    Dialogs &m_dialogs;
    QString m_programFolder;
    bool m_resourceFolderMissing = false;
    bool m_shownBefore = false;
};
