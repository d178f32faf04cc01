/*
 * Helpers that talk to the real server program over loopback. ServerProcess launches the binary on
 * system-chosen ports, reads its one-line announcement to learn the UDP and HTTP ports, and stops
 * it with SIGTERM, then a kill. Peer sends from its own bound UDP socket, and pump collects
 * replies, folding back-to-back copies of one id into a count on a single inbox entry. httpGet
 * makes one blocking request and splits the answer into status, headers and body.
 */
#include "Peer.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

namespace corvanth::devserver::test {

ServerProcess::ServerProcess(std::filesystem::path dataDir, QStringList extra)
    : m_dataDir(std::move(dataDir)), m_extra(std::move(extra))
{
}

ServerProcess::~ServerProcess() { stop(); }

bool ServerProcess::start()
{
    // Port 0 for both lets the system choose free ports, so the real ports must be read from the
    // program's output.
    QStringList args{"--address", "127.0.0.1", "--udp-port", "0", "--http-port", "0", "--data",
                     QString::fromStdString(m_dataDir.string())};
    args += m_extra;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(CORVANTH_DEVSERVER_BINARY, args);
    if (!m_process.waitForStarted(20000))
        return false;
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Reads until a full line arrives or 30 s pass. A process that exits before writing makes
    // start return false.
    while (!out.contains('\n') && timer.elapsed() < 30000) {
        if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning)
            return false;
        out += m_process.readAllStandardOutput();
    }
    // "corvanth-devserver udp 127.0.0.1:PORT http 127.0.0.1:PORT"
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (words.size() != 5)
        return false;
    m_udp = static_cast<quint16>(words[2].split(':').last().toUInt());
    m_http = static_cast<quint16>(words[4].split(':').last().toUInt());
    // A port that does not parse becomes 0 and makes start fail.
    return m_udp != 0 && m_http != 0;
}

void ServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(20000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

Peer::Peer(quint16 serverPort) : m_serverPort(serverPort)
{
    // Port 0 binds an ephemeral port, and localPort() is what the server sees as the sender's
    // address.
    m_socket.bind(QHostAddress::LocalHost, 0);
}

// The random part of outgoing ids, 0..99998, the same range the Outbox test expects.
int Peer::nextRandom() { return std::uniform_int_distribution<int>(0, 99998)(m_random); }

void Peer::sendRaw(const std::vector<std::uint8_t> &bytes, int copies)
{
    for (int i = 0; i < copies; ++i)
        m_socket.writeDatagram(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()),
                               QHostAddress::LocalHost, m_serverPort);
}

void Peer::pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        // At least 1 ms, so waitForReadyRead never gets a zero or negative timeout near the end.
        const int left = std::max<int>(1, ms - static_cast<int>(timer.elapsed()));
        if (!m_socket.hasPendingDatagrams() && !m_socket.waitForReadyRead(left))
            continue;
        while (m_socket.hasPendingDatagrams()) {
            QByteArray data(static_cast<int>(m_socket.pendingDatagramSize()), Qt::Uninitialized);
            m_socket.readDatagram(data.data(), data.size());
            std::vector<std::uint8_t> bytes(data.begin(), data.end());
            const std::int32_t id = wire::messageIdOf(bytes);
            // An id among the last four is a copy and only raises the stored arrival's count. A
            // copy arriving after four other messages would be stored again as new.
            if (std::find(m_recent.begin(), m_recent.end(), id) != m_recent.end()) {
                auto it = m_where.find(id);
                if (it != m_where.end() && it->second < m_inbox.size())
                    ++m_inbox[it->second].copies;
                continue;
            }
            m_recent.push_back(id);
            if (m_recent.size() > 4)
                m_recent.pop_front();
            // clear() empties the inbox but not this map, which is why an old index is
            // bounds-checked before a copy is counted.
            m_where[id] = m_inbox.size();
            m_inbox.push_back({std::move(bytes), 1});
        }
    } while (timer.elapsed() < ms);
}

HttpAnswer httpGet(quint16 port, const std::string &target)
{
    HttpAnswer answer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return answer;
    // HTTP/1.1 requires a Host header. The reply is read until the server closes the connection or
    // 20 s pass.
    socket.write(QByteArray::fromStdString("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    QByteArray all;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < 20000) {
        socket.waitForReadyRead(200);
        all += socket.readAll();
    }
    all += socket.readAll();
    // Everything before the first blank line is the status line and headers, and the status code
    // is the second word of the first line. Without a blank line, status stays 0.
    const qsizetype split = all.indexOf("\r\n\r\n");
    if (split < 0)
        return answer;
    answer.headers = all.left(split).toStdString();
    answer.body = all.mid(split + 4).toStdString();
    const QList<QByteArray> status = all.left(all.indexOf("\r\n")).split(' ');
    if (status.size() >= 2)
        answer.status = status[1].toInt();
    return answer;
}

}  // namespace corvanth::devserver::test
