/*
 * Moves game traffic between one UDP socket and the `GameServer`. Each incoming datagram first
 * passes the `Intake`; only accepted ones go to `GameServer::handle`. Whatever the game returns is
 * written out through the `Outbox`. A 100 ms tick advances the game and also drains unread
 * datagrams, and every 5 s the intake is aged. Both timers start only once `listen` has bound the
 * socket.
 */
#include "UdpServer.h"

#include <QNetworkDatagram>

namespace corvanth::devserver {

UdpServer::UdpServer(GameServer &game, const Clock &clock, Random &random, QObject *parent)
    : QObject(parent), m_game(game), m_intake(clock), m_outbox(random, 2)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpServer::readPending);
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, &UdpServer::onTick);
    m_age.setInterval(5000);
    connect(&m_age, &QTimer::timeout, this, [this] { m_intake.age(); });
}

bool UdpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!m_socket.bind(address, port)) {
        if (error)
            *error = m_socket.errorString();
        return false;
    }
    m_tick.start();
    m_age.start();
    return true;
}

void UdpServer::readPending()
{
    // The flag is cleared first, so leftovers after this batch can schedule one more read.
    m_readScheduled = false;
    // A bounded batch per turn, so a flood cannot starve the world's clock.
    for (int budget = 2000; budget > 0 && m_socket.hasPendingDatagrams(); --budget) {
        // Reads at most 2048 bytes of each datagram.
        const QNetworkDatagram datagram = m_socket.receiveDatagram(2048);
        if (!datagram.isValid())
            continue;
        const QByteArray data = datagram.data();
        // The span views `data` and stays valid only for this iteration.
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(data.constData()),
                                                  static_cast<std::size_t>(data.size()));
        const Endpoint from{datagram.senderAddress().toString().toStdString(),
                            static_cast<std::uint16_t>(datagram.senderPort())};
        // Datagrams the intake does not accept are dropped without any answer.
        if (m_intake.admit(from, bytes) != Intake::Verdict::Accept)
            continue;
        transmit(m_game.handle(from, bytes));
    }
    // After a full batch of 2000, any remaining datagrams are read by a single zero-delay call.
    // The flag keeps those calls from piling up.
    if (m_socket.hasPendingDatagrams() && !m_readScheduled) {
        m_readScheduled = true;
        QTimer::singleShot(0, this, &UdpServer::readPending);
    }
}

void UdpServer::onTick()
{
    // After a burst that overran the socket's queue the read notification
    // can stay off; reading here as well keeps the server going.
    if (m_socket.hasPendingDatagrams())
        readPending();
    // The game's tick output is sent every 100 ms, even when nothing arrived.
    transmit(m_game.tick());
}

void UdpServer::transmit(const std::vector<Outgoing> &out)
{
    for (const Outgoing &o : out) {
        const QHostAddress to(QString::fromStdString(o.to.address));
        // Every byte array the outbox returns for a message is written as its own datagram to the
        // same address and port.
        for (const auto &copy : m_outbox.copiesOf(o.bytes))
            m_socket.writeDatagram(reinterpret_cast<const char *>(copy.data()), static_cast<qint64>(copy.size()), to,
                                   o.to.port);
    }
}

}  // namespace corvanth::devserver
