#pragma once

#include "UpdateList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvanth::updater {

// The operator's side of an update: listing a client folder, signing the
// list, checking a signed list against a folder and publishing a release as
// static files for the web site.

// `WalkFolder` over base/r plus the client program (a missing client program
// is a problem): one entry per file, in
// name order with each sub-folder walked where it sorts.  The remembered-login
// file r/p is left out.  `problems` names files that cannot be listed (a name
// GBK cannot carry, an unreadable file); the entries then miss them.
struct FolderListing {
    std::vector<ListEntry> entries;
    std::vector<QByteArray> sha256;
    QStringList problems;
};
FolderListing walkClientFolder(const QString &base);

// Hashes every file `listBytes` names under `base`, checks it matches the
// listed size and checksum, and returns the signature file for `release`.
// On failure returns empty optional and puts the reason in `error`.
std::optional<QByteArray> signList(const QString &base, const QByteArray &listBytes,
                                   const QByteArray &secretKey, std::uint64_t release,
                                   QString *error);

// Checks a signed list the way the updater does (signature, list digest,
// paths, sizes) and that every listed file under `base` has the listed size,
// checksum and SHA-256.  Returns the release number, or empty optional with
// the reason in `error`.
std::optional<std::uint64_t> verifySignedList(const QString &base, const QByteArray &listBytes,
                                              const QByteArray &signatureFile,
                                              const QByteArray &publicKey, QString *error);

// Publishes `base` into `publishDir` as the web site serves it: 0.txt (the
// list), 0.txt.sig (its signature) and 1/<path> (every listed file).  When the
// folder's list equals the published one and the published files match, the
// release stays as it is.  Otherwise the new release number is the larger of
// `release` and the published release plus one, so it only grows.  Files under
// 1/ that the new list does not name are removed.
struct PublishResult {
    std::uint64_t release = 0;
    bool changed = false;
    std::size_t fileCount = 0;
};
std::optional<PublishResult> publishRelease(const QString &base, const QString &publishDir,
                                            const QByteArray &secretKey, std::uint64_t release,
                                            bool allowMissingClient, QString *error);

inline constexpr char PublishedListName[] = "0.txt";
inline constexpr char PublishedFilesFolder[] = "1";

}  // namespace corvanth::updater
