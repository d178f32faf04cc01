/*
 * Operator-side tools that produce and check what the updater downloads. walkClientFolder recurses
 * through base/r in UTF-8 name order and adds the client program, collecting list entries and
 * SHA-256 digests. publishRelease turns that listing into a GBK list, mirrors the files into the
 * publish folder, prunes leftovers, and signs a new release only when something changed. signList
 * and verifySignedList check a list against the folder, the latter through acceptList. Errors are
 * reported through a QString pointer that may be null.
 */
#include "ReleaseTool.h"

#include "AtomicFile.h"
#include "Checksum.h"
#include "GbkCodec.h"
#include "ListPath.h"
#include "ReleaseSignature.h"
#include "UpdatePlan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace corvanth::updater {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Collects a listing during a recursive walk. visited holds canonical folder paths, so a link loop
// or a folder reached twice through links is walked only once. walkClientFolder makes base
// absolute before walking.
struct Walker {
    QString base;
    QString excluded;  // the remembered-login file
    FolderListing listing;
    QSet<QString> visited;

    void add(const QString &path)
    {
        const QString relative = QDir(base).relativeFilePath(path);
        QString listed = relative;
        listed.replace(u'/', u'\\');
        // The list stores backslash paths, so a name that already contains a backslash would read
        // back as a different path; such names are reported as problems. So are paths that
        // confinedRelativePath refuses and names that encodeGbk cannot carry.
        if (relative.contains(u'\\') || !confinedRelativePath(relative) || !encodeGbk(listed)) {
            listing.problems.append(relative);
            return;
        }
        const auto digest = digestFile(path);
        if (!digest) {
            listing.problems.append(relative);
            return;
        }
        // The size is stored as decimal text. The sha256 vector stays parallel to entries, index
        // for index, which publishRelease relies on.
        listing.entries.push_back({listed, QString::number(digest->size), digest->crc});
        listing.sha256.push_back(digest->sha256);
    }

    void walk(const QString &folder)
    {
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty() || visited.contains(real))
            return;
        visited.insert(real);
        QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        // Names are sorted by their UTF-8 bytes rather than by locale, so the same folder lists in
        // the same order everywhere. A sub-folder is walked at its sorted place among the files.
        std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return a.fileName().toUtf8() < b.fileName().toUtf8();
        });
        for (const QFileInfo &entry : entries) {
            const QString path = QDir(folder).filePath(entry.fileName());
            // isDir follows links, so a linked folder is walked too, and the visited set stops
            // repeats.
            if (entry.isDir())
                walk(path);
            else if (entry.isFile() && path != excluded)
                add(path);
        }
    }
};

}  // namespace

FolderListing walkClientFolder(const QString &base)
{
    Walker walker;
    walker.base = QDir(base).absolutePath();
    // The excluded path is joined the same way as the walk's paths, so a plain string comparison
    // matches it.
    walker.excluded = QDir(walker.base).filePath(QStringLiteral("r/p"));
    walker.walk(QDir(walker.base).filePath(QStringLiteral("r")));
    // The client program lives at the folder root, outside r, and is added after everything under
    // r.
    const QString client = QDir(walker.base).filePath(QString::fromUtf16(ClientProgram));
    if (QFileInfo(client).isFile())
        walker.add(client);
    else
        walker.listing.problems.append(QString::fromUtf16(ClientProgram));
    return walker.listing;
}

std::optional<QByteArray> signList(const QString &base, const QByteArray &listBytes,
                                   const QByteArray &secretKey, std::uint64_t release,
                                   QString *error)
{
    const auto lines = decodeListLines(listBytes);
    if (!lines) {
        setError(error, QStringLiteral("the list is not GBK text"));
        return std::nullopt;
    }
    // Lines come in triplets of path, size and checksum. tripletsOf would silently drop a partial
    // last triplet, so such a list is refused here.
    if (lines->size() % 3 != 0) {
        setError(error, QStringLiteral("the list has %1 lines, not whole triplets").arg(lines->size()));
        return std::nullopt;
    }
    SignedRelease signedRelease;
    signedRelease.release = release;
    signedRelease.listSha256 = sha256(listBytes);
    for (const ListEntry &entry : tripletsOf(*lines)) {
        const auto path = resolveInFolder(base, entry.path);
        if (!path) {
            setError(error, QStringLiteral("%1: path leaves the folder").arg(entry.path));
            return std::nullopt;
        }
        const auto digest = digestFile(*path);
        if (!digest) {
            setError(error, QStringLiteral("%1: cannot read").arg(entry.path));
            return std::nullopt;
        }
        // The size is compared as text, so a listed "0100" does not match a 100-byte file.
        if (QString::number(digest->size) != entry.sizeText || digest->crc != entry.crc) {
            setError(error, QStringLiteral("%1: size or checksum differs from the list").arg(entry.path));
            return std::nullopt;
        }
        signedRelease.fileSha256.push_back(digest->sha256);
    }
    return signRelease(signedRelease, secretKey);
}

std::optional<std::uint64_t> verifySignedList(const QString &base, const QByteArray &listBytes,
                                              const QByteArray &signatureFile,
                                              const QByteArray &publicKey, QString *error)
{
    const ListCheck check = acceptList(listBytes, signatureFile, publicKey, 0);
    if (!check.list) {
        static const char *const reasons[] = {
            "", "bad or missing signature", "the list is not the signed one", "older release",
            "the list is not GBK text", "signed digests do not match the list",
            "a path leaves the folder", "a size is not a number"};
        // The message is picked by the numeric value of check.refusal, so the order of reasons
        // follows that value.
        setError(error, QString::fromLatin1(reasons[static_cast<int>(check.refusal)]));
        return std::nullopt;
    }
    for (const UpdateItem &item : check.list->items) {
        const auto path = resolveInFolder(base, item.relativePath);
        // A path that leaves the folder and a file that cannot be read give the same message.
        const auto digest = path ? digestFile(*path) : std::nullopt;
        if (!digest) {
            setError(error, QStringLiteral("%1: missing or unreadable").arg(item.entry.path));
            return std::nullopt;
        }
        if (digest->size != item.size || digest->crc != item.entry.crc || digest->sha256 != item.sha256) {
            setError(error, QStringLiteral("%1: differs from the signed list").arg(item.entry.path));
            return std::nullopt;
        }
    }
    return check.list->release;
}

