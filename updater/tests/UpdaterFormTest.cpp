/*
 * Drives the updater window (TForm1) over a temporary client folder, with a TestServer on loopback
 * serving releases signed by the shared test key. The fixture presses the five step buttons in
 * order (fetch, load, verify, filter, update) and records the finished and status signals. It also
 * uses a scripted asker for dialogs and a recording desktop for links the window opens. The tests
 * cover the greeting, the no-change path, a full update that replaces a running client and an open
 * viewer, checksum case, partial triplets, refused lists, failed or forged downloads, links
 * leading out of the folder, the size limit, closing or killing the updater mid-download, and the
 * developer listing tools.
 */
#include "TForm1.h"

#include "AtomicFile.h"
#include "FormSupport.h"
#include "FormatSize.h"
#include "ReleaseMemory.h"
#include "ReleaseSignature.h"
#include "TestServer.h"
#include "TestSupport.h"

#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace corvanth::updater {
namespace {

using test::PublishedFile;
using test::readFile;
using test::testKey;
using test::waitFor;
using test::writeFile;

// Collects the text of one column from each top-level row, in display order.
QStringList column(const QTreeWidget *view, int index)
{
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        texts << view->topLevelItem(i)->text(index);
    return texts;
}

// Walks the folder recursively, hidden files included, for names ending in TemporarySuffix; an
// empty result means no download left a temporary behind.
QStringList temporariesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(TemporarySuffix)))
            found << path;
    }
    return found;
}

// The updater window over a client folder, with a web site on loopback.
struct UpdaterForm : test::WithApplication, testing::Test {
    // WithApplication is the first base, so the QApplication exists before the server, the
    // temporary folder and the form are built.
    UpdaterForm() : test::WithApplication(true) {}

    // Declared before form, so it outlives it: members are destroyed in reverse order, and the
    // form is destroyed first while server, asker and desktop are still alive.
    test::TestServer server;
    QTemporaryDir dir;
    test::ScriptedAsker asker;
    test::RecordingDesktop desktop;
    std::unique_ptr<TForm1> form;
    // Set by the form's finished signal; update() and the tests read it to tell a closed window
    // from a failed step.
    bool finished = false;
    QStringList statuses;

    QString path(const QString &relative) const { return dir.filePath(relative); }

    void open(const QStringList &arguments = {})
    {
        TForm1::Context context;
        context.folder = dir.path();
        context.arguments = arguments;
        // The site and the download base both use the loopback origin, and the public key is the
        // text of the shared test key.
        context.settings = UpdaterSettings::from(server.origin(), server.origin(), keyText(testKey().publicKey));
        context.asker = &asker;
        context.desktop = &desktop;
        form = std::make_unique<TForm1>(std::move(context));
        // Connected before show(), so no signal emitted while the window opens is missed.
        QObject::connect(form.get(), &TForm1::finished, [this] { finished = true; });
        QObject::connect(form.get(), &TForm1::statusChanged, [this](const QString &text) { statuses << text; });
        form->show();
        ASSERT_TRUE(waitFor([this] { return form->isVisible(); }));
    }

    test::Release publish(const std::vector<PublishedFile> &files, std::uint64_t release = 10)
    {
        const test::Release made = test::makeRelease(files, testKey(), release);
        test::serveRelease(server, made, files);
        return made;
    }

    // Step 1; true when the list was accepted.
    bool fetchList()
    {
        form->Button6->click();
        // Step 1 is finished once either button is enabled: Button5 means the list was taken, and
        // Button6 being offered again means it was refused.
        EXPECT_TRUE(waitFor([this] { return form->Button5->isEnabled() || form->Button6->isEnabled(); }));
        return form->Button5->isEnabled();
    }

    // Steps 1 to 4.
    void prepare()
    {
        // Steps 2 to 4 complete inside each click, so each next button is checked straight away
        // without waiting.
        ASSERT_TRUE(fetchList());
        form->Button5->click();
        ASSERT_TRUE(form->Button2->isEnabled());
        form->Button2->click();
        ASSERT_TRUE(form->Button7->isEnabled());
        form->Button7->click();
    }

