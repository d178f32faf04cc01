/*
 * Google Test suite for the platform process functions. It covers name and owner matching on a
 * fixed list, finding and ending live processes, starting programs with parameter text and a show
 * hint, and rejecting non-web addresses for the browser. Live tests run copies of a helper program
 * under unique names through Dummy, wait for its "ready" line, and poll with waitFor where the
 * effect arrives later. Start tests use a shell launcher that forwards arguments to the helper's
 * args mode, and readWritten reads back the file that mode writes.
 */
#include "platform/Process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace corvanth::platform;

namespace {

// The helper's path comes from a build-time macro.
const QString helperPath = QStringLiteral(CORVANTH_TEST_HELPER);

bool contains(const std::vector<pid_t> &pids, pid_t pid)
{
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// Polls every 20 ms until the condition holds or the timeout passes (60 s by default).
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A copy of the helper under a name no other program on the machine has, so
// that looking it up by name finds only what the test started.
class Dummy
{
public:
    explicit Dummy(const QString &mode, const QStringList &extra = {})
    {
        // Test pid plus a counter gives names such as corvanth-dummy-4242-0 and
        // corvanth-dummy-4242-1.
        m_name = QStringLiteral("corvanth-dummy-%1-%2").arg(::getpid()).arg(s_counter++);
        m_path = m_dir.filePath(m_name);
        // A failed copy leaves ready false, and the test's ASSERT stops there.
        if (!QFile::copy(helperPath, m_path))
            return;
        // The copied file gets the helper's permissions, so it stays executable.
        QFile::setPermissions(m_path, QFile::permissions(helperPath));
        m_process.start(m_path, QStringList{mode} + extra);
        if (m_process.waitForStarted(60000) && m_process.waitForReadyRead(60000))
            m_ready = m_process.readAll().startsWith("ready");
    }
    ~Dummy()
    {
        // Kills whatever is still running, so no helper outlives its test.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(60000);
        }
    }
    bool ready() const { return m_ready; }
    pid_t pid() const { return static_cast<pid_t>(m_process.processId()); }
    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    QProcess &process() { return m_process; }

private:
    static inline int s_counter = 0;
    // The temporary folder and the copy inside it are removed when the Dummy goes away.
    QTemporaryDir m_dir;
    QString m_name;
    QString m_path;
    QProcess m_process;
    bool m_ready = false;
};

// Reads the state field in /proc. It follows the ')' that closes the command name plus one space,
// and lastIndexOf copes with names that contain ')'. Example: "7 (a) b) S ..." gives 'S'. A
// missing entry counts as not alive.
bool isAlive(pid_t pid)
{
    // A zombie has ended even though its number is still taken.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const auto close = text.lastIndexOf(')');
    return close >= 0 && text.at(close + 2) != 'Z';
}

}  // namespace

// --- choosing processes by name, owner and self ---------------------------

struct MatchCase {
    const char *label;
    const char *name;
    std::vector<pid_t> expected;
};

// Makes gtest print the label instead of the struct's bytes.
void PrintTo(const MatchCase &c, std::ostream *out)
{
    *out << c.label;
}

class PlatformMatchingProcessesTest : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(PlatformMatchingProcessesTest, picksOwnNamedProcessesOnly)
{
    // Arbitrary ids for "me" and the caller; the list below is built around them.
    const uid_t me = 1000;
    const pid_t self = 50;
    const std::vector<ProcessInfo> processes = {
        {10, me, QStringLiteral("/opt/game/Corvanth"), QStringLiteral("Corvanth")},
        {11, me, QStringLiteral("/home/x/corvanth"), QStringLiteral("corvanth")},
        {12, 0, QStringLiteral("/opt/game/Corvanth"), QStringLiteral("Corvanth")},       // root's
        {13, 1001, QStringLiteral("/opt/game/Corvanth"), QStringLiteral("Corvanth")},    // another user's
        {self, me, QStringLiteral("/opt/game/Corvanth"), QStringLiteral("Corvanth")},   // the caller
        {14, me, QStringLiteral("/opt/game/Corvanth-更新"), QStringLiteral("Corvanth-更新")},
        {15, me, QString(), QStringLiteral("Corvanth")},  // only the command name known
        {0, me, QString(), QStringLiteral("Corvanth")},   // never a real process
    };
    const MatchCase &c = GetParam();
    EXPECT_EQ(matchingProcesses(processes, QString::fromUtf8(c.name), me, self), c.expected)
        << c.label;
}

