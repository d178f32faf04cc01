#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

namespace corvanth::platform {

// How a started program's first window should appear.  X11 has no way to
// tell another program this, so the hint travels in the started program's
// environment as CORVANTH_SHOW_WINDOW ("normal" or "hidden"); programs that
// do not look at it show their windows as usual.
enum class ShowHint { Normal, Hidden };
inline constexpr char ShowHintVariable[] = "CORVANTH_SHOW_WINDOW";

// Starts `program` detached, with `parameterText` as its one argument
// (exactly as given, spaces and quotes included; never through a shell; an
// empty text passes no argument).  A program name without a folder is looked
// for in the current folder first, then on PATH.  The started program
// inherits the current folder.  Returns false when it could not be started.
bool startProgram(const QString &program, const QString &parameterText = {},
                  ShowHint hint = ShowHint::Normal);

// Opens an http or https address in the user's default browser.  Any other
// kind of address is refused (false), so a text from outside can never make
// the desktop run a local file or another handler.
bool openInBrowser(const QString &address);

struct ProcessInfo {
    pid_t pid = 0;
    uid_t uid = 0;           // real user id of the process
    QString executablePath;  // full path of the executable; empty if hidden from us
    QString executableName;  // file name of the executable, no folder
};

// Every running process this user may see.  The executable comes from
// /proc/<pid>/exe (a replaced or deleted file keeps its old name), or the
// kernel's short command name when that link cannot be read.
std::vector<ProcessInfo> runningProcesses();

// The processes of `processes` that `findOwnProcesses` picks: owned by `uid`,
// other than `self`, whose executable file name or full path equals `name`
// regardless of letter case.
std::vector<pid_t> matchingProcesses(const std::vector<ProcessInfo> &processes,
                                     const QString &name, uid_t uid, pid_t self);

// Running processes named `name` (see matchingProcesses) owned by the calling
// user, never the calling process itself.
std::vector<pid_t> findOwnProcesses(const QString &name);

// Asks the process to end (SIGTERM), then kills it (SIGKILL) if it has not
// ended after `graceMs`.  Only processes of the calling user, never the
// calling process itself.  Returns true once the process is gone.
bool endProcess(pid_t pid, int graceMs = 2000);

}  // namespace corvanth::platform