    // Step 5 until the window closes or the step is offered again.
    void update()
    {
        ASSERT_TRUE(form->Button1->isEnabled());
        form->Button1->click();
        // Up to 60 s for the window to finish or for Button1 to come back, which is how a failed
        // download shows.
        ASSERT_TRUE(waitFor([this] { return finished || form->Button1->isEnabled(); }, 60000));
    }
};

TEST_F(UpdaterForm, ShowsTheClientsTextAndItsFolder)
{
    // The first argument starts with 更新, which is dropped. The two arguments are joined by a space
    // and the trailing space is trimmed.
    open({QStringLiteral("更新请按操作把您的20131111_0版本升级到最新的"), QStringLiteral("20131112_0版本 ")});
    EXPECT_EQ(form->Label1->text(), QStringLiteral("请按操作把您的20131111_0版本升级到最新的 20131112_0版本"));
    // The folder is shown as an absolute path with a trailing slash.
    EXPECT_EQ(form->Edit1->text(), QDir(dir.path()).absolutePath() + u'/');
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Corvanth-自动更新"));
    EXPECT_EQ(form->size(), QSize(459, 247));
    EXPECT_TRUE(form->Button6->isEnabled());
    for (QPushButton *b : {form->Button5, form->Button2, form->Button7, form->Button1})
        EXPECT_FALSE(b->isEnabled());
}

// An argument that is not the client's text leaves the default greeting in place.
TEST_F(UpdaterForm, OtherParametersLeaveTheGreeting)
{
    open({QStringLiteral("--something")});
    EXPECT_EQ(form->Label1->text(), QStringLiteral("本程序能帮助你检查Corvanth游戏是否需要更新！"));
}

TEST_F(UpdaterForm, NothingToUpdateClosesAndRemembersTheRelease)
{
    // Every published file already matches the local copy, the empty one included, so step 4 finds
    // nothing to fetch.
    const std::vector<PublishedFile> files = {{QStringLiteral("r\\a.txt"), "alpha"},
                                              {QStringLiteral("r\\empty"), ""},
                                              {QStringLiteral("Corvanth"), "client"}};
    for (const PublishedFile &f : files)
        ASSERT_TRUE(writeFile(path(QString(f.path).replace(u'\\', u'/')), f.body));
    const test::Release release = publish(files, 77);
    // A file left with the temporary suffix; the check after open() shows that opening the window
    // deletes it.
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/stray.corvanth-new")), "left by a killed run"));
    open();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("r/stray.corvanth-new"))));

    ASSERT_TRUE(fetchList());
    EXPECT_EQ(asker.messages, QStringList{QStringLiteral("成功获取更新列表，请点载入")});
    EXPECT_EQ(form->Label1->text(), QStringLiteral("成功获取更新列表，请点载入"));
    // The accepted list is saved in the client folder, byte for byte as served.
    EXPECT_EQ(readFile(path(QStringLiteral("Corvanth更新列表.txt"))), release.list);
    // Three files, three lines each.
    EXPECT_EQ(form->ListBox1->count(), 9);

    form->Button5->click();
    EXPECT_EQ(column(form->ListView1, 0), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(column(form->ListView1, 1), QStringList({QStringLiteral("r\\a.txt"), QStringLiteral("r\\empty"), QStringLiteral("Corvanth")}));
    EXPECT_EQ(column(form->ListView1, 4), QStringList(3, QStringLiteral("等待验证...")));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("载入更新列表成功，请点验证！"));

    form->Button2->click();
    EXPECT_EQ(column(form->ListView1, 4), QStringList(3, QStringLiteral("不需要更新")));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("核对更新项目完成，请点刷选！"));

    form->Button7->click();
    EXPECT_EQ(asker.messages.last(), QStringLiteral("没有需要更新的文件，更新程序自动关闭！"));
    EXPECT_TRUE(finished);
    // The release number is remembered even though nothing was downloaded.
    EXPECT_EQ(installedRelease(dir.path()), 77u);
    // Only the list and its signature were fetched; no body was requested.
    EXPECT_EQ(server.requests(), QStringList({QStringLiteral("/0.txt"), QStringLiteral("/0.txt.sig")}));
}

