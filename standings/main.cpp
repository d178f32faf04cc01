// The leaderboard viewer: shows the operator's ranking page in a small
// borderless window that the game client places above its own window.
#include "StandingsSettings.h"
#include "TForm1.h"

#include <QApplication>
#include <QLoggingCategory>

#include <unistd.h>

int main(int argc, char *argv[])
{
    using namespace corvanth::standings;

    // The web engine reads these when it starts, before any window exists.
    const WebEngineSetup setup =
        webEngineSetup(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), ::geteuid() == 0);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", setup.chromiumFlags);
    if (setup.disableSandbox)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // The viewer reports nothing; the engine's start-up summary is noise.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("standings"));

    TForm1 form{QUrl(rankingPageUrlFromEnvironment())};
    form.show();
    return app.exec();
}
