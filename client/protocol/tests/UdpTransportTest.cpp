/*
 * Tests UdpTransport against a local QUdpSocket that plays the game server on a free loopback
 * port. The fixture creates the one shared QCoreApplication, points the transport at the server's
 * port, opens the transport on a free local port, and appends every payload passed to its receiver
 * callback to `received`. Datagrams only move while events are processed, so each test pumps the
 * event loop, either through waitFor or a fixed settling loop. The tests check the copy count
 * carried in message ids, that only the server is heard, that a closed socket stays silent, and
 * the id range.
 */
#include <protocol/UdpTransport.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <set>
#include <span>

using namespace corvanth;
using namespace corvanth::wire;

namespace {

QCoreApplication &app()
{
    // Qt needs argc and argv to outlive the application object, so they are static too; the
    // function-local static builds the application once for every test in the binary.
    static int argc = 1;
    static char name[] = "transport_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// Runs the event loop until `done` holds or 10 s pass.
template <typename Pred>
bool waitFor(Pred done)
{
    QElapsedTimer t;
    t.start();
    // Polls in 20 ms slices, then evaluates done() once more, so a predicate that turns true right
    // at the deadline still passes; a predicate with side effects, such as draining datagrams,
    // runs that extra time.
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        // Port 0 lets the system pick a free port; server.localPort() reports the real one
        // afterwards.
        ASSERT_TRUE(server.bind(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(transport.setServer({QStringLiteral("127.0.0.1"), server.localPort()}));
        transport.setLocalPort(0);
        ASSERT_TRUE(transport.openSocket());
        transport.setReceiver([this](const QByteArray &d) { received.push_back(d); });
    }

    QUdpSocket server;
    UdpTransport transport;
    std::vector<QByteArray> received;
};

}  // namespace

TEST_F(TransportTest, SendsCopiesWithOneIdEndingInTheCopyCount)
{
    SendCopies copies;
    // A fresh SendCopies holds 9, and six lower() calls take it to 3, so the id should end in 3
    // and exactly three datagrams should arrive.
    for (int i = 0; i < 6; ++i)
        copies.lower();  // 3
    ActionMessage a;
    a.text = "x";
    const std::int32_t id = transport.send(a, copies);
    EXPECT_EQ(id % 10, 3);
    EXPECT_EQ(a.messageId, id);

    std::vector<QNetworkDatagram> got;
    ASSERT_TRUE(waitFor([&] {
        while (server.hasPendingDatagrams())
            got.push_back(server.receiveDatagram());
        return got.size() >= 3;
    }));
    // After three copies arrive, events keep running for another 200 ms, so a fourth copy would be
    // caught by the exact count below.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (server.hasPendingDatagrams())
        got.push_back(server.receiveDatagram());
    ASSERT_EQ(got.size(), 3u);
    for (const auto &d : got) {
        // 84 bytes is sizeof(ActionMessage); every copy must carry the same id in its first four
        // bytes.
        ASSERT_EQ(d.data().size(), 84);
        EXPECT_EQ(messageIdOf(std::span(reinterpret_cast<const std::uint8_t *>(d.data().constData()), 84)), id);
    }
}

TEST_F(TransportTest, OnlyTheServerAddressAndPortAreHeard)
{
    // Learn the transport's port from a datagram it sends.
    SendCopies one;
    // Eight lower() calls take 9 down to the minimum of 1, so a single datagram is expected.
    for (int i = 0; i < 8; ++i)
        one.lower();
    LoginMessage l;
    transport.send(l, one);
    QNetworkDatagram first;
    ASSERT_TRUE(waitFor([&] {
        if (server.hasPendingDatagrams())
            first = server.receiveDatagram();
        return first.isValid();
    }));
    // The transport bound local port 0, so its real port is known only from the sender port of a
    // datagram it sent.
    const quint16 port = static_cast<quint16>(first.senderPort());

    QUdpSocket impostor;
    ASSERT_TRUE(impostor.bind(QHostAddress::LocalHost, 0));
    // Both payloads are 140 bytes, the size of an EntityRecord; the first byte ('i' or 's') shows
    // which sender got through.
    impostor.writeDatagram(QByteArray(140, 'i'), QHostAddress::LocalHost, port);
    server.writeDatagram(QByteArray(140, 's'), QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
    // Give the impostor's datagram every chance to arrive as well.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Exactly one delivery, starting with 's', shows the impostor's datagram on the same port was
    // dropped.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].at(0), 's');

    EXPECT_TRUE(transport.isFromServer(QHostAddress::LocalHost, server.localPort()));
    EXPECT_TRUE(transport.isFromServer(QHostAddress(QStringLiteral("::ffff:127.0.0.1")), server.localPort()));
    EXPECT_FALSE(transport.isFromServer(QHostAddress::LocalHost, static_cast<quint16>(server.localPort() + 1)));
    EXPECT_FALSE(transport.isFromServer(QHostAddress(QStringLiteral("127.0.0.2")), server.localPort()));
}

TEST_F(TransportTest, ClosedSocketSendsNothing)
{
    // With the default 9 copies, a send on a closed socket must put no datagram on the wire within
    // 200 ms, and the socket must reopen afterwards.
    transport.closeSocket();
    EXPECT_FALSE(transport.isOpen());
    SendCopies copies;
    ActionMessage a;
    transport.send(a, copies);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(server.hasPendingDatagrams());
    EXPECT_TRUE(transport.openSocket());
}

// No fixture here: the transport is never opened, yet send still returns ids. Each id is compared
// only with the one before it. With the default 9 copies every id ends in 9, and the range runs
// from makeMessageId(0, 9) = 9 to makeMessageId(99998, 9) = 999989.
TEST(TransportIds, ConsecutiveSendsNeverShareAnId)
{
    app();
    UdpTransport t;
    SendCopies copies;
    std::set<std::int32_t> seen;
    std::int32_t last = 0;
    for (int i = 0; i < 2000; ++i) {
        ActionMessage a;
        const std::int32_t id = t.send(a, copies);  // socket closed: ids still drawn
        EXPECT_NE(id, last);
        EXPECT_EQ(id % 10, 9);
        EXPECT_GE(id, 9);
        EXPECT_LE(id, 999989);
        last = id;
    }
}