TEST_F(UpdaterForm, FiveFilesReplaceTheRunningClientAndTheViewer)
{
    // The running client: a long sleep under the client's program name.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path(QStringLiteral("Corvanth"))));
    // The "running client" is a copy of /bin/sleep under the client's name, left sleeping for 300
    // seconds in the client folder.
    qint64 clientPid = 0;
    ASSERT_TRUE(QProcess::startDetached(path(QStringLiteral("Corvanth")), {QStringLiteral("300")}, dir.path(),
                                        &clientPid));
    // kill with signal 0 only tests whether the process exists. A zombie, shown by state Z after
    // the command name in /proc/<pid>/stat, has already exited, so it also counts as gone.
    const auto clientGone = [clientPid] {
        if (::kill(static_cast<pid_t>(clientPid), 0) != 0)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(clientPid));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    };

    // The leaderboard window; it notes whether its program was still the old one when asked to close.
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/exe/standings")), "old viewer"));
    // Its title is what the updater looks for. closeEvent records whether the program file still
    // held its old bytes, which shows that the window was closed before the file was replaced.
    struct Viewer : QWidget {
        QString program;
        bool closedBeforeReplaced = false;
        bool closed = false;
        void closeEvent(QCloseEvent *event) override
        {
            closed = true;
            closedBeforeReplaced = readFile(program) == "old viewer";
            QWidget::closeEvent(event);
        }
    } viewer;
    viewer.program = path(QStringLiteral("r/exe/standings"));
    viewer.setWindowTitle(QStringLiteral("Corvanth排行榜"));
    viewer.show();
    ASSERT_TRUE(waitFor([&] { return viewer.isVisible(); }));

    ASSERT_TRUE(writeFile(path(QStringLiteral("r/map/0.bmp")), "old map"));
    // The new client writes started.txt beside itself, so the test can see that the game was
    // launched after the update.
    const QByteArray newClient = "#!/bin/sh\necho started > \"$(dirname \"$0\")/started.txt\"\n";
    const std::vector<PublishedFile> files = {
        {QStringLiteral("r\\b.data"), QByteArray(200000, 'g')},
        {QStringLiteral("r\\exe\\standings"), "#!/bin/sh\nexit 0\n"},
        {QStringLiteral("r\\map\\0.bmp"), "new map"},
        {QStringLiteral("r\\map\\地图.bmp"), "new picture"},
        {QStringLiteral("Corvanth"), newClient},
    };
    publish(files);
    open();
    prepare();
    // The total is the sum of the body sizes: 200000 + 17 ("#!/bin/sh\nexit 0\n") + 7 ("new map")
    // + 11 ("new picture") + the new client's size.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("有5个文件需要更新，总大小为") + FormatSize(200000 + 17 + 7 + 11 + newClient.size()));
    EXPECT_EQ(column(form->ListView2, 4), QStringList(5, QStringLiteral("等待中...")));
    EXPECT_TRUE(form->ListView2->isVisible());
    EXPECT_FALSE(form->ListView1->isVisible());

    // The only question, asked once the update is done, is answered yes, so the game is started.
    asker.answers = {true};  // start the game
    update();
    ASSERT_TRUE(finished) << asker.messages.join(u'|').toStdString();

    // The first status starting with 共 is the first progress line; at that point no file has been
    // finished.
    const auto progress = std::find_if(statuses.begin(), statuses.end(),
                                       [](const QString &s) { return s.startsWith(QStringLiteral("共")); });
    ASSERT_NE(progress, statuses.end());
    EXPECT_TRUE(progress->startsWith(QStringLiteral("共5个，已完成0个，剩5个，"))) << progress->toStdString();

    for (const PublishedFile &f : files)
        EXPECT_EQ(readFile(path(QString(f.path).replace(u'\\', u'/'))), f.body) << f.path.toStdString();
    // The client and the program under r/exe come out executable; the map does not.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Corvanth"))).isExecutable());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("r/exe/standings"))).isExecutable());
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("r/map/0.bmp"))).isExecutable());
    EXPECT_TRUE(temporariesUnder(dir.path()).isEmpty());
    EXPECT_EQ(column(form->ListView2, 4), QStringList(5, QStringLiteral("更新完成")));

    EXPECT_TRUE(waitFor(clientGone, 10000)) << "the running client was not ended";
    EXPECT_TRUE(viewer.closed);
    EXPECT_TRUE(viewer.closedBeforeReplaced);

    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_EQ(asker.questions[0].first, QStringLiteral("更新完毕"));
    EXPECT_EQ(asker.questions[0].second, QStringLiteral("更新完毕，现在要运行游戏吗？"));
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(path(QStringLiteral("started.txt"))); }, 10000));
    // The default release number passed by publish() is remembered after a successful update.
    EXPECT_EQ(installedRelease(dir.path()), 10u);
}

