/*
 * Runs one GET at a time through a single QNetworkAccessManager, either collecting the body in
 * memory or streaming it through a digest into a FileReplacement. start builds the request and
 * wires readyRead and finished. onReadyRead drains each chunk and enforces the size limit.
 * onFinished decides success, commits a matching file and emits one result signal. abort, called
 * before every new request and in the destructor, disconnects the old reply first so it can no
 * longer reach the handlers. m_reply, m_file and m_digest are shared by these steps and reset
 * together.
 */
#include "Fetcher.h"

#include "AtomicFile.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace corvanth::updater {

namespace {

// Bytes Qt may hold for us before it stops reading the socket; the body is
// drained on every readyRead, so this only bounds a burst.
constexpr qint64 ReadBufferSize = 1 << 20;

}  // namespace

Fetcher::Fetcher(QObject *parent)
    : QObject(parent)
{
}

Fetcher::~Fetcher()
{
    // Disconnecting in abort keeps a reply that outlives this object from calling back into it.
    abort();
}

void Fetcher::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCas += certificates;
}

void Fetcher::fetchBytes(const QUrl &url, std::int64_t maxBytes)
{
    abort();
    m_toFile = false;
    m_limit = maxBytes;
    start(url);
}

void Fetcher::fetchFile(const QUrl &url, const QString &target, const FileExpectation &expectation)
{
    abort();
    m_toFile = true;
    // The expected size doubles as the byte limit, so a longer body is cut off as soon as it
    // passes that size.
    m_limit = expectation.size;
    m_expectation = expectation;
    m_file = std::make_unique<FileReplacement>(target);
    m_digest = std::make_unique<StreamDigest>();
    // When the temporary cannot be opened, the request fails before any network traffic starts.
    if (!m_file->open(expectation.executable)) {
        m_file.reset();
        m_digest.reset();
        // Report like any other failure: later, from the event loop.
        QMetaObject::invokeMethod(
            this, [this] { emit fileFetched(false); }, Qt::QueuedConnection);
        return;
    }
    start(url);
}

void Fetcher::start(const QUrl &url)
{
    // The counters and body are reset here, so each request starts from zero whichever fetch
    // method called start.
    m_failed = false;
    m_received = 0;
    m_body.clear();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setRawHeader("Accept", "text/html, */*");
    // Qt's transfer timeout restarts whenever data moves, so it bounds a stall rather than the
    // whole download; the default is 60000 ms.
    request.setTransferTimeout(m_stallTimeout);
    // The extra authorities are added to a copy of the default configuration, so the system ones
    // stay trusted; plain http needs none.
    if (!m_extraCas.isEmpty() && url.scheme() == u"https") {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraCas);
        request.setSslConfiguration(tls);
    }
    // Follow redirects, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_manager.get(request);
    m_reply->setReadBufferSize(ReadBufferSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &Fetcher::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Fetcher::onFinished);
    emit started();
}

void Fetcher::onReadyRead()
{
    // Once a failure is flagged or the reply is closed, further chunks are ignored.
    if (!m_reply || m_failed || !m_reply->isOpen())
        return;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    // The limit is checked before counting or writing, so no byte past the limit reaches the body
    // or the file.
    if (m_received + data.size() > m_limit) {
        // Longer than allowed: no need to hear the rest.
        m_failed = true;
        m_reply->abort();
        return;
    }
    m_received += data.size();
    if (m_toFile) {
        m_digest->add(data);
        if (!m_file->write(data)) {
            m_failed = true;
            m_reply->abort();
            return;
        }
    } else {
        m_body += data;
    }
    emit progress(m_received);
}

void Fetcher::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // This drains bytes that arrived together with the finished signal, so the size check and the
    // digest see the whole body.
    onReadyRead();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A failure flagged while reading overrides a clean network result.
    const bool ok = !m_failed && reply->error() == QNetworkReply::NoError && status >= 200
        && status < 300;
    // m_reply is cleared before any signal is emitted, so busy() is false and a handler may start
    // the next request at once.
    m_reply = nullptr;
    reply->deleteLater();

    if (!m_toFile) {
        const QByteArray body = ok ? std::exchange(m_body, QByteArray()) : QByteArray();
        m_body.clear();
        emit bytesFetched(ok, body);
        return;
    }

    bool written = false;
    // All three expectations must hold for the complete body; the CRC is compared as text.
    if (ok && m_digest->size() == m_expectation.size && m_digest->crcText() == m_expectation.crc
        && m_digest->sha256() == m_expectation.sha256) {
        written = m_file->commit();
    }
    m_file.reset();  // an uncommitted temporary goes with it
    m_digest.reset();
    emit fileFetched(written);
}

void Fetcher::abort()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_file.reset();
    m_digest.reset();
    m_body.clear();
}

}  // namespace corvanth::updater
