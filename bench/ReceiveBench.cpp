// How many server datagrams per second the client's receive path filters and
// dispatches: the pure filter-and-dispatch step, and the whole path from a
// loopback socket through the sender check.
#include <protocol/Receive.h>
#include <protocol/UdpTransport.h>
#include <protocol/WorldState.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <vector>

using namespace corvanth;
using namespace corvanth::wire;

namespace {

// Nine copies of each message, as a server on a bad line sends them, in the
// four lengths the client handles.
std::vector<std::vector<std::uint8_t>> trafficSample(int messages)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (int m = 0; m < messages; ++m) {
        std::vector<std::uint8_t> d;
        const std::int32_t id = (m + 1) * 10 + 9;
        switch (m % 4) {
        case 0: {
            EntityRecord r;
            r.messageId = id;
            r.name = "zombie";
            const auto b = encode(r);
            d.assign(b.begin(), b.end());
            break;
        }
        case 1: {
            ActionMessage r;
            r.messageId = id;
            const auto b = encode(r);
            d.assign(b.begin(), b.end());
            break;
        }
        case 2: {
            BagMessage r;
            r.messageId = id;
            const auto b = encode(r);
            d.assign(b.begin(), b.end());
            break;
        }
        default: {
            ChatMessage r;
            r.messageId = id;
            const auto b = encode(r);
            d.assign(b.begin(), b.end());
        }
        }
        for (int copy = 0; copy < 9; ++copy)
            out.push_back(d);
    }
    return out;
}

void BM_ReceiveFilterAndDispatch(benchmark::State &state)
{
    WorldState world;
    std::int64_t handled = 0;
    DatagramHandlers h{[&](const EntityRecord &) { ++handled; }, [&](ActionMessage &) { ++handled; },
                       [&](const BagMessage &) { ++handled; }, [&](const ChatMessage &) { ++handled; }};
    const auto sample = trafficSample(1000);
    for (auto _ : state) {
        for (const auto &d : sample)
            benchmark::DoNotOptimize(receiveDatagram(world, d, h));
        world.messageIdTable.age();
        world.messageIdTable.age();
        world.messageIdTable.age();
        world.messageIdTable.age();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sample.size()));
    state.counters["handled"] = static_cast<double>(handled);
}
BENCHMARK(BM_ReceiveFilterAndDispatch)->Unit(benchmark::kMillisecond);

// The full path over loopback: a server socket sends, the transport checks
// the sender, filters and dispatches.  Items are datagrams that arrived and
// were processed (the kernel may drop some under load; they are not counted).
void BM_ReceiveOverLoopback(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QUdpSocket server;
    server.bind(QHostAddress::LocalHost, 0);
    UdpTransport transport;
    transport.setServer({QStringLiteral("127.0.0.1"), server.localPort()});
    transport.setLocalPort(0);
    transport.openSocket();
    WorldState world;
    std::int64_t arrived = 0;
    DatagramHandlers h;
    transport.setReceiver([&](const QByteArray &d) {
        ++arrived;
        receiveDatagram(world,
                        std::span(reinterpret_cast<const std::uint8_t *>(d.constData()),
                                  static_cast<std::size_t>(d.size())),
                        h);
    });
    // Learn the transport's port from one datagram it sends.
    LoginMessage hello;
    SendCopies one;
    for (int i = 0; i < 8; ++i)
        one.lower();
    transport.send(hello, one);
    server.waitForReadyRead(2000);
    QHostAddress addr;
    quint16 port = 0;
    QByteArray buf(96, 0);
    server.readDatagram(buf.data(), buf.size(), &addr, &port);

    const auto sample = trafficSample(10);  // 90 datagrams: fits the socket buffer
    for (auto _ : state) {
        const std::int64_t before = arrived;
        for (const auto &d : sample)
            server.writeDatagram(reinterpret_cast<const char *>(d.data()), static_cast<qint64>(d.size()),
                                 QHostAddress::LocalHost, port);
        QElapsedTimer t;
        t.start();
        while (arrived - before < static_cast<std::int64_t>(sample.size()) && t.elapsed() < 200)
            QCoreApplication::processEvents();
        world.messageIdTable.age();
        world.messageIdTable.age();
        world.messageIdTable.age();
        world.messageIdTable.age();
    }
    state.SetItemsProcessed(arrived);
}
BENCHMARK(BM_ReceiveOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(2000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