TEST_F(UpdaterForm, LowerCaseChecksumsMarkFilesWithLetters)
{
    // One body whose checksum is all digits, one with letters.
    QByteArray digitsOnly = "d";
    // Tries "d", "d0", "d1", ... until the CRC text has no hex letters, so lower-casing it changes
    // nothing.
    for (int i = 0; test::crcTextOf(digitsOnly).contains(QRegularExpression(QStringLiteral("[A-F]"))); ++i)
        digitsOnly = "d" + QByteArray::number(i);
    const QByteArray lettered = "alpha";
    ASSERT_TRUE(test::crcTextOf(lettered).contains(QRegularExpression(QStringLiteral("[A-F]"))));
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/digits")), digitsOnly));
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/letters")), lettered));

    // Both checksums are listed in lower case. Only the lettered file then differs from its
    // computed text, and step 3 reports only that one as needing an update.
    const std::vector<ListEntry> entries = {
        {QStringLiteral("r\\digits"), QString::number(digitsOnly.size()), test::crcTextOf(digitsOnly).toLower()},
        {QStringLiteral("r\\letters"), QString::number(lettered.size()), test::crcTextOf(lettered).toLower()},
    };
    const test::Release release =
        test::signLines(*writeUpdateList(entries), {sha256(digitsOnly), sha256(lettered)}, testKey(), 3);
    test::serveRelease(server, release, {});
    open();
    ASSERT_TRUE(fetchList());
    form->Button5->click();
    // Column 3 shows the checksum exactly as listed, still in lower case.
    EXPECT_EQ(column(form->ListView1, 3), QStringList({entries[0].crc, entries[1].crc}));
    form->Button2->click();
    EXPECT_EQ(column(form->ListView1, 4), QStringList({QStringLiteral("不需要更新"), QStringLiteral("需要更新")}));
}

TEST_F(UpdaterForm, IncompleteTripletLoadsOnlyCompleteOnes)
{
    // Eight lines: the third triplet lacks its checksum, and only two digests are signed.
    const test::Release release = test::signLines("r\\a\r\n1\r\nA\r\nr\\b\r\n2\r\nB\r\nr\\c\r\n3\r\n",
                                                  {sha256("1"), sha256("2")}, testKey(), 3);
    test::serveRelease(server, release, {});
    open();
    ASSERT_TRUE(fetchList());
    // The list box shows every line, the incomplete tail included, while only two entries are
    // loaded.
    EXPECT_EQ(form->ListBox1->count(), 8);
    form->Button5->click();
    EXPECT_EQ(column(form->ListView1, 1), QStringList({QStringLiteral("r\\a"), QStringLiteral("r\\b")}));
}

// A list the updater must not take.
struct BadList {
    // make turns the correct release into the one served. installed is a release number remembered
    // before the window opens, and 0 remembers none.
    const char *name;
    std::function<test::Release(const test::Release &good)> make;
    std::uint64_t installed = 0;
};

