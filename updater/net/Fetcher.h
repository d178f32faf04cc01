#pragma once

#include "Checksum.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>


namespace corvanth::updater {

class FileReplacement;

// What a downloaded file must be before it may replace the local copy.
struct FileExpectation {
    std::int64_t size = 0;
    QString crc;        // as GetFileCRC writes it
    QByteArray sha256;  // from the signed release
    bool executable = false;
};

// One HTTP(S) GET at a time, asynchronous, so the window keeps running.  A
// request fails on any network error, an HTTP status other than 2xx, or when
// no byte arrives for the stall time-out.  A file body is streamed into a
// temporary next to its target, checked against its expectation as it
// arrives, and renamed over the target only when the whole body matches.
class Fetcher : public QObject
{
    Q_OBJECT

public:
    explicit Fetcher(QObject *parent = nullptr);
    ~Fetcher() override;

    void setStallTimeout(int milliseconds) { m_stallTimeout = milliseconds; }
    // Certificate authorities trusted for https besides the system's.
    void addCaCertificates(const QList<QSslCertificate> &certificates);
    int stallTimeout() const { return m_stallTimeout; }

    // GET into memory; a body longer than `maxBytes` fails.
    void fetchBytes(const QUrl &url, std::int64_t maxBytes);
    // GET into `target`, replacing it atomically when the body matches.
    void fetchFile(const QUrl &url, const QString &target, const FileExpectation &expectation);

    // Drops the running request (no signal follows); a file's temporary is
    // removed and its old copy stays.
    void abort();
    bool busy() const { return m_reply != nullptr; }

signals:
    void started();
    void progress(std::int64_t bytesReceived);
    void bytesFetched(bool ok, const QByteArray &body);
    void fileFetched(bool ok);

private:
    void start(const QUrl &url);
    void onReadyRead();
    void onFinished();
    void fail();

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    int m_stallTimeout = 60000;
    QList<QSslCertificate> m_extraCas;
    bool m_toFile = false;
    bool m_failed = false;
    std::int64_t m_limit = 0;
    std::int64_t m_received = 0;
    QByteArray m_body;
    FileExpectation m_expectation;
    std::unique_ptr<FileReplacement> m_file;
    std::unique_ptr<StreamDigest> m_digest;
};

}  // namespace corvanth::updater
