/*
 * Runs the updater dialog as a five-step wizard in which each button enables the next: fetch the
 * signed list, load it into rows, compare the rows with local files, pick the stale files and
 * download them. The steps share the accepted list, the item indexes chosen for download and the
 * byte counters used for progress. Downloads go one file per Timer1 tick through a single Fetcher,
 * whose bytesFetched signal is reconnected for each list request. Messages and desktop actions go
 * through the Asker and Desktop interfaces.
 */
#include "TForm1.h"

#include "AtomicFile.h"
#include "Asker.h"
#include "Desktop.h"
#include "ListPath.h"
#include "ReleaseMemory.h"
#include "ReleaseSignature.h"
#include "ReleaseTool.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <platform/Window.h>

#include <algorithm>
#include <limits>

namespace corvanth::updater {

namespace {

constexpr int ClientWidth = 459;
constexpr int ClientHeight = 247;
constexpr int ListHeight = 137;

// Neither the list nor its signature is anywhere near this; a server that
// sends more is not one to listen to.
constexpr std::int64_t LargestListBytes = 16 << 20;

// Both tables share this layout and differ only in the last column's caption. Rows are read-only
// and selected whole, one at a time.
QTreeWidget *makeListView(QWidget *parent, const QString &lastColumn)
{
    auto *view = new QTreeWidget(parent);
    view->setColumnCount(5);
    view->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("文件名"), QStringLiteral("文件大小"),
                           QStringLiteral("校验值"), lastColumn});
    const int widths[] = {38, 100, 68, 68, 80};
    for (int i = 0; i < 5; ++i)
        view->setColumnWidth(i, widths[i]);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0;"
                                       " border-bottom: 1px solid #d0d0d0; }"));
    return view;
}

QPushButton *makeButton(QWidget *parent, const QString &text, int x, int y, bool enabled)
{
    auto *button = new QPushButton(text, parent);
    button->setGeometry(x, y, 75, 25);
    button->setEnabled(enabled);
    return button;
}

// Column 4 holds the status text, which later steps read back and compare.
void addRow(QTreeWidget *view, int number, const ListEntry &entry, const QString &result)
{
    auto *row = new QTreeWidgetItem(view);
    row->setText(0, QString::number(number));
    row->setText(1, entry.path);
    row->setText(2, entry.sizeText);
    row->setText(3, entry.crc);
    row->setText(4, result);
}

// Progress bars count in int; scale byte counts that would not fit.
int barValue(std::int64_t bytes, std::int64_t total)
{
    // Values pass through when the total fits an int. Otherwise both are divided by total /
    // INT_MAX + 1; for a 5,000,000,000-byte total that divisor is 3, so the full total maps to
    // 1,666,666,666.
    if (total <= std::numeric_limits<int>::max())
        return static_cast<int>(bytes);
    return static_cast<int>(bytes / (total / std::numeric_limits<int>::max() + 1));
}

}  // namespace