void PrintTo(const BadList &c, std::ostream *os) { *os << c.name; }

class UpdaterRefusedListTest : public UpdaterForm, public testing::WithParamInterface<BadList> {};

TEST_P(UpdaterRefusedListTest, IsReportedAndStepOneOfferedAgain)
{
    const std::vector<PublishedFile> files = {{QStringLiteral("r\\a.txt"), "alpha"}};
    const test::Release good = test::makeRelease(files, testKey(), 10);
    const test::Release bad = GetParam().make(good);
    test::serveRelease(server, bad, files);
    // A null signature removes the route itself, so no signature file is served at all.
    if (bad.signature.isNull())
        server.remove(QStringLiteral("/0.txt.sig"));
    if (GetParam().installed) {
        ASSERT_TRUE(rememberRelease(dir.path(), GetParam().installed));
    }
    open();
    EXPECT_FALSE(fetchList());
    EXPECT_EQ(asker.messages, QStringList{QStringLiteral("获取更新列表失败，请重试！")});
    EXPECT_EQ(form->Label1->text(), QStringLiteral("获取更新列表失败，请重试！"));
    EXPECT_TRUE(form->Button6->isEnabled());
    EXPECT_FALSE(form->Button5->isEnabled());
    // A refused list is never saved in the client folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Corvanth更新列表.txt"))));

    // The same release, properly signed, then goes through.
    if (GetParam().installed <= 10) {
        test::serveRelease(server, good, files);
        asker.messages.clear();
        EXPECT_TRUE(fetchList());
    }
}

// Each case is refused for its own reason: no signature, an unparsable signature, a signature by
// another key, lines added after signing, a release older than the remembered 11, a path that
// climbs out with .., and an absolute path.
INSTANTIATE_TEST_SUITE_P(
    Lists, UpdaterRefusedListTest,
    testing::Values(
        BadList{"missing_signature", [](const test::Release &g) { return test::Release{g.list, {}}; }},
        BadList{"garbage_signature",
                [](const test::Release &g) { return test::Release{g.list, "ed25519 00\n"}; }},
        BadList{"other_key",
                [](const test::Release &) {
                    return test::makeRelease({{QStringLiteral("r\\a.txt"), "alpha"}}, generateKeyPair(), 10);
                }},
        BadList{"list_changed",
                [](const test::Release &g) { return test::Release{g.list + "r\\b\r\n1\r\n0\r\n", g.signature}; }},
        BadList{"older_release", [](const test::Release &g) { return g; }, 11},
        BadList{"escaping_path",
                [](const test::Release &) {
                    return test::makeRelease({{QStringLiteral("..\\..\\evil"), "evil"}}, testKey(), 10);
                }},
        BadList{"absolute_path", [](const test::Release &) {
                    return test::makeRelease({{QStringLiteral("/tmp/evil"), "evil"}}, testKey(), 10);
                }}));

// Only an older release is refused; one with the same number as the remembered release goes
// through.
TEST_F(UpdaterForm, SameReleaseAgainIsAccepted)
{
    const std::vector<PublishedFile> files = {{QStringLiteral("r\\a.txt"), "alpha"}};
    publish(files, 10);
    ASSERT_TRUE(rememberRelease(dir.path(), 10));
    open();
    EXPECT_TRUE(fetchList());
}

// A downloaded body that is not what the list and signature say.
struct BadDownload {
    const char *name;
    // serve replaces the route for one body path with a bad response built from the correct body.
    std::function<void(test::TestServer &, const QString &path, const QByteArray &good)> serve;
};

void PrintTo(const BadDownload &c, std::ostream *os) { *os << c.name; }

class UpdaterBadDownloadTest : public UpdaterForm, public testing::WithParamInterface<BadDownload> {};

