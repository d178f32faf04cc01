// The updater's checksum and download costs on a 200 MB file:
//  - GetFileCRC next to zlib's crc32 called directly on the same bytes in
//    memory (the goal: GetFileCRC within 10 % of it);
//  - the peak memory of a 200 MB download through the updater's fetcher,
//    served by a separate static web server on loopback (python3).
#include "Checksum.h"
#include "Fetcher.h"
#include "ReleaseSignature.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace corvanth::updater;

// 200 MiB, written as exactly 200 blocks of 1 MiB; used both for the byte counts reported and for
// the download's expected size.
constexpr qint64 FileSize = 200LL * 1024 * 1024;

// One 200 MB file for the whole run, written block by block.
struct BigFile {
    // Holds the file and is also the web server's root; the directory and file go away when the
    // static BigFile is destroyed at program exit.
    QTemporaryDir dir;
    QString path;
    QString crc;
    QByteArray sha256;

    // Checksums are taken from the same blocks as they are written, so the expected CRC and
    // SHA-256 come without reading the file back.
    BigFile()
    {
        path = dir.filePath(QStringLiteral("big.data"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        // A fixed seed makes the content, and so the expected checksums, the same on every run.
        std::uint32_t x = 12345;
        StreamDigest digest;
        for (qint64 written = 0; written < FileSize; written += block.size()) {
            for (char &c : block) {
                x = x * 1103515245u + 12345u;
                // Takes the top byte of the linear congruential state, since the low bits of such
                // a generator repeat with short periods.
                c = static_cast<char>(x >> 24);
            }
            file.write(block);
            digest.add(block);
        }
        crc = digest.crcText();
        sha256 = digest.sha256();
    }
};

BigFile &bigFile()
{
    // Built on the first call, which each benchmark makes before its timed loop, so writing the
    // file is never timed.
    static BigFile file;
    return file;
}

void BM_GetFileCRC(benchmark::State &state)
{
    const QString path = bigFile().path;
    // One untimed pass so that the timed passes read from memory and are comparable with the
    // in-memory crc32 below.
    GetFileCRC(path);  // into the page cache
    for (auto _ : state) {
        const auto crc = GetFileCRC(path);
        // An empty result or a checksum other than the one recorded while writing marks the run as
        // failed.
        if (!crc || *crc != bigFile().crc)
            state.SkipWithError("wrong checksum");
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_GetFileCRC)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ZlibCrc32InMemory(benchmark::State &state)
{
    QFile file(bigFile().path);
    file.open(QIODevice::ReadOnly);
    // The whole file is loaded before the loop so that only crc32 itself is timed.
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        // zlib's initial CRC value; 200 MiB fits the 32-bit length that crc32 takes.
        uLong crc = crc32(0, nullptr, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uInt>(bytes.size()));
        if (crcText(static_cast<std::uint32_t>(crc)) != bigFile().crc)
            state.SkipWithError("wrong checksum");
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_ZlibCrc32InMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Peak resident memory of this process in KiB (VmHWM), and a way to reset it.
long peakResidentKiB()
{
    // Linux only; the line reads like "VmHWM:   12345 kB", and stol skips the blanks after the
    // label and stops at " kB". Gives -1 when the line is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void resetPeak()
{
    // Writing 5 to clear_refs makes Linux reset the peak resident size to the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Listening on port 0 lets the system pick a free port; the probe closes on return, leaving the
// port for the web server.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void BM_Download200MB(benchmark::State &state)
{
    // Kept static because QCoreApplication keeps using argc and argv after construction; the
    // application is created once per process and reused by later runs.
    static int argc = 1;
    static char name[] = "bench_updater";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);

    // A static web server in its own process, so its memory is not ours.
    const quint16 port = freeLoopbackPort();
    QProcess server;
    server.start(QStringLiteral("python3"),
                 {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port), QStringLiteral("--bind"),
                  QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), bigFile().dir.path()});
    // Polls for up to 20 s: each attempt waits 200 ms to connect, with 100 ms of sleep in between.
    QDeadlineTimer ready(20000);
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200))
            break;
        if (ready.hasExpired()) {
            state.SkipWithError("no web server");
            return;
        }
        QThread::msleep(100);
    }

    QTemporaryDir target;
    FileExpectation expectation{FileSize, bigFile().crc, bigFile().sha256, false};
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/big.data").arg(port));
    long before = 0;
    long peak = 0;
    for (auto _ : state) {
        Fetcher fetcher;
        std::optional<bool> result;
        // An empty optional means the fetch has not finished; a value carries success or failure.
        QObject::connect(&fetcher, &Fetcher::fileFetched, [&](bool ok) { result = ok; });
        // Removes the previous iteration's download so that no earlier copy remains at the target.
        QFile::remove(target.filePath(QStringLiteral("big.data")));
        // The peak is reset and the baseline read just before the download, so the peak measured
        // afterwards covers this download.
        resetPeak();
        before = residentKiB();
        fetcher.fetchFile(url, target.filePath(QStringLiteral("big.data")), expectation);
        // Blocks for up to 100 ms per call waiting for events, rather than spinning.
        while (!result)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        // peak keeps the largest value over all iterations, while before holds only the last
        // iteration's baseline.
        peak = std::max(peak, peakResidentKiB());
        if (!*result)
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
    state.counters["rss_before_MiB"] = static_cast<double>(before) / 1024;
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024;
    state.counters["peak_growth_MiB"] = static_cast<double>(peak - before) / 1024;
    // Stops the server and waits for it to exit, so the process is gone before the next benchmark.
    server.kill();
    server.waitForFinished();
}
BENCHMARK(BM_Download200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Defines main; BM_Download200MB creates the QCoreApplication it needs by itself.
BENCHMARK_MAIN();