// Expected results: "CORVANTH" matches 10 and 11 by file name in any case and 15 by command name.
// It leaves out 12 and 13 (other owners), 50 (the caller), 0 and 14 (a longer name). The full path
// matches only 10, because 11 lives elsewhere and 15 has no path. Test names are the case indexes.
INSTANTIATE_TEST_SUITE_P(
    Names, PlatformMatchingProcessesTest,
    ::testing::Values(
        MatchCase{"file name, any letter case, own only", "CORVANTH", {10, 11, 15}},
        MatchCase{"full path", "/opt/game/corvanth", {10}},
        MatchCase{"longer name is another program", "Corvanth-更新", {14}},
        MatchCase{"a prefix is no match", "Corv", {}},
        MatchCase{"empty name matches nothing", "", {}}),
    [](const auto &info) { return std::to_string(info.index); });

// --- the live process list ---------------------------------------------------

TEST(PlatformProcessList, findsRunningProgramByNameAndEndsIt)
{
    Dummy dummy(QStringLiteral("sleep"));
    ASSERT_TRUE(dummy.ready());

    const auto all = runningProcesses();
    const auto info = std::find_if(all.begin(), all.end(),
                                   [&](const ProcessInfo &p) { return p.pid == dummy.pid(); });
    ASSERT_NE(info, all.end());
    EXPECT_EQ(info->executableName, dummy.name());
    EXPECT_EQ(info->executablePath, dummy.path());
    EXPECT_EQ(info->uid, ::getuid());

    // The name is unique, so the helper must be the only match, in any letter case.
    EXPECT_EQ(findOwnProcesses(dummy.name()), std::vector<pid_t>{dummy.pid()});
    EXPECT_EQ(findOwnProcesses(dummy.name().toUpper()), std::vector<pid_t>{dummy.pid()});

    EXPECT_TRUE(endProcess(dummy.pid()));
    // The helper is the test's child and stays a zombie until reaped, which isAlive counts as
    // ended.
    EXPECT_FALSE(isAlive(dummy.pid()));
    ASSERT_TRUE(dummy.process().waitForFinished(60000));
    // Death by signal counts as a crash exit.
    EXPECT_EQ(dummy.process().exitStatus(), QProcess::CrashExit);  // ended by SIGTERM
    EXPECT_TRUE(findOwnProcesses(dummy.name()).empty());
}

TEST(PlatformProcessList, programWhoseFileWasReplacedKeepsItsName)
{
    Dummy dummy(QStringLiteral("sleep"));
    ASSERT_TRUE(dummy.ready());
    // With the file removed, the name still has to be found from the running process.
    ASSERT_TRUE(QFile::remove(dummy.path()));
    EXPECT_EQ(findOwnProcesses(dummy.name()), std::vector<pid_t>{dummy.pid()});
}

TEST(PlatformProcessList, neverListsTheCallerItself)
{
    // /proc/self/exe names the test binary, so a search by its name must leave out the caller's
    // own pid.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const auto own = findOwnProcesses(QFileInfo(self).fileName());
    EXPECT_FALSE(contains(own, ::getpid()));
}

TEST(PlatformEndProcess, killsAProgramThatIgnoresTheRequest)
{
    // The stubborn mode ignores SIGTERM, so ending it with 300 as the second argument has to go
    // beyond the request.
    Dummy dummy(QStringLiteral("stubborn"));
    ASSERT_TRUE(dummy.ready());
    EXPECT_TRUE(endProcess(dummy.pid(), 300));
    ASSERT_TRUE(dummy.process().waitForFinished(60000));
    EXPECT_EQ(dummy.process().exitStatus(), QProcess::CrashExit);
}

TEST(PlatformEndProcess, refusesTheCallerAndProcessGroups)
{
    // kill(0) and kill(-1) would reach whole groups of processes.
    for (pid_t pid : {pid_t(0), pid_t(-1), pid_t(-::getpgrp()), ::getpid()})
        EXPECT_FALSE(endProcess(pid, 0)) << pid;
}

TEST(PlatformEndProcess, leavesAnotherUsersProcessAlone)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "starting a process of another user needs root";
    // Running as root, the helper switches to uid 65534 before saying ready.
    Dummy dummy(QStringLiteral("sleep"), {QStringLiteral("65534")});
    ASSERT_TRUE(dummy.ready());
    // Polls until the process list shows the helper under that uid.
    EXPECT_TRUE(waitFor([&] {
        const auto all = runningProcesses();
        return std::any_of(all.begin(), all.end(), [&](const ProcessInfo &p) {
            return p.pid == dummy.pid() && p.uid == 65534;
        });
    }));
    // Another user's process is neither found as one of the caller's own nor ended.
    EXPECT_TRUE(findOwnProcesses(dummy.name()).empty());
    EXPECT_FALSE(endProcess(dummy.pid(), 0));
    EXPECT_TRUE(isAlive(dummy.pid()));
}

// --- starting programs ---------------------------------------------------------

struct StartCase {
    const char *label;
    const char *parameterText;
    ShowHint hint;
};

void PrintTo(const StartCase &c, std::ostream *out)
{
    *out << c.label;
}

