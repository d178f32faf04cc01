#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace corvanth {

// The game server's UDP address.  The port is fixed at 9688 in play; the
// setting may name another so that tests can run side by side.
struct ServerEndpoint {
    static constexpr quint16 defaultPort = 9688;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = defaultPort;
};

// Reads "host", "host:port", "[v6]" or "[v6]:port".  Gives nothing for a text
// that is empty or carries a bad port.
std::optional<ServerEndpoint> parseServerEndpoint(const QString &text);

// Settings come from the environment only; each has a default that points at
// the local game server the play script starts.
struct ClientSettings {
    ServerEndpoint server;
    QString site = QStringLiteral("http://127.0.0.1:9690");      // operator's web site
    QString fileHost = QStringLiteral("http://127.0.0.1:9690");  // update files

    // CORVANTH_SERVER, CORVANTH_SITE, CORVANTH_FILE_HOST; a malformed server
    // setting falls back to the default and says so on stderr.
    static ClientSettings fromEnvironment();
};

}  // namespace corvanth
