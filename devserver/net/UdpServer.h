#pragma once

#include "core/GameServer.h"
#include "core/Intake.h"

#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace corvanth::devserver {

// The game's UDP socket: every datagram passes the Intake, goes to the
// GameServer, and what it answers goes out with message ids and copies.
class UdpServer : public QObject {
    Q_OBJECT
public:
    UdpServer(GameServer &game, const Clock &clock, Random &random, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const { return m_socket.localPort(); }

private:
    void readPending();
    void onTick();
    void transmit(const std::vector<Outgoing> &out);

    GameServer &m_game;
    Intake m_intake;
    Outbox m_outbox;
    QUdpSocket m_socket;
    QTimer m_tick;
    QTimer m_age;
    bool m_readScheduled = false;
};

}  // namespace corvanth::devserver
