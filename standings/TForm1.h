#pragma once

#include <QUrl>
#include <QWidget>

class ClickPanel;
class QTimer;
class QWebEngineView;

// The leaderboard viewer's one window: a borderless, always-on-top tool
// window showing the operator's ranking page, with a small "X" box that
// closes it.  Other programs find it by its caption, move it and ask it to
// close.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(const QUrl &rankingPage, QWidget *parent = nullptr);

    void FormCreate();
    void Timer1Timer();
    void Panel1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QUrl m_rankingPage;
    bool m_shownBefore = false;
    QWebEngineView *WebBrowser1;
    ClickPanel *Panel1;
    QTimer *Timer1;
};