TEST_P(UpdaterBadDownloadTest, KeepsTheOldFileAndRetrySucceeds)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/map/0.bmp")), "old map"));
    const std::vector<PublishedFile> files = {{QStringLiteral("r\\a.txt"), "alpha"},
                                              {QStringLiteral("r\\map\\0.bmp"), "new map body"},
                                              {QStringLiteral("r\\c.txt"), "gamma"}};
    publish(files);
    GetParam().serve(server, QStringLiteral("/1/r/map/0.bmp"), files[1].body);
    open();
    // Shortened so that the stalled case gives up after one second.
    form->setStallTimeout(1000);
    prepare();
    update();
    ASSERT_FALSE(finished);
    EXPECT_EQ(asker.messages.last(), QStringLiteral("下载失败,请重试"));
    EXPECT_TRUE(form->Button1->isEnabled());
    // After the failure, the file before the map is installed, the map keeps its old bytes, the
    // file after it is never written, no temporary is left, and no release is remembered.
    EXPECT_EQ(readFile(path(QStringLiteral("r/a.txt"))), "alpha");
    EXPECT_EQ(readFile(path(QStringLiteral("r/map/0.bmp"))), "old map");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("r/c.txt"))));
    EXPECT_TRUE(temporariesUnder(dir.path()).isEmpty());
    EXPECT_EQ(installedRelease(dir.path()), 0u);

    // The correct body is restored and step 5 runs again.
    server.set(QStringLiteral("/1/r/map/0.bmp"), files[1].body);
    update();
    ASSERT_TRUE(finished);
    EXPECT_EQ(readFile(path(QStringLiteral("r/map/0.bmp"))), "new map body");
    EXPECT_EQ(readFile(path(QStringLiteral("r/c.txt"))), "gamma");
    // The map was fetched twice, the file before it once.
    EXPECT_EQ(server.requests().count(QStringLiteral("/1/r/map/0.bmp")), 2);
    EXPECT_EQ(server.requests().count(QStringLiteral("/1/r/a.txt")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, UpdaterBadDownloadTest,
    testing::Values(
        BadDownload{"wrong_size",
                    [](test::TestServer &s, const QString &p, const QByteArray &g) { s.set(p, g + "!"); }},
        BadDownload{"wrong_crc",
                    [](test::TestServer &s, const QString &p, const QByteArray &g) {
                        QByteArray b = g;
                        // Same size, but the first byte changes from n to N, so the CRC no longer
                        // matches the list.
                        b[0] = 'N';
                        s.set(p, b);
                    }},
        // Same size and CRC-32 as listed (CRC-32 is easily forged), other bytes.
        BadDownload{"wrong_hash",
                    [](test::TestServer &s, const QString &p, const QByteArray &g) {
                        // "new map body" keeps its length: the first eight bytes are upper-cased
                        // to "NEW MAP " and withCrc solves four new tail bytes. The result has the
                        // same size and CRC-32, so only the SHA-256 check can catch it.
                        const QByteArray forged = test::withCrc(g.left(g.size() - 4).toUpper(), test::crcOf(g));
                        ASSERT_EQ(forged.size(), g.size());
                        ASSERT_EQ(test::crcOf(forged), test::crcOf(g));
                        ASSERT_NE(forged, g);
                        s.set(p, forged);
                    }},
        BadDownload{"http_error",
                    [](test::TestServer &s, const QString &p, const QByteArray &g) {
                        // The correct body, but sent with status 500.
                        s.set(p, test::TestServer::Route{g, 500});
                    }},
        BadDownload{"stalled", [](test::TestServer &s, const QString &p, const QByteArray &g) {
                        test::TestServer::Route r{g};
                        // Three bytes are sent and the connection stays open, so only the
                        // one-second stall timeout ends the download.
                        r.stallAfter = 3;
                        s.set(p, r);
                    }}));

TEST_F(UpdaterForm, LinkOutOfTheFolderIsNotWrittenThrough)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("r"))));
    // r/out is a symbolic link to a folder outside the client folder, and the listed path leads
    // through it.
    ASSERT_TRUE(QFile::link(outside.path(), path(QStringLiteral("r/out"))));
    publish({{QStringLiteral("r\\out\\evil"), "evil"}});
    open();
    prepare();
    // The file is still planned; the write is what fails.
    EXPECT_EQ(column(form->ListView2, 1), QStringList{QStringLiteral("r\\out\\evil")});
    update();
    EXPECT_EQ(asker.messages.last(), QStringLiteral("下载失败,请重试"));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("evil"))));
    // Nothing at all is created outside, hidden files and temporaries included.
    EXPECT_TRUE(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The size limit of an automatic update: the list's sizes decide, nothing is
// downloaded.
struct LimitCase {
    const char *name;
    std::int64_t total;
    bool answer;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class UpdaterSizeLimitTest : public UpdaterForm, public testing::WithParamInterface<LimitCase> {};

TEST_P(UpdaterSizeLimitTest, AdvisesTheArchiveAboveTheLimit)
{
    const std::int64_t total = GetParam().total;
    // The two sizes sum to total. The CRCs and digests never matter, because neither file exists
    // locally and nothing is downloaded.
    const std::vector<ListEntry> entries = {
        {QStringLiteral("r\\big.data"), QString::number(total - 1000), QStringLiteral("1234")},
        {QStringLiteral("r\\small.data"), QStringLiteral("1000"), QStringLiteral("ABCD")}};
    test::serveRelease(server, test::signLines(*writeUpdateList(entries), {sha256("a"), sha256("b")}, testKey(), 5),
                       {});
    asker.answers = {GetParam().answer};
    open();
    prepare();

    const QString size = FormatSize(total);
    // At 83234699 bytes the update is offered normally, with no question asked.
    if (total <= 83234699) {
        EXPECT_FALSE(finished);
        EXPECT_EQ(form->Label1->text(), QStringLiteral("有2个文件需要更新，总大小为") + size);
        EXPECT_TRUE(form->Button1->isEnabled());
        EXPECT_TRUE(asker.questions.isEmpty());
        return;
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("更新文件有") + size + QStringLiteral("，建议您去官网下载压缩包！"));
    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_EQ(asker.questions[0].first, QStringLiteral("更新太大，转向下载压缩包。"));
    EXPECT_TRUE(asker.questions[0].second.endsWith(QStringLiteral("\n\n现在要转到官网游戏客户端下载地址吗？")));
    if (GetParam().answer) {
        // Yes opens /1.rar on the site. No shows the refusal text and opens the site's root
        // instead.
        EXPECT_EQ(desktop.opened, QStringList{server.origin() + QStringLiteral("/1.rar")});
    } else {
        EXPECT_EQ(asker.messages.last(), QStringLiteral("因为更新文件有") + size
                                             + QStringLiteral("，\n\n所以我们不推荐使用自动更新！\n\n建议您去官网下载压缩后的游戏客户端！"));
        EXPECT_EQ(desktop.opened, QStringList{server.origin() + QStringLiteral("/")});
    }
    // Neither answer leads to any body being requested.
    EXPECT_EQ(server.requests(), QStringList({QStringLiteral("/0.txt"), QStringLiteral("/0.txt.sig")}));
}

INSTANTIATE_TEST_SUITE_P(Totals, UpdaterSizeLimitTest,
                         testing::Values(LimitCase{"at_limit", 83234699, true},
                                         LimitCase{"above_limit_yes", 83234700, true},
                                         LimitCase{"above_limit_no", 83234700, false}));

TEST_F(UpdaterForm, ClosingDuringADownloadKeepsTheOldFile)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/a.txt")), "old"));
    const QByteArray body(100000, 'n');
    publish({{QStringLiteral("r\\a.txt"), body}});
    test::TestServer::Route stalled{body};
    // Half of the 100000 bytes are sent, then the connection is held open, so the download stays
    // in progress.
    stalled.stallAfter = 50000;
    server.set(QStringLiteral("/1/r/a.txt"), stalled);
    bool sent = false;
    server.onStalled = [&](const QString &) { sent = true; };
    open();
    prepare();
    form->Button1->click();
    // Waits until the server has sent its half and the partial download is on disk.
    ASSERT_TRUE(waitFor([&] { return sent && !temporariesUnder(dir.path()).isEmpty(); }));
    // Closing mid-download finishes the window, keeps the old file, and removes the temporary.
    form->close();
    EXPECT_TRUE(finished);
    EXPECT_EQ(readFile(path(QStringLiteral("r/a.txt"))), "old");
    EXPECT_TRUE(temporariesUnder(dir.path()).isEmpty());
}

TEST_F(UpdaterForm, DeveloperToolsListAndSaveTheFolder)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/a.txt")), "alpha"));
    // Written but absent from the listing: the message and the six lines cover only the other two
    // files.
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/p")), "login"));
    ASSERT_TRUE(writeFile(path(QStringLiteral("Corvanth")), "client"));
    open();
    form->Button3->click();
    EXPECT_EQ(asker.messages, QStringList{QStringLiteral("2")});
    ASSERT_EQ(form->ListBox1->count(), 6);
    EXPECT_EQ(form->ListBox1->item(0)->text(), QStringLiteral("r\\a.txt"));
    EXPECT_EQ(form->ListBox1->item(3)->text(), QStringLiteral("Corvanth"));
    // Button4 saves the listed triplets with CR LF line endings to 更新列表.txt and empties the list
    // box.
    form->Button4->click();
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_EQ(readFile(path(QStringLiteral("更新列表.txt"))),
              "r\\a.txt\r\n5\r\n" + test::crcTextOf("alpha").toLatin1() + "\r\nCorvanth\r\n6\r\n"
                  + test::crcTextOf("client").toLatin1() + "\r\n");
}