TForm1::TForm1(Context context, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(std::move(context))
{
    // A caller may inject its own Asker and Desktop; otherwise the form creates and owns defaults.
    // m_asker and m_desktop point at whichever applies, so neither is null after construction.
    if (!m_context.asker)
        m_ownAsker = std::make_unique<MessageBoxAsker>(this);
    if (!m_context.desktop)
        m_ownDesktop = std::make_unique<Desktop>();
    m_asker = m_context.asker ? m_context.asker : m_ownAsker.get();
    m_desktop = m_context.desktop ? m_context.desktop : m_ownDesktop.get();

    setWindowTitle(QStringLiteral("Corvanth-自动更新"));
    setFixedSize(ClientWidth, ClientHeight);
    platform::setAlwaysOnTop(this);

    ListView1 = makeListView(this, QStringLiteral("验证结果"));
    ListView1->setGeometry(0, 0, ClientWidth, ListHeight);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(0, ListHeight, ClientWidth, 16);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Label1 = new QLabel(QStringLiteral("本程序能帮助你检查Corvanth游戏是否需要更新！"), this);
    Label1->setGeometry(0, ListHeight + 16, ClientWidth, 24);
    Label1->setAlignment(Qt::AlignCenter);
    ListView2 = makeListView(this, QStringLiteral("处理结果"));
    // ListView2 starts hidden with zero height; step 4 swaps it into ListView1's place.
    ListView2->setGeometry(0, ListHeight + 40, ClientWidth, 0);
    ListView2->hide();

    // Only step 1 starts enabled, and each step enables the next when it finishes.
    Button6 = makeButton(this, QStringLiteral("1、获取"), 24, 184, true);
    Button5 = makeButton(this, QStringLiteral("2、载入"), 104, 184, false);
    Button2 = makeButton(this, QStringLiteral("3、验证"), 184, 184, false);
    Button7 = makeButton(this, QStringLiteral("4、刷选"), 264, 184, false);
    Button1 = makeButton(this, QStringLiteral("5、更新"), 344, 184, false);

    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setGeometry(0, ClientHeight - 16, ClientWidth, 16);
    ProgressBar2->setTextVisible(false);
    ProgressBar2->setRange(0, 100);
    ProgressBar2->setValue(0);

    // The developer tools sit below the visible area.
    Edit1 = new QLineEdit(this);
    // These controls sit at y 344 and below, beyond the fixed 247-pixel height, so they never
    // show. Edit1 still holds the folder that every step works in.
    Edit1->setGeometry(16, 344, 433, 21);
    Button3 = makeButton(this, QStringLiteral("遍历"), 16, 368, true);
    Button4 = makeButton(this, QStringLiteral("保存"), 104, 368, true);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(8, 400, 433, 97);

    // Timer1 repeats every second, but its handler stops it on entry, so each start yields one
    // tick. m_viewerWait polls every 100 ms.
    Timer1.setInterval(1000);
    Timer1.setSingleShot(false);
    m_viewerWait.setInterval(100);

    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(&m_viewerWait, &QTimer::timeout, this, &TForm1::waitForViewerClose);
    // bytesFetched is not connected here; each list request connects its own handler.
    connect(&m_fetcher, &Fetcher::started, this, &TForm1::onDownloadStarted);
    connect(&m_fetcher, &Fetcher::progress, this, &TForm1::onDownloadProgress);
    connect(&m_fetcher, &Fetcher::fileFetched, this, &TForm1::onFileFetched);
}

TForm1::~TForm1()
{
    // Stops any transfer still in progress before the form's members go away.
    m_fetcher.abort();
}

QString TForm1::folder() const
{
    // The folder is read from Edit1 at each call, so an edit there changes where later steps read
    // and write.
    return Edit1->text();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent runs on every show; m_shown limits the setup below to the first one.
    if (m_shown)
        return;
    m_shown = true;

    const QString parameters = m_context.arguments.join(u' ').trimmed();
    // The arguments are joined with spaces. When they begin with 更新, the text after those two
    // characters becomes the first status.
    if (parameters.startsWith(QStringLiteral("更新")))
        setStatus(parameters.mid(2));

    QString own = QDir(m_context.folder).absolutePath();
    if (!own.endsWith(u'/'))
        own += u'/';
    Edit1->setText(own);

    // A run that was killed mid-download may have left a temporary behind.
    sweepTemporaries(own);

    // Centres the dialog on the primary screen; without a screen it stays where it was placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The timers and the fetcher stop first, so no tick or download result arrives after closing.
    Timer1.stop();
    m_viewerWait.stop();
    m_fetcher.abort();
    QWidget::closeEvent(event);
    // m_closed makes finished fire only once, however many close events arrive.
    if (!m_closed) {
        m_closed = true;
        emit finished();
    }
}

void TForm1::setStatus(const QString &text)
{
    Label1->setText(text);
    emit statusChanged(text);
}

void TForm1::quit()
{
    close();
}

// Step 1: the signed update list.

void TForm1::Button6Click()
{
    // Restarting step 1 resets both progress bars and drops any earlier list before fetching
    // again.
    m_lastIndex = 0;
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    Button6->setEnabled(false);
    setStatus(QStringLiteral("正在下载更新列表，请稍后..."));
    m_list.reset();
    m_listBytes.clear();
    // Removes any handler left from an earlier request, so only onListFetched receives this
    // result.
    disconnect(&m_fetcher, &Fetcher::bytesFetched, this, nullptr);
    connect(&m_fetcher, &Fetcher::bytesFetched, this, &TForm1::onListFetched);
    // The same byte limit, 16 << 20 = 16,777,216, is passed for the list and for its signature.
    m_fetcher.fetchBytes(QUrl(m_context.settings.updateListUrl), LargestListBytes);
}

void TForm1::onListFetched(bool ok, const QByteArray &body)
{
    // Disconnects before the signature request starts, so that result goes only to
    // onSignatureFetched.
    disconnect(&m_fetcher, &Fetcher::bytesFetched, this, nullptr);
    if (!ok) {
        listFailed();
        return;
    }
    // The raw bytes are kept to check against the signature and to write to disk once accepted.
    m_listBytes = body;
    connect(&m_fetcher, &Fetcher::bytesFetched, this, &TForm1::onSignatureFetched);
    m_fetcher.fetchBytes(QUrl(m_context.settings.updateSignatureUrl), LargestListBytes);
}

void TForm1::onSignatureFetched(bool ok, const QByteArray &body)
{
    disconnect(&m_fetcher, &Fetcher::bytesFetched, this, nullptr);
    if (!ok) {
        listFailed();
        return;
    }
    // acceptList checks the list against the signature, the public key and the release installed
    // in the folder. A missing list or a failed write both end in listFailed, and the file is
    // written only after acceptance.
    ListCheck check = acceptList(m_listBytes, body, m_context.settings.publicKey,
                                 installedRelease(folder()));
    if (!check.list
        || !writeFileAtomically(QDir(folder()).filePath(QString::fromUtf16(DownloadedListName)),
                                m_listBytes)) {
        listFailed();
        return;
    }
    m_list = std::move(check.list);
    const QString done = QStringLiteral("成功获取更新列表，请点载入");
    setStatus(done);
    ListBox1->clear();
    ListBox1->addItems(m_list->lines);
    m_asker->showMessage(done);
    Button5->setEnabled(true);
}

void TForm1::listFailed()
{
    // Clears the half-fetched state and re-enables step 1 so the user can try again.
    m_list.reset();
    m_listBytes.clear();
    const QString failed = QStringLiteral("获取更新列表失败，请重试！");
    m_asker->showMessage(failed);
    setStatus(failed);
    Button6->setEnabled(true);
}

// Step 2: one row per listed file.

void TForm1::Button5Click()
{
    Button5->setEnabled(false);
    setStatus(QStringLiteral("正在载入更新列表，请稍后..."));
    ListView1->clear();
    // Rows are added in item order and numbered from 1, so row i of ListView1 matches
    // m_list->items[i]; steps 3 and 4 index the list by row.
    if (m_list) {
        int number = 0;
        for (const UpdateItem &item : m_list->items)
            addRow(ListView1, ++number, item.entry, QString::fromUtf16(AwaitingCheck));
    }
    setStatus(QStringLiteral("载入更新列表成功，请点验证！"));
    Button2->setEnabled(true);
}

// Step 3: compare each row with the local copy.

void TForm1::Button2Click()
{
    Button2->setEnabled(false);
    setStatus(QStringLiteral("正在核对更新项目，请稍后..."));
    // needsUpdate compares each item with its copy in the folder; without an accepted list the
    // loop does not run.
    for (int i = 0; m_list && i < ListView1->topLevelItemCount(); ++i) {
        const bool stale = needsUpdate(folder(), m_list->items[static_cast<std::size_t>(i)]);
        ListView1->topLevelItem(i)->setText(4, QString::fromUtf16(stale ? NeedsUpdate : UpToDate));
    }
    setStatus(QStringLiteral("核对更新项目完成，请点刷选！"));
    Button7->setEnabled(true);
}

// Step 4: the files to download.

void TForm1::Button7Click()
{
    Button7->setEnabled(false);
    setStatus(QStringLiteral("正在刷选更新项目，请稍后..."));
    ListView1->setGeometry(0, 0, ClientWidth, 0);
    ListView1->hide();
    ListView2->setGeometry(0, 0, ClientWidth, ListHeight);
    ListView2->show();

    ListView2->clear();
    m_downloads.clear();
    m_total = 0;
    for (int i = 0; m_list && i < ListView1->topLevelItemCount(); ++i) {
        // Selection reads back the status text written in step 3, so only rows marked as needing
        // an update are taken.
        if (ListView1->topLevelItem(i)->text(4) != QStringView(NeedsUpdate))
            continue;
        const UpdateItem &item = m_list->items[static_cast<std::size_t>(i)];
        // m_downloads holds item indexes, and each index's position plus one is its row number in
        // ListView2.
        m_downloads.push_back(static_cast<std::size_t>(i));
        addRow(ListView2, static_cast<int>(m_downloads.size()), item.entry, QString::fromUtf16(Waiting));
        m_total += item.size;
    }

    if (m_downloads.empty()) {
        // Everything listed is in place: this release is installed.
        if (m_list)
            rememberRelease(folder(), m_list->release);
        m_asker->showMessage(QStringLiteral("没有需要更新的文件，更新程序自动关闭！"));
        quit();
        return;
    }

    // Above LargestAutomaticUpdate nothing is downloaded. Yes opens the full client archive, No
    // shows a refusal and opens the home page, and the updater quits either way.
    if (m_total > LargestAutomaticUpdate) {
        setStatus(tooBigStatus(m_total));
        if (m_asker->askYesNo(QStringLiteral("更新太大，转向下载压缩包。"), tooBigQuestion(m_total))) {
            m_desktop->openInBrowser(m_context.settings.fullClientArchiveUrl);
        } else {
            m_asker->showMessage(tooBigRefusal(m_total));
            m_desktop->openInBrowser(m_context.settings.homePage);
        }
        quit();
        return;
    }

    setStatus(plannedStatus(m_downloads.size(), m_total));
    // m_lastIndex is the final position in m_downloads (2 for three files); onFileFetched compares
    // against it to know when to finish.
    m_lastIndex = static_cast<int>(m_downloads.size()) - 1;
    m_completed = 0;
    m_currentIndex = 0;
    // The overall bar's maximum is the total, scaled the same way as its values.
    ProgressBar2->setRange(0, barValue(m_total, m_total));
    ProgressBar2->setValue(0);
    Button1->setEnabled(true);
}

// Step 5: one file a tick.

void TForm1::Button1Click()
{
    Button1->setEnabled(false);
    // The first file starts after one second.
    Timer1.start();
}

const UpdateItem &TForm1::currentItem() const
{
    // Needs m_list set and m_currentIndex inside m_downloads.
    return m_list->items[m_downloads[static_cast<std::size_t>(m_currentIndex)]];
}

void TForm1::Timer1Timer()
{
    // Each tick handles one file; onFileFetched restarts the timer after a success.
    Timer1.stop();
    if (!m_list || m_currentIndex < 0 || static_cast<std::size_t>(m_currentIndex) >= m_downloads.size())
        return;
    if (QTreeWidgetItem *row = ListView2->topLevelItem(m_currentIndex)) {
        ListView2->setCurrentItem(row);
        ListView2->scrollToItem(row);
    }

    const UpdateItem &item = currentItem();
    if (isProgramFile(item.relativePath)) {
        // A running client is ended so that its program file can be replaced;
        // the leaderboard window is asked to close and given a moment to go.
        if (item.relativePath == QStringView(ClientProgram))
            m_desktop->endRunningClient();
        if (item.relativePath == QStringView(ViewerProgram) && m_desktop->viewerWindowOpen()
            && m_desktop->requestViewerClose()) {
            // The wait counter restarts from zero for each request to close the viewer.
            m_viewerWaited = 0;
            m_viewerWait.start();
            return;
        }
    }
    fetchCurrentFile();
}

void TForm1::waitForViewerClose()
{
    // Each tick adds 100 ms. The fetch goes ahead once the window is gone or m_viewerCloseWait has
    // passed, whichever comes first, even if the window is still open.
    m_viewerWaited += m_viewerWait.interval();
    if (m_desktop->viewerWindowOpen() && m_viewerWaited < m_viewerCloseWait)
        return;
    m_viewerWait.stop();
    fetchCurrentFile();
}

void TForm1::fetchCurrentFile()
{
    const UpdateItem &item = currentItem();
    const auto target = resolveInFolder(folder(), item.relativePath);
    // A path that does not resolve inside the folder is handled like a failed download.
    if (!target) {
        onFileFetched(false);
        return;
    }
    // The expectation passes the list's size, CRC and SHA-256 to the fetcher; program files are
    // marked executable.
    FileExpectation expectation;
    expectation.size = item.size;
    expectation.crc = item.entry.crc;
    expectation.sha256 = item.sha256;
    expectation.executable = isProgramFile(item.relativePath);
    m_fetcher.fetchFile(fileUrl(m_context.settings.updateFileBaseUrl, item.relativePath), *target,
                        expectation);
}

void TForm1::onFileFetched(bool ok)
{
    // On failure the index is not advanced, so pressing Button1 retries the same file.
    if (!ok) {
        m_asker->showMessage(QStringLiteral("下载失败,请重试"));
        Button1->setEnabled(true);
        return;
    }
    if (QTreeWidgetItem *row = ListView2->topLevelItem(m_currentIndex))
        row->setText(4, QString::fromUtf16(Updated));

    // After the last file the release is recorded as installed, the bar is filled and the user is
    // offered a start of the client before quitting.
    if (m_currentIndex == m_lastIndex) {
        rememberRelease(folder(), m_list->release);
        ProgressBar2->setValue(ProgressBar2->maximum());
        if (m_asker->askYesNo(QStringLiteral("更新完毕"), QStringLiteral("更新完毕，现在要运行游戏吗？")))
            m_desktop->startProgram(QDir(folder()).filePath(QString::fromUtf16(ClientProgram)));
        quit();
        return;
    }
    // The finished file's size is added before moving on, so the overall bar counts the next file
    // from there.
    m_completed += currentItem().size;
    ++m_currentIndex;
    Timer1.start();
}

void TForm1::onDownloadStarted()
{
    // The per-file bar gets a byte range only when more than one file is planned; with a single
    // file it keeps its 0..100 range.
    if (m_lastIndex > 0) {
        const std::int64_t size = currentItem().size;
        ProgressBar1->setRange(0, barValue(size, size));
    }
    ProgressBar1->setValue(ProgressBar1->minimum());
}

void TForm1::onDownloadProgress(std::int64_t received)
{
    // With a single planned file, progress reports change nothing on screen.
    if (m_lastIndex <= 0)
        return;
    const std::int64_t size = currentItem().size;
    ProgressBar1->setValue(barValue(received, size));
    ProgressBar2->setValue(barValue(m_completed + received, m_total));
    setStatus(progressText(m_downloads.size(), static_cast<std::size_t>(m_currentIndex),
                                 m_completed + received, m_total));
}

// Developer tools.

void TForm1::Button3Click()
{
    ListBox1->clear();
    // Each entry adds three list-box lines: path, size text and CRC. Button4Click saves the lines
    // in that layout.
    const FolderListing listing = walkClientFolder(folder());
    for (const ListEntry &entry : listing.entries)
        ListBox1->addItems({entry.path, entry.sizeText, entry.crc});
    QString text = QString::number(listing.entries.size());
    // Files that could not be listed are named after the count in the message.
    if (!listing.problems.isEmpty())
        text += QStringLiteral("\n\n未能列入：") + listing.problems.join(QStringLiteral("，"));
    m_asker->showMessage(text);
}

void TForm1::Button4Click()
{
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines.append(ListBox1->item(i)->text());
    const auto bytes = writeListLines(lines);
    // If writeListLines rejects the lines or the write fails, the same message appears and the
    // list box is kept; on success it is cleared.
    if (!bytes
        || !writeFileAtomically(QDir(folder()).filePath(QString::fromUtf16(SavedListName)), *bytes)) {
        m_asker->showMessage(QStringLiteral("无法保存更新列表！"));
        return;
    }
    ListBox1->clear();
}

}  // namespace corvanth::updater
