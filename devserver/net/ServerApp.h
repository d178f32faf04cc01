#pragma once

#include "HttpServer.h"
#include "UdpServer.h"
#include "core/Credentials.h"
#include "core/GameServer.h"
#include "core/Site.h"
#include "core/Store.h"

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace corvanth::devserver {

// The wall clock in milliseconds, for the live server.
class SystemClock : public Clock {
public:
    std::int64_t nowMs() const override;
};

// The whole server process: reads the options, opens the data folder, starts
// the UDP and HTTP sides and stops cleanly on SIGINT or SIGTERM.
class ServerApp : public QObject {
    Q_OBJECT
public:
    explicit ServerApp(QObject *parent = nullptr);
    ~ServerApp() override;

    // Starts from the command line; false (with a message on stderr) when an
    // option is wrong or something cannot be opened.
    bool start(const QStringList &arguments);

private:
    void stop();

    SystemClock m_clock;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<QLockFile> m_lock;
    Store m_store;
    std::unique_ptr<Credentials> m_credentials;
    std::unique_ptr<GameServer> m_game;
    std::unique_ptr<Site> m_site;
    std::unique_ptr<UdpServer> m_udp;
    std::unique_ptr<HttpServer> m_http;
    QTimer m_signalWatch;
};

}  // namespace corvanth::devserver
