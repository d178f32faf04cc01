/*
 * Builds the viewer's frameless, always-on-top tool window: a web view filling the window, with a
 * dark red "X" box in the top-right corner whose click closes the window and ends the program. The
 * constructor sets the styles and starts the timer, then FormCreate sizes the window and loads the
 * page. The first show centres the window on the primary screen, and the first tick lifts it 8
 * pixels and stops the timer.
 */
#include "TForm1.h"

#include "ClickPanel.h"
#include "StandingsSettings.h"

#include <platform/Window.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWebEngineView>

using namespace corvanth;

TForm1::TForm1(const QUrl &rankingPage, QWidget *parent)
    : QWidget(parent)
    , m_rankingPage(rankingPage)
    , WebBrowser1(new QWebEngineView(this))
    , Panel1(new ClickPanel(QStringLiteral("X"), this))
    , Timer1(new QTimer(this))
{
    setWindowTitle(QString::fromUtf8(standings::Caption));
    setWindowFlag(Qt::FramelessWindowHint);
    platform::setToolWindow(this);
    platform::setAlwaysOnTop(this);

    Panel1->setAutoFillBackground(true);
    QPalette colours = Panel1->palette();
    colours.setColor(QPalette::Window, QColor(64, 0, 0));
    colours.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(colours);
    connect(Panel1, &ClickPanel::clicked, this, &TForm1::Panel1Click);

    Timer1->setInterval(standings::TickIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();

    FormCreate();
}

void TForm1::FormCreate()
{
    resize(standings::FormSize);
    Panel1->setGeometry(standings::CloseBoxRect);
    // raise keeps the box above the web view, which was created first and covers the whole window.
    Panel1->raise();
    WebBrowser1->load(m_rankingPage);
}

void TForm1::Timer1Timer()
{
    // Stopping first makes the lift a one-time move.
    Timer1->stop();
    move(pos() - QPoint(0, standings::FirstTickLift));
}

void TForm1::Panel1Click()
{
    close();
}

void TForm1::showEvent(QShowEvent *event)
{
    // Only the first show centres, so later shows keep wherever other programs have moved the
    // window.
    if (!m_shownBefore) {
        m_shownBefore = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(standings::centredPosition(screen->geometry(), size()));
    }
    QWidget::showEvent(event);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    // The view follows the window's size, including an 800 by 1 strip set from outside.
    WebBrowser1->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Qt does not end the program when its last tool window closes.
    QWidget::closeEvent(event);
    // The program quits only when the close was accepted.
    if (event->isAccepted())
        QCoreApplication::quit();
}
