/*
 * Wraps one QUdpSocket for talking to the game server. setServer fixes the address and port, and
 * openSocket binds the local port. The header's send takes an id from nextMessageId and hands the
 * bytes to sendRaw, which writes the copies. readPending drops datagrams from any other sender and
 * passes the rest to the receiver. Nothing is sent until setServer has found an address and the
 * socket is bound, and m_dispatching keeps receiver calls from nesting.
 */
#include "UdpTransport.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <chrono>

namespace corvanth {

// The clock is mixed into the seed so the seed still changes between runs if random_device returns
// the same value.
UdpTransport::UdpTransport(QObject *parent)
    : QObject(parent),
      m_socket(new QUdpSocket(this)),
      m_random(static_cast<std::mt19937::result_type>(
          std::random_device{}() ^
          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpTransport::readPending);
}

UdpTransport::~UdpTransport() = default;

bool UdpTransport::setServer(const ServerEndpoint &server)
{
    m_serverPort = server.port;
    // Cleared first so a failed lookup leaves no stale address; sendRaw and isFromServer then
    // refuse everything.
    m_serverAddress.clear();
    QHostAddress literal;
    // A literal IPv4 or IPv6 address is used as it is, with no lookup.
    if (literal.setAddress(server.host)) {
        m_serverAddress = literal;
        return true;
    }
    // A blocking lookup on the calling thread; an IPv4 result is preferred, else the first address
    // of any family.
    const QHostInfo info = QHostInfo::fromName(server.host);
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            m_serverAddress = a;
            return true;
        }
    }
    if (!info.addresses().isEmpty()) {
        m_serverAddress = info.addresses().first();
        return true;
    }
    return false;
}

bool UdpTransport::openSocket()
{
    if (isOpen())
        return true;
    // With the default m_localPort of 0 the system picks a free port.
    return m_socket->bind(QHostAddress::Any, m_localPort);
}

void UdpTransport::closeSocket()
{
    m_socket->close();
}

bool UdpTransport::isOpen() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

bool UdpTransport::isFromServer(const QHostAddress &sender, quint16 senderPort) const
{
    // TolerantConversion lets an IPv4 server address match a sender reported as the equivalent
    // IPv6 address.
    return !m_serverAddress.isNull() && senderPort == m_serverPort &&
           sender.isEqual(m_serverAddress, QHostAddress::TolerantConversion);
}

std::int32_t UdpTransport::nextMessageId(int copies)
{
    // A fresh id for every message, never the previous one: two requests sent
    // in the same instant must not look like copies of each other.
    std::uniform_int_distribution<int> draw(0, 99998);
    std::int32_t id;
    do {
        id = wire::makeMessageId(draw(m_random), copies);
    } while (id == m_lastId);
    m_lastId = id;
    return id;
}

void UdpTransport::sendRaw(const char *data, qint64 size, int copies)
{
    // Dropped without notice on a closed socket or before setServer has succeeded.
    if (!isOpen() || m_serverAddress.isNull())
        return;
    for (int i = 0; i < copies; ++i)
        m_socket->writeDatagram(data, size, m_serverAddress, m_serverPort);
}

void UdpTransport::readPending()
{
    if (m_dispatching)
        return;  // the running call drains the queue when it returns
    m_dispatching = true;
    // Reset clears the flag on every exit, including an exception from the receiver, so a throw
    // cannot block all later reads.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_dispatching};
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        // Rejected datagrams are still taken off the queue, so they cannot stall it.
        if (!d.isValid() || !isFromServer(d.senderAddress(), static_cast<quint16>(d.senderPort())))
            continue;
        if (m_receiver)
            m_receiver(d.data());
    }
}

}  // namespace corvanth
