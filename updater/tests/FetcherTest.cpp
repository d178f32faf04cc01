/*
 * Drives a Fetcher against a local TestServer and turns its asynchronous fileFetched and
 * bytesFetched signals into optionals that the tests poll with waitFor. Every file fetch writes
 * into one target, which SetUp seeds with "old copy". Each failing case can then check that the
 * old contents survive and that no file with TemporarySuffix is left beside it. The cases cover
 * the byte limit of fetchBytes, the size, CRC and SHA-256 checks of fetchFile, HTTP errors,
 * dropped and stalled transfers, abort, and trust of TLS certificates.
 */
#include "Fetcher.h"

#include "AtomicFile.h"
#include "ReleaseSignature.h"
#include "TestServer.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace corvanth::updater {
namespace {

using test::readFile;
using test::waitFor;
using test::writeFile;

struct UpdaterFetcherFixture : test::WithApplication, testing::Test {
    test::TestServer server;
    Fetcher fetcher;
    QTemporaryDir dir;
    // Initialised from dir, so dir must stay declared above it: members are constructed in
    // declaration order.
    QString target = dir.filePath(QStringLiteral("r/map/0.bmp"));
    // Empty until the matching signal fires; the helpers reset them before each request so an
    // earlier result cannot satisfy the wait.
    std::optional<bool> fileResult;
    std::optional<std::pair<bool, QByteArray>> bytesResult;

    void SetUp() override
    {
        QObject::connect(&fetcher, &Fetcher::fileFetched, [this](bool ok) { fileResult = ok; });
        QObject::connect(&fetcher, &Fetcher::bytesFetched,
                         [this](bool ok, const QByteArray &body) { bytesResult = {ok, body}; });
        ASSERT_TRUE(writeFile(target, "old copy"));
    }

    QUrl url(const char *path) const { return QUrl(server.origin() + QLatin1String(path)); }

    static FileExpectation expect(const QByteArray &body)
    {
        // The aggregate order is size, CRC text, SHA-256, executable, so a matching body passes
        // every check and the executable bit is not requested.
        return {body.size(), test::crcTextOf(body), sha256(body), false};
    }

    bool fetchFile(const QUrl &address, const FileExpectation &expectation)
    {
        fileResult.reset();
        fetcher.fetchFile(address, target, expectation);
        EXPECT_TRUE(waitFor([this] { return fileResult.has_value(); }));
        // A wait that times out leaves the optional empty, which counts as failure here after the
        // EXPECT above has already reported it.
        return fileResult.value_or(false);
    }

    bool noTemporary() const { return !QFileInfo::exists(target + QLatin1String(TemporarySuffix)); }
};

TEST_F(UpdaterFetcherFixture, FetchesBytesWithinTheLimit)
{
    server.set(QStringLiteral("/0.txt"), "list body");
    fetcher.fetchBytes(url("/0.txt"), 100);
    ASSERT_TRUE(waitFor([this] { return bytesResult.has_value(); }));
    EXPECT_TRUE(bytesResult->first);
    EXPECT_EQ(bytesResult->second, "list body");

    bytesResult.reset();
    // "list body" is 9 bytes, so a limit of 4 must fail; the request still reaches the server, as
    // the recorded list below shows.
    fetcher.fetchBytes(url("/0.txt"), 4);
    ASSERT_TRUE(waitFor([this] { return bytesResult.has_value(); }));
    EXPECT_FALSE(bytesResult->first);

    bytesResult.reset();
    fetcher.fetchBytes(url("/missing"), 100);
    ASSERT_TRUE(waitFor([this] { return bytesResult.has_value(); }));
    EXPECT_FALSE(bytesResult->first);
    EXPECT_EQ(server.requests(), QStringList({QStringLiteral("/0.txt"), QStringLiteral("/0.txt"),
                                              QStringLiteral("/missing")}));
}

TEST_F(UpdaterFetcherFixture, ReplacesTheFileWhenTheBodyMatches)
{
    const QByteArray body(300000, 'b');
    server.set(QStringLiteral("/1/r/map/0.bmp"), body);
    std::int64_t lastProgress = 0;
    // The last progress value must equal the body size, so the final report carries the total
    // number of bytes received.
    QObject::connect(&fetcher, &Fetcher::progress, [&](std::int64_t b) { lastProgress = b; });
    auto expectation = expect(body);
    expectation.executable = true;
    EXPECT_TRUE(fetchFile(url("/1/r/map/0.bmp"), expectation));
    EXPECT_EQ(readFile(target), body);
    EXPECT_EQ(lastProgress, body.size());
    EXPECT_TRUE(QFileInfo(target).isExecutable());
    EXPECT_TRUE(noTemporary());
}

// A body that differs from its row in any way leaves the old copy.
struct BadBody {
    const char *name;
    QByteArray served;
    QByteArray listed;  // size and checksum of the row
    QByteArray signedBody;  // the digest the release vouches for
};

void PrintTo(const BadBody &c, std::ostream *os) { *os << c.name; }

class UpdaterBadBodyTest : public UpdaterFetcherFixture, public testing::WithParamInterface<BadBody> {};

TEST_P(UpdaterBadBodyTest, KeepsTheOldCopy)
{
    const BadBody &c = GetParam();
    server.set(QStringLiteral("/1/f"), c.served);
    FileExpectation expectation = expect(c.listed);
    // Size and CRC-32 come from listed and the digest from signedBody, so in the "hash" case only
    // the SHA-256 check can reject the body.
    expectation.sha256 = sha256(c.signedBody);
    EXPECT_FALSE(fetchFile(url("/1/f"), expectation));
    EXPECT_EQ(readFile(target), "old copy");
    EXPECT_TRUE(noTemporary());
}

// Against an 8-byte row the cases serve 9 bytes, 7 bytes, 8 bytes with the last one changed, the
// right bytes under another digest, and nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Bodies, UpdaterBadBodyTest,
    testing::Values(BadBody{"longer", "new body!", "new body", "new body"},
                    BadBody{"shorter", "new bod", "new body", "new body"},
                    BadBody{"crc", "new bodx", "new body", "new body"},
                    // Size and CRC-32 as listed, but not the signed contents.
                    BadBody{"hash", "new body", "new body", "other body"},
                    BadBody{"empty", "", "new body", "new body"}));

