#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

namespace corvanth::platform {

// How a started program's first window should appear.
enum class ShowHint { Normal, Hidden };

// Starts `program` detached with one parameter text (passed as a single
// argument, never through a shell; an empty text passes no argument).
// Returns false when the program could not be started.
bool startProgram(const QString &program, const QString &parameterText = {},
                  ShowHint hint = ShowHint::Normal);

// Opens an address in the user's default browser.
bool openInBrowser(const QString &address);

struct ProcessInfo {
    pid_t pid = 0;
    uid_t uid = 0;
    QString executableName;  // file name of the executable, no folder
};

// Every running process this user may see.
std::vector<ProcessInfo> runningProcesses();

// Processes whose executable file name equals `name`, owned by the calling
// user only, never the calling process itself.
std::vector<pid_t> findOwnProcesses(const QString &name);

// Asks the process to end, then kills it if it has not ended after
// `graceMs`.  Returns true once the process is gone.
bool endProcess(pid_t pid, int graceMs = 2000);

}  // namespace corvanth::platform