// The updater killed half-way through a download, then run again.
TEST_F(UpdaterForm, KilledDownloadLeavesTheOldFileAndTheNextRunCleansUp)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("r/b.data")), "old grid"));
    const QByteArray body(400000, 'g');
    const std::vector<PublishedFile> files = {{QStringLiteral("r\\b.data"), body}};
    publish(files);
    test::TestServer::Route stalled{body};
    // Half of the body is sent, then the connection stalls.
    stalled.stallAfter = body.size() / 2;
    server.set(QStringLiteral("/1/r/b.data"), stalled);
    // The partial download goes to the target path plus TemporarySuffix.
    const QString temporary = path(QStringLiteral("r/b.data")) + QLatin1String(TemporarySuffix);

    QProcess driver;
    const QStringList arguments = {dir.path(), server.origin(), QString::fromLatin1(keyText(testKey().publicKey))};
    // The driver runs the window in a separate process and presses each enabled button, so the
    // whole updater can be killed rather than closed.
    driver.start(QStringLiteral(CORVANTH_UPDATER_DRIVER), arguments);
    ASSERT_TRUE(driver.waitForStarted());
    // Waits until the temporary file holds the half that was sent; on timeout the driver's printed
    // statuses are shown.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(temporary).size() >= body.size() / 2; }, 60000))
        << driver.readAll().toStdString();
    // QProcess::kill sends SIGKILL on Unix, so the updater gets no chance to clean up.
    driver.kill();
    ASSERT_TRUE(driver.waitForFinished());
    // The killed run left the old file untouched.
    EXPECT_EQ(readFile(path(QStringLiteral("r/b.data"))), "old grid");

    // The full body is served again, so the second run can complete.
    server.set(QStringLiteral("/1/r/b.data"), body);
    driver.start(QStringLiteral(CORVANTH_UPDATER_DRIVER), arguments);
    ASSERT_TRUE(driver.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return driver.state() == QProcess::NotRunning; }, 60000));
    // The driver quits its event loop on finished, so exit code 0 means the window finished
    // normally.
    EXPECT_EQ(driver.exitCode(), 0);
    EXPECT_EQ(readFile(path(QStringLiteral("r/b.data"))), body);
    // The second run removed the temporary left by the killed one.
    EXPECT_TRUE(temporariesUnder(dir.path()).isEmpty());
}

}  // namespace
}  // namespace corvanth::updater
