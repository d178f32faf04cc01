/*
 * Process helpers for Linux built on /proc and signals. runningProcesses walks the numeric /proc
 * entries, reading the owner from status, the executable from the exe link, and the command name
 * from comm when that link cannot be read. matchingProcesses filters such a list, and
 * findOwnProcesses applies it with the caller's uid and pid. endProcess takes a pidfd when the
 * kernel headers offer one, checks the owner, then sends signals through sendSignal and waits
 * through waitGone. startProgram goes through QProcess, and openInBrowser through
 * QDesktopServices.
 */
#include "platform/Process.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace corvanth::platform {

namespace {

QString procPath(pid_t pid, const char *entry)
{
    // For pid 42 and "status" this gives "/proc/42/status".
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// The real user id from /proc/<pid>/status; false when the process is gone.
bool readUid(pid_t pid, uid_t *uid)
{
    QFile status(procPath(pid, "status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Files under /proc report a size of 0, so read until the end instead of
    // asking QFile where the end is.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("Uid:"))
            continue;
        // The Uid line lists real, effective, saved and filesystem ids.
        // "Uid:\t1000\t1000\t1000\t1000" simplifies to "1000 1000 1000 1000", and the first field,
        // the real id, is 1000.
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const auto value = fields.value(0).toULong(&ok);
        // A field that is not a number gives false instead of a guessed owner.
        if (!ok)
            return false;
        *uid = static_cast<uid_t>(value);
        return true;
    }
    return false;
}

QString readExecutablePath(pid_t pid)
{
    // Empty when the link cannot be read, for example for another user's process.
    QString target = QFile::symLinkTarget(procPath(pid, "exe"));
    // A running program whose file was replaced or removed keeps its name.
    static const QString deleted = QStringLiteral(" (deleted)");
    // "/usr/bin/app (deleted)" becomes "/usr/bin/app".
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

QString readCommandName(pid_t pid)
{
    QFile comm(procPath(pid, "comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // comm ends in a newline, which trimmed() removes.
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// A zombie has ended; only its parent has not collected it yet.
bool isGone(pid_t pid)
{
    // Signal 0 only tests whether the process exists. EPERM means it exists but belongs to someone
    // else, so only ESRCH counts as gone here.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(procPath(pid, "stat"));
    // A stat file that cannot be opened means the process entry has disappeared.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state letter follows the ") " after the command name. The last ')' is used because the
    // name itself may contain one: in "42 (a) b) Z 1" that ')' is followed by " Z".
    const auto close = text.lastIndexOf(')');
    return close >= 0 && text.size() > close + 2 && text.at(close + 2) == 'Z';
}

// Waits for a process to end: on its pidfd when the kernel offers one,
// otherwise by looking every 20 ms.
bool waitGone(int pidfd, pid_t pid, int timeoutMs)
{
    if (pidfd >= 0) {
        pollfd entry{pidfd, POLLIN, 0};
        int result = 0;
        // poll is retried when a signal interrupts it. A result of 0 means the timeout ran out,
        // and a negative result means an error; both give false.
        do {
            result = ::poll(&entry, 1, timeoutMs);
        } while (result < 0 && errno == EINTR);
        return result > 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!isGone(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool sendSignal(int pidfd, pid_t pid, int signal)
{
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0)
        return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0 || errno == ESRCH;
#endif
    return ::kill(pid, signal) == 0 || errno == ESRCH;
}

}  // namespace

bool startProgram(const QString &program, const QString &parameterText, ShowHint hint)
{
    if (program.isEmpty())
        return false;
    QString path = program;
    // A bare name becomes a full path only when the current folder holds an executable file of
    // that name. Otherwise the name is left for QProcess to search PATH.
    if (!path.contains(QLatin1Char('/'))) {
        const QFileInfo local(QDir::current(), path);
        if (local.isFile() && local.isExecutable())
            path = local.absoluteFilePath();
    }
    QProcess process;
    process.setProgram(path);
    // The whole text becomes one argument, so its spaces never split it.
    if (!parameterText.isEmpty())
        process.setArguments({parameterText});
    // The started program gets the full current environment plus the hint variable.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ShowHintVariable),
                       hint == ShowHint::Hidden ? QStringLiteral("hidden")
                                                : QStringLiteral("normal"));
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

bool openInBrowser(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}

std::vector<ProcessInfo> runningProcesses()
{
    std::vector<ProcessInfo> result;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        // Entries whose names are not numbers are not processes and are skipped.
        const auto pid = static_cast<pid_t>(entry.toInt(&numeric));
        if (!numeric || pid <= 0)
            continue;
        ProcessInfo info;
        info.pid = pid;
        if (!readUid(pid, &info.uid))
            continue;  // ended while we looked
        info.executablePath = readExecutablePath(pid);
        // The name comes from the file name of the path when the path is known, otherwise from
        // comm, with the path left empty.
        info.executableName = info.executablePath.isEmpty()
            ? readCommandName(pid)
            : QFileInfo(info.executablePath).fileName();
        result.push_back(std::move(info));
    }
    return result;
}

std::vector<pid_t> matchingProcesses(const std::vector<ProcessInfo> &processes,
                                     const QString &name, uid_t uid, pid_t self)
{
    std::vector<pid_t> result;
    if (name.isEmpty())
        return result;
    for (const ProcessInfo &info : processes) {
        if (info.uid != uid || info.pid == self || info.pid <= 0)
            continue;
        // The name "app" matches "/usr/bin/APP" through its file name. "/usr/bin/app" matches
        // through the full path, which is compared only when it is known.
        if (info.executableName.compare(name, Qt::CaseInsensitive) == 0
            || (!info.executablePath.isEmpty()
                && info.executablePath.compare(name, Qt::CaseInsensitive) == 0))
            result.push_back(info.pid);
    }
    return result;
}

std::vector<pid_t> findOwnProcesses(const QString &name)
{
    return matchingProcesses(runningProcesses(), name, ::getuid(), ::getpid());
}

bool endProcess(pid_t pid, int graceMs)
{
    // 0 and negative numbers would address whole process groups.
    if (pid <= 0 || pid == ::getpid())
        return false;
    int pidfd = -1;
#ifdef SYS_pidfd_open
    // A failed pidfd_open leaves -1, so signalling and waiting fall back to the pid.
    pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#endif
    // Checked after the pidfd is held, so a number reused in between cannot
    // point the signals at someone else's process.
    uid_t uid = 0;
    const bool known = readUid(pid, &uid);
    bool gone = isGone(pid);
    // An unreadable or foreign owner means nothing is sent; the result then only says whether the
    // process had already ended.
    if (!gone && known && uid == ::getuid()) {
        // With graceMs 2000: SIGTERM, wait up to 2 s; if the process is still there, SIGKILL and
        // wait up to 10 s. A negative grace is clamped to 0, because poll would wait forever on a
        // negative timeout.
        gone = (sendSignal(pidfd, pid, SIGTERM) && waitGone(pidfd, pid, std::max(0, graceMs)))
            || (sendSignal(pidfd, pid, SIGKILL) && waitGone(pidfd, pid, 10000));
    }
    // The pidfd is closed on every path after it was opened.
    if (pidfd >= 0)
        ::close(pidfd);
    return gone;
}

}  // namespace corvanth::platform
