#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace corvanth::updater::test {

// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests.  Each path
// answers with a body, a status, or misbehaves on purpose: stops sending
// after some bytes (and keeps the connection open), or drops the connection.
class TestServer : public QObject
{
    Q_OBJECT

public:
    struct Route {
        QByteArray body;
        int status = 200;
        qint64 stallAfter = -1;  // send this many body bytes, then nothing more
        qint64 dropAfter = -1;   // send this many body bytes, then close
    };

    // Plain HTTP; with `tls`, HTTPS with the loopback test certificate.
    explicit TestServer(bool tls = false);
    ~TestServer() override;

    QString origin() const;  // http(s)://127.0.0.1:<port>
    void set(const QString &path, const Route &route) { m_routes.insert(path, route); }
    void set(const QString &path, const QByteArray &body) { m_routes.insert(path, Route{body}); }
    void remove(const QString &path) { m_routes.remove(path); }
    void clear() { m_routes.clear(); }
    // Paths requested so far, decoded.
    QStringList requests() const { return m_requests; }
    // Called when a stalled response has sent its bytes.
    std::function<void(const QString &path)> onStalled;

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// The self-signed certificate of 127.0.0.1 the https tests trust.
QList<QSslCertificate> loopbackCertificate();

}  // namespace corvanth::updater::test
