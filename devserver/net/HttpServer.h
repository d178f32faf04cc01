#pragma once

#include "core/Site.h"

#include <QTcpServer>

namespace corvanth::devserver {

// A minimal HTTP/1.0-style server for the operator pages: one GET or HEAD per
// connection, closed after the answer.  Requests are capped in size, time and
// number so a stuck or hostile client holds nothing for long.
class HttpServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxConnections = 32;
    static constexpr int MaxRequestBytes = 8192;
    static constexpr int TimeoutMs = 10000;

    explicit HttpServer(Site &site, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept();

    Site &m_site;
    QTcpServer m_server;
    int m_open = 0;
};

}  // namespace corvanth::devserver
