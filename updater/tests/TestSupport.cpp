/*
 * Shared helpers for the updater tests. They create the Qt application once and pump its event
 * loop until a condition holds. They compute a body's CRC-32 and can build a body with a chosen
 * CRC-32 by solving for a four-byte tail. They build a signed release (list plus signature) and
 * put it on a TestServer under the paths the updater asks for. They also read and write files, and
 * hand out one key pair shared by the whole run.
 */
#include "TestSupport.h"

#include "Checksum.h"
#include "TestServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>



namespace corvanth::updater::test {

void ensureApplication(bool gui)
{
    // Static because QCoreApplication keeps references to argc and argv for its whole life; locals
    // would dangle once this function returns.
    static int argc = 1;
    static char name[] = "corvanth-updater-test";
    static char *argv[] = {name, nullptr};
    // Once an application exists, later calls return here whatever `gui` they pass, so the first
    // call decides between QApplication and QCoreApplication.
    if (QCoreApplication::instance())
        return;
    // Lives until the process ends: destroying it among the static objects at
    // exit would run after parts of Qt it needs are gone.
    if (gui)
        new QApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // The deadline is only checked after `done` has failed, so a condition that already holds
    // returns true even with a timeout of zero.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Events are handled for up to 20 ms and then the thread sleeps 2 ms, so the loop keeps
        // signals and sockets moving without spinning at full speed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QString crcTextOf(const QByteArray &body)
{
    // The whole body goes through a single digest, so the text matches what a streamed read of the
    // same bytes would give.
    StreamDigest digest;
    digest.add(body);
    return digest.crcText();
}

std::uint32_t crcOf(const QByteArray &body)
{
    StreamDigest digest;
    digest.add(body);
    return digest.crc();
}

QByteArray withCrc(const QByteArray &prefix, std::uint32_t crc)
{
    // For a fixed length CRC-32 is affine in the message bits: solve for the
    // 32 bits of the tail over GF(2).
    const auto crcWithTail = [&prefix](std::uint32_t tail) {
        // The tail is appended low byte first: byte i holds bits 8i to 8i+7, so tail 0x04030201
        // appends 01 02 03 04.
        QByteArray data = prefix;
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((tail >> (8 * i)) & 0xff);
        return crcOf(data);
    };
    // With the prefix and length fixed, crc(tail) = base ^ L(tail), where L is linear in the tail
    // bits and base is the CRC of an all-zero tail.
    const std::uint32_t base = crcWithTail(0);
    std::uint32_t rows[32];  // column j of the map, for tail bit j
    std::uint32_t tails[32];
    for (int j = 0; j < 32; ++j) {
        // rows[j] is L applied to tail bit j alone, and tails[j] records which tail bits make up
        // that column; both are changed in step below.
        rows[j] = crcWithTail(1u << j) ^ base;
        tails[j] = 1u << j;
    }
    // Gaussian elimination on the columns: reduce to one column per pivot bit.
    std::uint32_t want = crc ^ base;
    std::uint32_t tail = 0;
    for (int bit = 0; bit < 32; ++bit) {
        int pivot = -1;
        for (int j = bit; j < 32; ++j) {
            if (rows[j] >> bit & 1u) {
                pivot = j;
                break;
            }
        }
        // A bit that no remaining column has gets no pivot and is skipped.
        if (pivot < 0)
            continue;
        std::swap(rows[bit], rows[pivot]);
        std::swap(tails[bit], tails[pivot]);
        // Clearing this bit from every other column leaves rows[bit] as the only column with it.
        // After all 32 pivots rows[bit] == 1u << bit, so L(tails[bit]) is exactly that single bit.
        for (int j = 0; j < 32; ++j) {
            if (j != bit && (rows[j] >> bit & 1u)) {
                rows[j] ^= rows[bit];
                tails[j] ^= tails[bit];
            }
        }
    }
    // The tail is the XOR of the tails whose bits are set in want. For example, want 0b101 gives
    // tails[0] ^ tails[2], whose L is 0b101, so the CRC becomes base ^ want == crc.
    for (int bit = 0; bit < 32; ++bit) {
        if (want >> bit & 1u)
            tail ^= tails[bit];
    }
    QByteArray data = prefix;
    for (int i = 0; i < 4; ++i)
        data += static_cast<char>((tail >> (8 * i)) & 0xff);
    return data;
}

// Signs any list bytes with any per-file digests, so a test can sign a list that disagrees with
// the bodies it describes. The list is covered by its SHA-256, and the file digests keep the order
// they are given in.
Release signLines(const QByteArray &listBytes, const std::vector<QByteArray> &digests,
                  const KeyPair &key, std::uint64_t number)
{
    SignedRelease release;
    release.release = number;
    release.listSha256 = sha256(listBytes);
    release.fileSha256 = digests;
    return {listBytes, signRelease(release, key.secretKey)};
}

Release makeRelease(const std::vector<PublishedFile> &files, const KeyPair &key, std::uint64_t number)
{
    std::vector<ListEntry> entries;
    std::vector<QByteArray> digests;
    for (const PublishedFile &file : files) {
        // Each entry carries the body's byte count as decimal text and its CRC text, and its
        // SHA-256 goes at the same index in digests.
        entries.push_back({file.path, QString::number(file.body.size()), crcTextOf(file.body)});
        digests.push_back(sha256(file.body));
    }
    return signLines(*writeUpdateList(entries), digests, key, number);
}

void serveRelease(TestServer &server, const Release &release, const std::vector<PublishedFile> &files)
{
    server.set(QStringLiteral("/0.txt"), release.list);
    server.set(QStringLiteral("/0.txt.sig"), release.signature);
    for (const PublishedFile &file : files) {
        QString path = file.path;
        // A listed path such as r\map\0.bmp is served at /1/r/map/0.bmp.
        path.replace(u'\\', u'/');
        server.set(QStringLiteral("/1/") + path, file.body);
    }
}

bool writeFile(const QString &path, const QByteArray &body)
{
    // Parent folders are made first. A failed mkpath is not reported here; it shows up as the open
    // below failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only when the file opened and every byte of the body was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(body) == body.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const KeyPair &testKey()
{
    // Generated on the first call; every later call in the process returns this same pair.
    static const KeyPair key = generateKeyPair();
    return key;
}

}  // namespace corvanth::updater::test
