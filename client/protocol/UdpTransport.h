#pragma once

#include "Settings.h"

#include <wire/MessageIds.h>
#include <wire/Records.h>

#include <QHostAddress>
#include <QObject>

#include <functional>
#include <random>

class QUdpSocket;

namespace corvanth {

// The client's one UDP socket.  It sends every record SendCopies times with
// a fresh message id to the game server, and hands over the datagrams that
// come from the game server's own address and port, one at a time on the
// GUI thread; datagrams from anyone else are dropped unseen.
class UdpTransport : public QObject {
    Q_OBJECT

public:
    explicit UdpTransport(QObject *parent = nullptr);
    ~UdpTransport() override;

    // The server to talk to; its host name is resolved here, once.  Returns
    // false when the name cannot be resolved (nothing is then sent or
    // accepted).
    bool setServer(const ServerEndpoint &server);
    QHostAddress serverAddress() const { return m_serverAddress; }
    quint16 serverPort() const { return m_serverPort; }

    // The local port the socket binds to when opened.
    void setLocalPort(quint16 port) { m_localPort = port; }
    quint16 localPort() const { return m_localPort; }

    // Binds the socket on all local interfaces (a no-op when already open).
    bool openSocket();
    void closeSocket();
    bool isOpen() const;

    // Sends a record with the copy count's send pattern: a fresh message id
    // (random * 10 + copies) written into the record, then `copies` identical
    // datagrams.  Returns the id; a closed socket sends nothing.
    template <wire::WireRecord T>
    std::int32_t send(T &record, const wire::SendCopies &copies)
    {
        const std::int32_t id = nextMessageId(copies.value());
        record.messageId = id;
        const auto bytes = wire::encode(record);
        sendRaw(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()),
                copies.value());
        return id;
    }

    // Called with each datagram from the server.  Not called again while a
    // call is still running (a handler that opens a modal box keeps the rest
    // queued until it returns).
    void setReceiver(std::function<void(const QByteArray &)> receiver) { m_receiver = std::move(receiver); }

    // Whether a datagram's sender is the configured server.
    bool isFromServer(const QHostAddress &sender, quint16 senderPort) const;

private:
    std::int32_t nextMessageId(int copies);
    void sendRaw(const char *data, qint64 size, int copies);
    void readPending();

    QUdpSocket *m_socket = nullptr;
    QHostAddress m_serverAddress;
    quint16 m_serverPort = ServerEndpoint::defaultPort;
    quint16 m_localPort = 0;
    std::function<void(const QByteArray &)> m_receiver;
    bool m_dispatching = false;
    std::mt19937 m_random;
    std::int32_t m_lastId = 0;
};

}  // namespace corvanth
