#pragma once

#include <QString>

namespace corvanth::updater {

// What the updater does to the rest of the desktop: the client it ends, the
// leaderboard window it closes, the pages it opens and the game it starts.
// Every action goes through the OS layer; a test may replace single actions
// (a browser has no place in a test run).
class Desktop
{
public:
    virtual ~Desktop() = default;

    // Ends every process of this user running the client program.
    virtual void endRunningClient();
    // Asks the leaderboard window to close; false when there is none.
    virtual bool requestViewerClose();
    virtual bool viewerWindowOpen();
    virtual bool openInBrowser(const QString &address);
    virtual bool startProgram(const QString &program);
};

// The leaderboard viewer's window caption.
inline constexpr char16_t ViewerCaption[] = u"Corvanth排行榜";

}  // namespace corvanth::updater
