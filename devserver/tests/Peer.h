#pragma once

#include "CoreSupport.h"

#include <wire/MessageIds.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QUdpSocket>

#include <deque>
#include <functional>
#include <map>

namespace corvanth::devserver::test {

// The real server program on free loopback ports with its own data folder.
class ServerProcess {
public:
    explicit ServerProcess(std::filesystem::path dataDir, QStringList extra = {});
    ~ServerProcess();

    // Starts the program and waits until it announces its ports.
    bool start();
    // Asks it to stop (SIGTERM) and waits; kills it when it does not.
    void stop();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    quint16 udpPort() const { return m_udp; }
    quint16 httpPort() const { return m_http; }

private:
    std::filesystem::path m_dataDir;
    QStringList m_extra;
    QProcess m_process;
    quint16 m_udp = 0;
    quint16 m_http = 0;
};

// One datagram as it arrived, with how many copies of it came.
struct Arrival {
    std::vector<std::uint8_t> bytes;
    int copies = 1;
};

// A scripted client peer: its own UDP socket, sends each request as the client
// does (fresh id, copies), drops the copies it receives, and keeps the rest.
class Peer {
public:
    explicit Peer(quint16 serverPort);

    template <wire::WireRecord T>
    void send(T record)
    {
        const std::int32_t id = wire::makeMessageId(nextRandom(), 2);
        record.messageId = id;
        const auto bytes = wire::encode(record);
        sendRaw({bytes.begin(), bytes.end()}, 2);
    }
    void sendRaw(const std::vector<std::uint8_t> &bytes, int copies = 1);

    // Reads what arrives for `ms` milliseconds.
    void pump(int ms);
    // Waits (up to `ms`) for a datagram of type T that satisfies `match`,
    // looking at everything received since the last clear().
    template <wire::WireRecord T>
    std::optional<T> waitFor(const std::function<bool(const T &)> &match, int ms = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        std::size_t seen = 0;
        while (true) {
            for (; seen < m_inbox.size(); ++seen)
                if (auto r = wire::decode<T>(m_inbox[seen].bytes); r && match(*r))
                    return r;
            if (timer.elapsed() > ms)
                return std::nullopt;
            pump(50);
        }
    }
    template <wire::WireRecord T>
    std::vector<T> all() const
    {
        std::vector<T> out;
        for (const Arrival &a : m_inbox)
            if (auto r = wire::decode<T>(a.bytes))
                out.push_back(*r);
        return out;
    }
    const std::vector<Arrival> &inbox() const { return m_inbox; }
    void clear() { m_inbox.clear(); }
    quint16 localPort() const { return m_socket.localPort(); }

private:
    int nextRandom();

    quint16 m_serverPort;
    QUdpSocket m_socket;
    std::deque<std::int32_t> m_recent;  // copies arrive back to back
    std::map<std::int32_t, std::size_t> m_where;  // id -> inbox index
    std::vector<Arrival> m_inbox;
    std::mt19937 m_random{std::random_device{}()};
};

// A blocking HTTP GET on loopback: status line and body.
struct HttpAnswer {
    int status = 0;
    std::string headers;
    std::string body;
};
HttpAnswer httpGet(quint16 port, const std::string &target);

// The same bytes as a record, with the message id taken out.
template <wire::WireRecord T>
std::vector<std::uint8_t> withoutId(T record)
{
    record.messageId = 0;
    return bytesOf(record);
}

}  // namespace corvanth::devserver::test
