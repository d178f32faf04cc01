/*
 * Serves one HTTP request per TCP connection. accept hands each socket to an Exchange, a child of
 * that socket, which gathers bytes up to the blank line ending the head, asks the Site for a
 * response by method and target, writes the head and then the body or file paced by bytesWritten,
 * and disconnects. The open count checked against MaxConnections rises in each Exchange's
 * constructor and falls in its destructor.
 */
#include "HttpServer.h"

#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace corvanth::devserver {

namespace {

// One request and its answer on one connection.
class Exchange : public QObject {
public:
    // Parenting to the socket ties the Exchange's life to it: the deleteLater on disconnect or
    // timeout destroys both and so lowers the open count.
    Exchange(QTcpSocket *socket, Site &site, int &open) : QObject(socket), m_socket(socket), m_site(site), m_open(open)
    {
        ++m_open;
        connect(socket, &QTcpSocket::readyRead, this, &Exchange::read);
        connect(socket, &QTcpSocket::bytesWritten, this, &Exchange::pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A request must arrive in time; the answer then gets a longer while.
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        m_timer.start(HttpServer::TimeoutMs);
    }
    ~Exchange() override { --m_open; }

private:
    void read()
    {
        // Bytes after the answer are ignored; only the request line is read, never the headers or
        // a body.
        if (m_answered)
            return;
        m_request += m_socket->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_request.size() > HttpServer::MaxRequestBytes)
                answer(simple(431, "Request Header Fields Too Large"));
            return;
        }
        const QByteArray line = m_request.left(m_request.indexOf("\r\n"));
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3 || !parts[2].startsWith("HTTP/")) {
            answer(simple(400, "Bad Request"));
            return;
        }
        m_head = parts[0] == "HEAD";
        answer(m_site.respond(parts[0].toStdString(), parts[1].toStdString()));
    }

    static SiteResponse simple(int status, const char *reason)
    {
        SiteResponse r;
        r.status = status;
        r.reason = reason;
        r.contentType = "text/plain";
        r.body = reason;
        return r;
    }

    void answer(const SiteResponse &r)
    {
        m_answered = true;
        // The answer gets ten times the request's allowance before the timer aborts the socket.
        m_timer.start(10 * HttpServer::TimeoutMs);
        QByteArray body = QByteArray::fromStdString(r.body);
        qint64 length = body.size();
        if (!r.filePath.empty()) {
            m_file.setFileName(QString::fromStdString(r.filePath));
            if (!m_file.open(QIODevice::ReadOnly)) {
                // A missing or unreadable file becomes a 404; that response has no file path, so
                // this goes only one level deep.
                answer(simple(404, "Not Found"));
                return;
            }
            length = m_file.size();
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " " + QByteArray::fromStdString(r.reason) +
                          "\r\nContent-Type: " + QByteArray::fromStdString(r.contentType) +
                          "\r\nContent-Length: " + QByteArray::number(length) +
                          "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
        m_socket->write(head);
        if (!m_head && r.filePath.empty())
            m_socket->write(body);
        // For HEAD the opened file is closed so pump sends only the head, while Content-Length
        // still gives the file's size.
        if (m_head || r.filePath.empty())
            m_file.close();
        pump();
    }

    // Sends the file a piece at a time as the socket drains, then closes.
    void pump()
    {
        // Waits while more than 256 KiB is queued; each bytesWritten calls back in, so a file is
        // never held in memory whole.
        if (!m_answered || m_socket->bytesToWrite() > 256 * 1024)
            return;
        if (m_file.isOpen()) {
            const QByteArray chunk = m_file.read(64 * 1024);
            if (!chunk.isEmpty()) {
                m_socket->write(chunk);
                return;
            }
            m_file.close();
        }
        // m_closing keeps disconnectFromHost to one call, though pump keeps running on later
        // bytesWritten.
        if (!m_closing) {
            m_closing = true;
            m_socket->disconnectFromHost();  // after what is still queued
        }
    }

    QTcpSocket *m_socket;
    Site &m_site;
    int &m_open;
    QByteArray m_request;
    QFile m_file;
    bool m_answered = false;
    bool m_head = false;
    bool m_closing = false;
    QTimer m_timer;
};

}  // namespace

HttpServer::HttpServer(Site &site, QObject *parent) : QObject(parent), m_site(site)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
}

bool HttpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!m_server.listen(address, port)) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
    return true;
}

void HttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Over MaxConnections a new socket is aborted at once rather than queued.
        if (m_open >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new Exchange(socket, m_site, m_open);
    }
}

}  // namespace corvanth::devserver
