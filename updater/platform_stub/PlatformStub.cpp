// Temporary stand-in for the OS layer until it is merged; removed then.
#include <platform/Display.h>
#include <platform/Process.h>
#include <platform/Window.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace corvanth::platform {

// No display information or mode change is offered: the size is empty and every mode request
// returns false.
QSize desktopSize() { return {}; }
bool setDisplayMode(std::uint16_t, std::uint16_t) { return false; }

bool startProgram(const QString &program, const QString &parameterText, ShowHint)
{
    QStringList args;
    // The parameter text is passed as a single argument, without splitting. The program starts in
    // its own folder, and the show hint is ignored.
    if (!parameterText.isEmpty())
        args << parameterText;
    return QProcess::startDetached(program, args, QFileInfo(program).absolutePath());
}

bool openInBrowser(const QString &address)
{
    return QDesktopServices::openUrl(QUrl(address));
}

std::vector<ProcessInfo> runningProcesses()
{
    std::vector<ProcessInfo> list;
    // Only the numeric entries of /proc are processes; stat on such an entry gives the owner's
    // uid.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        if (!ok)
            continue;
        struct stat st {};
        if (::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) != 0)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        // Processes whose executable link cannot be read, such as kernel threads, are left out.
        if (exe.isEmpty())
            continue;
        QString name = QFileInfo(exe).fileName();
        // Linux appends this 10-character suffix to the link once the executable has been removed,
        // so a replaced program still matches by name.
        if (name.endsWith(QStringLiteral(" (deleted)")))
            name.chop(10);
        list.push_back({pid, st.st_uid, name});
    }
    return list;
}

std::vector<pid_t> findOwnProcesses(const QString &name)
{
    std::vector<pid_t> found;
    for (const ProcessInfo &p : runningProcesses()) {
        // This keeps only processes of the same user, never this process itself, whose names match
        // exactly.
        if (p.uid == ::getuid() && p.pid != ::getpid() && p.executableName == name)
            found.push_back(p.pid);
    }
    return found;
}

bool endProcess(pid_t pid, int graceMs)
{
    ::kill(pid, SIGTERM);
    // Polls every 20 ms with signal 0 until the process is gone or the grace time runs out, then
    // kills it outright; a graceMs of 0 goes straight to SIGKILL.
    for (int waited = 0; waited < graceMs; waited += 20) {
        if (::kill(pid, 0) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    return true;
}

// Window lookup and control do nothing here; only always-on-top has an effect, through the Qt
// window flag.
std::vector<WindowId> findWindowsByCaption(const QString &) { return {}; }
WindowId findWindowByCaption(const QString &) { return 0; }
bool moveWindow(WindowId, const QRect &) { return false; }
QRect windowGeometry(WindowId) { return {}; }
bool requestClose(WindowId) { return false; }
void setToolWindow(QWidget *, bool) {}
void setAlwaysOnTop(QWidget *widget, bool on) { widget->setWindowFlag(Qt::WindowStaysOnTopHint, on); }
void startSystemMove(QWidget *) {}

}  // namespace corvanth::platform
