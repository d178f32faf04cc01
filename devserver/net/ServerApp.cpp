/*
 * Runs the whole server process from its command line. `start` checks the options in order, then
 * builds the pieces so each one exists before anything that holds a reference to it. It takes a
 * lock on the data folder, opens the SQLite store, and then listens on the UDP and HTTP ports.
 * SIGINT and SIGTERM only raise a flag, and a 100 ms timer reads that flag on the event loop and
 * calls `stop`. `stop` flushes the game and quits the loop, and the destructor flushes the game
 * once more.
 */
#include "ServerApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>

#include <chrono>
#include <csignal>
#include <cstdio>

namespace corvanth::devserver {

namespace {

// Only the signal handler writes this flag. The stop work itself runs later from the timer on the
// event loop, not inside the handler.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) { stopRequested = 1; }

void complain(const QString &message) { std::fprintf(stderr, "corvanth-devserver: %s\n", qPrintable(message)); }

// Accepts 0 to 65535, and 0 asks the system for any free port. Text that is not a number, such as
// "-1", or a value such as "70000" fails and leaves `port` untouched.
bool readPort(const QString &text, quint16 &port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    port = static_cast<quint16>(value);
    return true;
}

}  // namespace

// Milliseconds since the Unix epoch, taken from the system clock.
std::int64_t SystemClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ServerApp::ServerApp(QObject *parent) : QObject(parent)
{
    // Polls the signal flag, so a signal ends the server within about 100 ms once `start` has
    // started the watch.
    m_signalWatch.setInterval(100);
    connect(&m_signalWatch, &QTimer::timeout, this, [this] {
        if (stopRequested)
            stop();
    });
}

// Flushes here too, so the game's state is written out even when the process ends without going
// through `stop`.
ServerApp::~ServerApp()
{
    if (m_game)
        m_game->flush();
}

bool ServerApp::start(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("The local Corvanth game server (UDP game protocol and operator web pages).");
    parser.addHelpOption();
    const QCommandLineOption address("address", "Address to listen on.", "address", "127.0.0.1");
    const QCommandLineOption udpPort("udp-port", "UDP port of the game (0: any free port).", "port", "9688");
    const QCommandLineOption httpPort("http-port", "TCP port of the web pages (0: any free port).", "port", "9690");
    const QCommandLineOption data("data", "Folder of the database.", "dir",
                                  QDir::homePath() + "/.local/share/corvanth-devserver");
    const QCommandLineOption publish("publish", "Folder of the published update, served as files.", "dir");
    const QCommandLineOption version("client-version", "Newest client version announced at login.", "text",
                                     "20131111_0");
    const QCommandLineOption seed("seed", "Seed of the world's chance (default: random).", "number");
    parser.addOptions({address, udpPort, httpPort, data, publish, version, seed});
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return false;
    }
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return false;
    }

    // A null address means the text did not parse as an IP address.
    const QHostAddress host(parser.value(address));
    quint16 udp = 0, http = 0;
    if (host.isNull() || !readPort(parser.value(udpPort), udp) || !readPort(parser.value(httpPort), http)) {
        complain("bad address or port");
        return false;
    }
    bool seedOk = true;
    // `seedOk` is only tested when `--seed` is given; otherwise it stays true and `seedValue` is
    // unused.
    const uint seedValue = parser.isSet(seed) ? parser.value(seed).toUInt(&seedOk) : 0;
    if (!seedOk) {
        complain("bad seed");
        return false;
    }
    m_random = parser.isSet(seed) ? std::make_unique<Random>(seedValue) : std::make_unique<Random>();

    const QString dataDir = parser.value(data);
    if (!QDir().mkpath(dataDir)) {
        complain("cannot create the data folder " + dataDir);
        return false;
    }
    m_lock = std::make_unique<QLockFile>(dataDir + "/devserver.lock");
    // A stale time of 0 turns off stale-lock detection, and `tryLock(0)` does not wait. A second
    // server on the same folder therefore fails at once instead of taking over the lock.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        complain("another server already uses the data folder " + dataDir);
        return false;
    }
    std::string error;
    if (!m_store.open(QDir(dataDir).filePath("devserver.sqlite").toStdString(), &error)) {
        complain("cannot open the database: " + QString::fromStdString(error));
        return false;
    }

    ServerSettings settings;
    settings.clientVersion = parser.value(version).toStdString();
    // The `Credentials` constructor can throw; its message is reported and start fails instead of
    // ending the process.
    try {
        m_credentials = std::make_unique<Credentials>();
    } catch (const std::exception &e) {
        complain(e.what());
        return false;
    }
    // The header declares the members in dependency order, so they are destroyed in reverse: the
    // HTTP and UDP sides go first, then the site and game, then the credentials and the store they
    // use.
    m_game = std::make_unique<GameServer>(m_store, *m_credentials, m_clock, *m_random, settings);
    m_site = std::make_unique<Site>(m_store, parser.value(publish).toStdString());
    m_udp = std::make_unique<UdpServer>(*m_game, m_clock, *m_random);
    m_http = std::make_unique<HttpServer>(*m_site);
    QString why;
    if (!m_udp->listen(host, udp, &why)) {
        complain("cannot listen on UDP port " + QString::number(udp) + ": " + why);
        return false;
    }
    if (!m_http->listen(host, http, &why)) {
        complain("cannot listen on TCP port " + QString::number(http) + ": " + why);
        return false;
    }

    // The handlers are installed only after both sockets listen, so an early failure simply
    // returns false without a stop path.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    m_signalWatch.start();
    // Tests start the server on free ports and read them from this line.
    std::printf("corvanth-devserver udp %s:%u http %s:%u\n", qPrintable(host.toString()), unsigned(m_udp->port()),
                qPrintable(host.toString()), unsigned(m_http->port()));
    // When stdout is a pipe it is buffered, and the flush lets a reading test see the port line at
    // once.
    std::fflush(stdout);
    return true;
}

void ServerApp::stop()
{
    // Stopping the watch keeps a flag that is still set from calling `stop` again on the next
    // timeout.
    m_signalWatch.stop();
    if (m_game)
        m_game->flush();
    QCoreApplication::quit();
}

}  // namespace corvanth::devserver
