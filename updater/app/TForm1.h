#pragma once

#include "Fetcher.h"
#include "Settings.h"
#include "UpdatePlan.h"

#include <QByteArray>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvanth::updater {

class Asker;
class Desktop;

// The updater's window: five numbered steps that fetch the signed update
// list, load it, compare it with the client folder, pick the files that
// differ, and download them one a second; plus the two developer tools that
// list a folder.  The rules live in the core library; this class only wires
// them to the controls.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    struct Context {
        QString folder;          // the client folder (the program's own)
        QStringList arguments;   // command-line parameters, program name excluded
        UpdaterSettings settings;
        Asker *asker = nullptr;      // message boxes when null
        Desktop *desktop = nullptr;  // the OS layer when null
    };

    explicit TForm1(Context context, QWidget *parent = nullptr);
    ~TForm1() override;

    // For tests: a shorter stall time-out and pause between files.
    void setStallTimeout(int milliseconds) { m_fetcher.setStallTimeout(milliseconds); }
    void setViewerCloseWait(int milliseconds) { m_viewerCloseWait = milliseconds; }

    // Controls by their designer names.
    QTreeWidget *ListView1;
    QTreeWidget *ListView2;
    QProgressBar *ProgressBar1;
    QProgressBar *ProgressBar2;
    QLabel *Label1;
    QPushButton *Button6;  // 1、获取
    QPushButton *Button5;  // 2、载入
    QPushButton *Button2;  // 3、验证
    QPushButton *Button7;  // 4、刷选
    QPushButton *Button1;  // 5、更新
    QLineEdit *Edit1;
    QPushButton *Button3;  // 遍历
    QPushButton *Button4;  // 保存
    QListWidget *ListBox1;
    QTimer Timer1;

signals:
    void finished();  // the window closed itself or was closed
    void statusChanged(const QString &text);  // Label1's new text

public slots:
    void Button6Click();
    void Button5Click();
    void Button2Click();
    void Button7Click();
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString folder() const;
    void setStatus(const QString &text);
    void onListFetched(bool ok, const QByteArray &body);
    void onSignatureFetched(bool ok, const QByteArray &body);
    void listFailed();
    void fetchCurrentFile();
    void onFileFetched(bool ok);
    void onDownloadStarted();
    void onDownloadProgress(std::int64_t received);
    void waitForViewerClose();
    const UpdateItem &currentItem() const;
    void quit();

    Context m_context;
    std::unique_ptr<Asker> m_ownAsker;
    std::unique_ptr<Desktop> m_ownDesktop;
    Asker *m_asker;
    Desktop *m_desktop;
    Fetcher m_fetcher;
    bool m_shown = false;
    bool m_closed = false;

    QByteArray m_listBytes;
    std::optional<AcceptedList> m_list;
    std::vector<std::size_t> m_downloads;  // item indexes of ListView2's rows

    // Download state.
    int m_lastIndex = 0;
    std::int64_t m_total = 0;
    std::int64_t m_completed = 0;
    int m_currentIndex = 0;

    QTimer m_viewerWait;
    int m_viewerCloseWait = 5000;
    int m_viewerWaited = 0;
};

// Result texts of the rows.
inline constexpr char16_t AwaitingCheck[] = u"等待验证...";
inline constexpr char16_t UpToDate[] = u"不需要更新";
inline constexpr char16_t NeedsUpdate[] = u"需要更新";
inline constexpr char16_t Waiting[] = u"等待中...";
inline constexpr char16_t Updated[] = u"更新完成";

// The downloaded copy of the update list, and the one the developer tool saves.
inline constexpr char16_t DownloadedListName[] = u"Corvanth更新列表.txt";
inline constexpr char16_t SavedListName[] = u"更新列表.txt";

}  // namespace corvanth::updater