class PlatformStartProgramTest : public ::testing::TestWithParam<StartCase>
{
};

namespace {

// What the helper's "args" mode wrote: the hint, its folder and its arguments.
struct Written {
    QByteArray hint;
    QString folder;
    QStringList arguments;
};

// Turns key=value lines into fields, hex-decoding cwd and arg values as the helper wrote them.
// Unknown lines are ignored, and an unreadable file gives an empty result.
Written readWritten(const QString &path)
{
    Written result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("hint="))
            result.hint = line.mid(5);
        else if (line.startsWith("cwd="))
            result.folder = QString::fromUtf8(QByteArray::fromHex(line.mid(4)));
        else if (line.startsWith("arg="))
            result.arguments << QString::fromUtf8(QByteArray::fromHex(line.mid(4)));
    }
    return result;
}

}  // namespace

TEST_P(PlatformStartProgramTest, passesTheParameterTextAsOneArgument)
{
    // The helper's first two arguments select its mode, so the test runs it
    // through a tiny launcher script that adds them: the parameter text is
    // then argument three, exactly as startProgram passed it.
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("written"));
    const QString launcher = dir.filePath(QStringLiteral("launch"));
    QFile script(launcher);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script runs the helper in args mode with the output path, and "$@" forwards exactly the
    // arguments startProgram gave.
    script.write("#!/bin/sh\nexec '" + helperPath.toUtf8() + "' args '" + output.toUtf8()
                 + "' \"$@\"\n");
    script.close();
    // Owner execute permission is needed for startProgram to run the script.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const StartCase &c = GetParam();
    const QString text = QString::fromUtf8(c.parameterText);
    ASSERT_TRUE(startProgram(launcher, text, c.hint));
    // The helper writes to a .part file and renames it, so once the file exists it is complete.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(output); }));

    const Written written = readWritten(output);
    // Empty text must pass no argument at all, not one empty argument.
    EXPECT_EQ(written.arguments, text.isEmpty() ? QStringList() : QStringList{text}) << c.label;
    // The helper copies CORVANTH_SHOW_WINDOW; Hidden must set it to "hidden" and every other hint
    // to "normal".
    EXPECT_EQ(written.hint, c.hint == ShowHint::Hidden ? "hidden" : "normal");
    // The program starts in the test's current folder.
    EXPECT_EQ(written.folder, QDir::currentPath());
}

// Each text must come back byte for byte as a single argument. That includes spaces, both quote
// kinds, backslashes and shell metacharacters, which must not be expanded.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlatformStartProgramTest,
    ::testing::Values(
        StartCase{"update notice", "更新请按操作把您的20131111_0版本升级到最新的20140101_0版本",
                  ShowHint::Hidden},
        StartCase{"spaces and quotes", "  two  spaces \"double\" 'single' \\back\\", ShowHint::Normal},
        StartCase{"shell characters stay text", "$(touch /tmp/x) `id` ; | & > < * ?",
                  ShowHint::Normal},
        StartCase{"empty text passes nothing", "", ShowHint::Normal}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(PlatformStartProgram, findsAProgramInTheCurrentFolderByName)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("written"));
    // A bare name with non-ASCII letters, created in a folder that becomes current.
    QFile script(dir.filePath(QStringLiteral("Corvanth-更新")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec '" + helperPath.toUtf8() + "' args '" + output.toUtf8()
                 + "' \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool started = startProgram(QStringLiteral("Corvanth-更新"), QStringLiteral("x"));
    // The folder is restored before any assertion, so a failure cannot leave the test in the
    // temporary folder.
    QDir::setCurrent(previous);
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(output); }));
    const Written written = readWritten(output);
    EXPECT_EQ(written.arguments, QStringList{QStringLiteral("x")});
    // Canonical paths are compared because the temporary path may go through symbolic links.
    EXPECT_EQ(QDir(written.folder).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST(PlatformStartProgram, reportsAProgramThatCannotStart)
{
    QTemporaryDir dir;
    // A missing file, a folder and an empty path must each report failure.
    EXPECT_FALSE(startProgram(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(startProgram(dir.path()));  // a folder
    EXPECT_FALSE(startProgram(QString()));
}

// --- browser ------------------------------------------------------------------------

class PlatformOpenInBrowserRefusal : public ::testing::TestWithParam<const char *>
{
};

TEST_P(PlatformOpenInBrowserRefusal, refusesAnythingButWebAddresses)
{
    EXPECT_FALSE(openInBrowser(QString::fromUtf8(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Addresses, PlatformOpenInBrowserRefusal,
                         ::testing::Values("file:///etc/passwd", "javascript:alert(1)",
                                           "/usr/bin/xterm", "", "http://", "ftp://127.0.0.1/x",
                                           "mailto:a@b.c"));
