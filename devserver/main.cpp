// corvanth-devserver: the local game server the game plays against.
#include "net/ServerApp.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("corvanth-devserver");
    corvanth::devserver::ServerApp server;
    if (!server.start(QCoreApplication::arguments()))
        return 1;
    return QCoreApplication::exec();
}
