// A small program the platform tests start and look for:
//   sleep [uid]            waits for a signal (as another user when root gives a uid)
//   stubborn               like sleep, but ignores SIGTERM
//   args <file>            writes its arguments, the show hint and its folder to <file>
//   window <caption>       shows a Qt window with that caption until it is closed
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

int waitForSignal()
{
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int writeArguments(int argc, char **argv)
{
    // One line per argument, hex-encoded so that any byte survives.
    QByteArray text;
    text += "hint=" + qgetenv("CORVANTH_SHOW_WINDOW") + "\n";
    text += "cwd=" + QDir::currentPath().toUtf8().toHex() + "\n";
    for (int i = 3; i < argc; ++i)
        text += "arg=" + QByteArray(argv[i]).toHex() + "\n";
    const QString target = QString::fromLocal8Bit(argv[2]);
    QFile file(target + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 2;
    file.close();
    return QFile::rename(target + QStringLiteral(".part"), target) ? 0 : 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "sleep") == 0) {
        if (argc >= 3 && ::getuid() == 0) {
            const auto uid = static_cast<uid_t>(std::strtoul(argv[2], nullptr, 10));
            if (::setgid(uid) != 0 || ::setuid(uid) != 0)
                return 3;
        }
        return waitForSignal();
    }
    if (argc >= 2 && std::strcmp(argv[1], "stubborn") == 0) {
        std::signal(SIGTERM, SIG_IGN);
        return waitForSignal();
    }
    if (argc >= 3 && std::strcmp(argv[1], "args") == 0)
        return writeArguments(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "window") == 0) {
        QApplication app(argc, argv);
        QWidget window;
        window.setWindowTitle(QString::fromUtf8(argv[2]));
        window.resize(300, 200);
        window.show();
        return app.exec();
    }
    std::fprintf(stderr, "usage: platform_test_helper sleep|stubborn|args <file>|window <caption>\n");
    return 1;
}
