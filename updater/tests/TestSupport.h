#pragma once

#include "ReleaseSignature.h"
#include "UpdateList.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace corvanth::updater::test {

class TestServer;

// A Qt application for tests that need an event loop; made once per process.
// `gui` makes a QApplication (needs a display), else a QCoreApplication.
void ensureApplication(bool gui = false);

// A base for fixtures whose members need the application: listed first, it
// is made before them.
struct WithApplication {
    explicit WithApplication(bool gui = false) { ensureApplication(gui); }
};

// Runs the event loop until `done` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000);

// A file as the operator publishes it.
struct PublishedFile {
    QString path;  // as listed, with backslashes
    QByteArray body;
};

// A signed release of `files`: the list as the operator's tool writes it and
// its signature file.  `crcOf` and `sha256Of` let a test list something other
// than the body's own checksum or sign another digest.
struct Release {
    QByteArray list;
    QByteArray signature;
};
Release makeRelease(const std::vector<PublishedFile> &files, const KeyPair &key, std::uint64_t number);
Release signLines(const QByteArray &listBytes, const std::vector<QByteArray> &digests,
                  const KeyPair &key, std::uint64_t number);

// Serves a release on `server` at /0.txt, /0.txt.sig and /1/<path>.
void serveRelease(TestServer &server, const Release &release, const std::vector<PublishedFile> &files);

QString crcTextOf(const QByteArray &body);

// `prefix` followed by four bytes chosen so that the whole has the CRC-32
// `crc`: what anyone can do to a file checked by CRC-32 alone.
QByteArray withCrc(const QByteArray &prefix, std::uint32_t crc);
std::uint32_t crcOf(const QByteArray &body);

bool writeFile(const QString &path, const QByteArray &body);
QByteArray readFile(const QString &path);

// The test key pair, the same in every test of a run.
const KeyPair &testKey();

}  // namespace corvanth::updater::test
