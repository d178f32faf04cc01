/*
 * Carries out each desktop action by forwarding it to the platform layer, turning the UTF-16
 * program name and window caption into QString.
 */
#include "Desktop.h"

#include "ListPath.h"

#include <platform/Process.h>
#include <platform/Window.h>

namespace corvanth::updater {

namespace platform = corvanth::platform;

void Desktop::endRunningClient()
{
    for (pid_t pid : platform::findOwnProcesses(QString::fromUtf16(ClientProgram)))
        platform::endProcess(pid);
}

bool Desktop::requestViewerClose()
{
    bool any = false;
    for (platform::WindowId window : platform::findWindowsByCaption(QString::fromUtf16(ViewerCaption)))
        any = platform::requestClose(window) || any;
    return any;
}

bool Desktop::viewerWindowOpen()
{
    return platform::findWindowByCaption(QString::fromUtf16(ViewerCaption)) != 0;
}

bool Desktop::openInBrowser(const QString &address)
{
    return platform::openInBrowser(address);
}

bool Desktop::startProgram(const QString &program)
{
    return platform::startProgram(program, {}, platform::ShowHint::Normal);
}

}  // namespace corvanth::updater
