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


#include <memory>

namespace corvanth::updater::test {

void ensureApplication(bool gui)
{
    static int argc = 1;
    static char name[] = "corvanth-updater-test";
    static char *argv[] = {name, nullptr};
    static std::unique_ptr<QCoreApplication> app;
    if (QCoreApplication::instance())
        return;
    if (gui)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QString crcTextOf(const QByteArray &body)
{
    StreamDigest digest;
    digest.add(body);
    return digest.crcText();
}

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
        path.replace(u'\\', u'/');
        server.set(QStringLiteral("/1/") + path, file.body);
    }
}

bool writeFile(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(body) == body.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const KeyPair &testKey()
{
    static const KeyPair key = generateKeyPair();
    return key;
}

}  // namespace corvanth::updater::test
