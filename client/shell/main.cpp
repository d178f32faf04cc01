// The game client: makes the world model and the main window, then runs.
#include "Dialogs.h"
#include "TForm1.h"
#include "TForm2.h"

#include <protocol/Settings.h>
#include <protocol/WorldState.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanth"));

    const corvanth::ClientSettings settings = corvanth::ClientSettings::fromEnvironment();
    corvanth::WorldState world;
    world.serverAddress = settings.server;
    MessageBoxDialogs dialogs;

    TForm1 form1(world, settings, dialogs);
    dialogs.setParent(&form1);
    TForm2 form2(&form1);
    form1.show();
    return app.exec();
}