std::optional<PublishResult> publishRelease(const QString &base, const QString &publishDir,
                                            const QByteArray &secretKey, std::uint64_t release,
                                            bool allowMissingClient, QString *error)
{
    FolderListing listing = walkClientFolder(base);
    if (allowMissingClient)
        listing.problems.removeAll(QString::fromUtf16(ClientProgram));
    if (!listing.problems.isEmpty()) {
        setError(error, QStringLiteral("cannot list: ") + listing.problems.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    const auto listBytes = writeUpdateList(listing.entries);
    if (!listBytes) {
        setError(error, QStringLiteral("cannot write the list in GBK"));
        return std::nullopt;
    }

    const QDir out(publishDir);
    QDir().mkpath(out.filePath(QString::fromLatin1(PublishedFilesFolder)));
    const QString listPath = out.filePath(QString::fromLatin1(PublishedListName));
    const QString signaturePath = listPath + QLatin1String(SignatureSuffix);
    const QString filesDir = out.filePath(QString::fromLatin1(PublishedFilesFolder));

    // What is published now, if it is ours and intact.
    std::uint64_t previous = 0;
    bool unchanged = false;
    {
        QFile oldList(listPath);
        QFile oldSignature(signaturePath);
        // The published list counts only if its signature verifies with the public key taken from
        // this secret key. Otherwise previous stays 0 and the release number comes from `release`
        // alone.
        if (oldList.open(QIODevice::ReadOnly) && oldSignature.open(QIODevice::ReadOnly)) {
            const QByteArray oldBytes = oldList.readAll();
            const auto old = verifyRelease(oldSignature.readAll(), publicKeyOf(secretKey));
            if (old) {
                previous = old->release;
                // unchanged needs identical list bytes that also match the signed digest; copying
                // or removing any file later resets it.
                unchanged = oldBytes == *listBytes && sha256(oldBytes) == old->listSha256;
            }
        }
    }

    PublishResult result;
    result.fileCount = listing.entries.size();
    QSet<QString> published;
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        // Entry paths use backslashes; confinedRelativePath turns them back into the slash form
        // that the walker already accepted.
        const QString relative = *confinedRelativePath(listing.entries[i].path);
        published.insert(relative);
        const QString source = QDir(base).filePath(relative);
        const QString copy = QDir(filesDir).filePath(relative);
        const auto existing = QFileInfo(copy).isFile() ? digestFile(copy) : std::nullopt;
        // A copy whose SHA-256 already equals the listed digest is left in place.
        if (existing && existing->sha256 == listing.sha256[i])
            continue;
        unchanged = false;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            setError(error, relative + QStringLiteral(": cannot read"));
            return std::nullopt;
        }
        FileReplacement target(copy);
        if (!target.open(isProgramFile(relative))) {
            setError(error, copy + QStringLiteral(": cannot write"));
            return std::nullopt;
        }
        StreamDigest digest;
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 20);
            // On a read error the loop stops; the partial digest then differs from the listing and
            // the copy is refused below.
            if (block.isEmpty() && in.error() != QFile::NoError)
                break;
            digest.add(block);
            if (!target.write(block)) {
                setError(error, copy + QStringLiteral(": cannot write"));
                return std::nullopt;
            }
        }
        // The file may have changed since it was listed; publish only what
        // the signature will vouch for.
        if (digest.sha256() != listing.sha256[i] || !target.commit()) {
            setError(error, relative + QStringLiteral(": changed while publishing"));
            return std::nullopt;
        }
    }

    // Files of earlier releases that this one no longer names.
    QDirIterator it(filesDir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // relativeFilePath gives slash paths, which is the same form stored in published.
        if (!published.contains(QDir(filesDir).relativeFilePath(path))) {
            QFile::remove(path);
            unchanged = false;
        }
    }

    // And the folders that held only such files (deepest first).
    QStringList folders;
    QDirIterator dirs(filesDir, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        folders.append(dirs.next());
    // A child's path is longer than its parent's, so sorting by length puts every folder before
    // its parents, and a parent emptied by its children can then be removed.
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : folders)
        QDir().rmdir(folder);  // only succeeds when empty

    // Nothing is signed or written, and the existing release number is reported.
    if (unchanged) {
        result.release = previous;
        return result;
    }
    // Example: with previous 7, a requested 5 gives 8 and a requested 12 gives 12.
    result.release = std::max(release, previous + 1);
    result.changed = true;
    SignedRelease signedRelease;
    signedRelease.release = result.release;
    signedRelease.listSha256 = sha256(*listBytes);
    signedRelease.fileSha256 = listing.sha256;
    // The signature is written before the list. If the list write then fails, the next run reads
    // the new number from the signature, sees a different list and moves past that number.
    if (!writeFileAtomically(signaturePath, signRelease(signedRelease, secretKey))
        || !writeFileAtomically(listPath, *listBytes)) {
        setError(error, publishDir + QStringLiteral(": cannot write the list"));
        return std::nullopt;
    }
    return result;
}

}  // namespace corvanth::updater
