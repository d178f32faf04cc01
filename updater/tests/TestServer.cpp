/*
 * Runs a minimal HTTP or HTTPS server on a free loopback port for the updater tests. Each
 * connection buffers input until the header ends, records the percent-decoded request path, and
 * answers from the route table. A path without a route gets 404 "not found". A route can also stop
 * sending after some bytes, either holding the connection open or cutting it.
 */
#include "TestServer.h"

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QUrl>

namespace corvanth::updater::test {

namespace {

QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(CORVANTH_UPDATER_TEST_DATA "/") + QLatin1String(name));
    // An unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QList<QSslCertificate> loopbackCertificate()
{
    return QSslCertificate::fromData(readData("loopback-tls.crt"));
}

TestServer::TestServer(bool tls)
    : m_tls(tls)
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(loopbackCertificate().value(0));
        config.setPrivateKey(QSslKey(readData("loopback-tls.key"), QSsl::Ec));
        // Clients present no certificate.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // Port 0 lets the system pick a free port, which origin reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestServer::onConnection);
}

TestServer::~TestServer()
{
    m_server->close();
}

QString TestServer::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? u"https" : u"http").arg(m_server->serverPort());
}

void TestServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Parented to the server so sockets still open at teardown go with it; the disconnect
        // handler drops the socket's buffer.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestServer::onReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = buffer.left(end);
    buffer.remove(0, end + 4);
    // Word 1 of the request line is the path.
    const QList<QByteArray> words = head.split('\n').value(0).trimmed().split(' ');
    const QString path = QUrl::fromPercentEncoding(words.value(1));
    m_requests.append(path);

    const auto it = m_routes.constFind(path);
    Route route = it != m_routes.constEnd() ? *it : Route{QByteArray("not found"), 404};
    // Content-Length always states the full body, so a stalled or dropped reply arrives short of
    // its announced length.
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status)
        + (route.status == 200 ? " OK" : " Error") + "\r\nContent-Type: application/octet-stream"
        + "\r\nContent-Length: " + QByteArray::number(route.body.size())
        + "\r\nConnection: close\r\n\r\n";
    // A negative stallAfter skips this branch; otherwise the partial reply is sent and the socket
    // is left open with no further data.
    if (route.stallAfter >= 0) {
        socket->write(reply + route.body.left(route.stallAfter));
        socket->flush();
        if (onStalled)
            onStalled(path);
        return;
    }
    if (route.dropAfter >= 0) {
        socket->write(reply + route.body.left(route.dropAfter));
        socket->flush();
        // Waits up to 5 s for the partial data to leave before abort resets the connection.
        socket->waitForBytesWritten(5000);
        socket->abort();
        return;
    }
    socket->write(reply + route.body);
    socket->disconnectFromHost();
}

}  // namespace corvanth::updater::test