TEST_F(UpdaterFetcherFixture, FailsOnHttpErrorsDropsAndStalls)
{
    const QByteArray body(100000, 'n');
    server.set(QStringLiteral("/404"), test::TestServer::Route{body, 404});
    // The body would match, so only the 404 status can make this fail.
    EXPECT_FALSE(fetchFile(url("/404"), expect(body)));

    test::TestServer::Route dropped{body};
    // The connection is cut after 5000 of 100000 bytes.
    dropped.dropAfter = 5000;
    server.set(QStringLiteral("/dropped"), dropped);
    EXPECT_FALSE(fetchFile(url("/dropped"), expect(body)));

    test::TestServer::Route stalled{body};
    stalled.stallAfter = 5000;
    server.set(QStringLiteral("/stalled"), stalled);
    fetcher.setStallTimeout(1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(fetchFile(url("/stalled"), expect(body)));
    // The failure must not come before roughly the 1000 ms stall timeout, which shows that the
    // timer ended the transfer.
    EXPECT_GE(clock.elapsed(), 900);

    EXPECT_EQ(readFile(target), "old copy");
    EXPECT_TRUE(noTemporary());

    // The same fetcher works again afterwards.
    server.set(QStringLiteral("/good"), body);
    EXPECT_TRUE(fetchFile(url("/good"), expect(body)));
    EXPECT_EQ(readFile(target), body);
}

TEST_F(UpdaterFetcherFixture, AbortLeavesTheOldCopyAndNoTemporary)
{
    const QByteArray body(100000, 'n');
    test::TestServer::Route stalled{body};
    stalled.stallAfter = 5000;
    server.set(QStringLiteral("/stalled"), stalled);
    bool stalledSent = false;
    server.onStalled = [&](const QString &) { stalledSent = true; };
    fetcher.fetchFile(url("/stalled"), target, expect(body));
    // Waits until the server has stalled and part of the body sits in the temporary file, so that
    // abort lands mid-transfer.
    ASSERT_TRUE(waitFor([&] { return stalledSent && QFileInfo(target + QLatin1String(TemporarySuffix)).size() > 0; }));
    fetcher.abort();
    // abort takes effect at once: the fetcher is idle and the old copy is back with no temporary
    // before any further event loop turn.
    EXPECT_FALSE(fetcher.busy());
    EXPECT_EQ(readFile(target), "old copy");
    EXPECT_TRUE(noTemporary());
    // An always-false wait serves as a 300 ms pause that pumps events, so a late fileFetched after
    // abort would be caught.
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(fileResult.has_value());
}

}  // namespace
}  // namespace corvanth::updater

namespace corvanth::updater {
namespace {

// https through Qt's TLS: a certificate the fetcher trusts works, any other
// is refused.
struct UpdaterHttps : test::WithApplication, testing::Test {
    test::TestServer server{true};

    // Returns the body of /0.txt when bytesFetched reports success, and nullopt on failure or when
    // the wait times out.
    std::optional<QByteArray> fetch(Fetcher &fetcher)
    {
        std::optional<std::pair<bool, QByteArray>> result;
        QObject::connect(&fetcher, &Fetcher::bytesFetched, [&result](bool ok, const QByteArray &body) {
            result = {ok, body};
        });
        fetcher.fetchBytes(QUrl(server.origin() + QStringLiteral("/0.txt")), 100);
        EXPECT_TRUE(waitFor([&result] { return result.has_value(); }));
        if (!result || !result->first)
            return std::nullopt;
        return result->second;
    }
};

TEST_F(UpdaterHttps, TrustedCertificateWorksUntrustedIsRefused)
{
    // Without a TLS backend neither fetcher could connect, so the case is skipped rather than
    // failed.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    server.set(QStringLiteral("/0.txt"), "over tls");
    EXPECT_TRUE(server.origin().startsWith(QStringLiteral("https://")));

    Fetcher trusting;
    trusting.addCaCertificates(test::loopbackCertificate());
    EXPECT_EQ(fetch(trusting), QByteArray("over tls"));

    Fetcher plain;  // the system's authorities only
    EXPECT_FALSE(fetch(plain));
    // Only the trusting fetcher's request is recorded: the refused handshake ends before any
    // request line reaches the server.
    EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
}  // namespace corvanth::updater
