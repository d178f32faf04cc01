#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace corvanth::standings {

// The leaderboard window's fixed layout.
inline constexpr QSize FormSize{800, 582};
inline constexpr QRect CloseBoxRect{783, 0, 17, 17};
inline constexpr int FirstTickLift = 8;  // pixels the window rises on the first tick
inline constexpr int TickIntervalMs = 50;
inline constexpr char Caption[] = "Corvanth排行榜";

inline constexpr char SiteVariable[] = "CORVANTH_SITE";
inline constexpr char DefaultSite[] = "http://127.0.0.1:9690";
inline constexpr char RankingPath[] = "/no/index.htm";

// The ranking page on the operator's web site `site` (empty means the
// default site; a site written without a scheme is taken as http).
QString rankingPageUrl(const QString &site);

// The ranking page for the site named in the environment.
QString rankingPageUrlFromEnvironment();

// Where a window of `size` sits when centred on `desktop`.
QPoint centredPosition(const QRect &desktop, const QSize &size);

// How the embedded web engine must be started.  The engine's sandbox cannot
// run as root, so it is switched off then and only then; GPU use is switched
// off because the viewer must run on displays without one (and under Xvfb).
struct WebEngineSetup {
    QByteArray chromiumFlags;  // for QTWEBENGINE_CHROMIUM_FLAGS
    bool disableSandbox = false;
};
WebEngineSetup webEngineSetup(const QByteArray &existingFlags, bool runningAsRoot);

}  // namespace corvanth::standings
