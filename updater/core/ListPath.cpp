/*
 * Turns update-list paths into relative slash paths that cannot leave the client folder, and maps
 * them onto a real folder, following existing links only while they stay inside it. It also builds
 * download addresses for listed files. resolveInFolder and isProgramFile both start from
 * confinedRelativePath, so a name it refuses is never resolved or treated as a program.
 */
#include "ListPath.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace corvanth::updater {

std::optional<QString> confinedRelativePath(const QString &listPath)
{
    QString path = listPath;
    // Backslashes become slashes before any check, so every check below sees one separator;
    // "a\..\b" becomes "a/../b" and is then refused for its ".." part.
    path.replace(u'\\', u'/');
    if (path.isEmpty() || path.startsWith(u'/'))
        return std::nullopt;
    // A drive prefix such as "C:x" is refused even without a slash after the colon.
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter())
        return std::nullopt;
    for (QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    }
    // A listed name must not look like a replacement in progress, or the next
    // run would sweep it away.
    if (path.endsWith(QLatin1String(TemporarySuffix)))
        return std::nullopt;
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts) {
        // An empty part also catches doubled or trailing slashes; "r//p" splits into "r", "", "p".
        if (part.isEmpty() || part == u"." || part == u"..")
            return std::nullopt;
    }
    return path;
}

std::optional<QString> resolveInFolder(const QString &folder, const QString &relative)
{
    const auto confined = confinedRelativePath(relative);
    if (!confined)
        return std::nullopt;
    // canonicalFilePath is empty for a folder that does not exist, so a missing folder resolves
    // nothing.
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty())
        return std::nullopt;
    const auto inside = [&base](const QString &path) {
        // The appended slash stops a sibling such as "/base2" from passing as inside "/base".
        return path == base || path.startsWith(base.endsWith(u'/') ? base : base + u'/');
    };

    QString current = base;
    for (const QString &part : confined->split(u'/')) {
        const QString candidate = current + u'/' + part;
        const QFileInfo info(candidate);
        // isSymLink is tested as well because exists() is false for a dangling link; such a link
        // then has an empty canonical path and is refused.
        if (info.isSymLink() || info.exists()) {
            const QString real = info.canonicalFilePath();
            if (real.isEmpty() || !inside(real))
                return std::nullopt;
            current = real;
        } else {
            // Once a part does not exist, nothing below it can exist either, so later parts are
            // appended without further checks.
            current = candidate;
        }
    }
    // The result is built from the folder as given and the confined path, not from the canonical
    // walk.
    return QDir(folder).filePath(*confined);
}

bool isProgramFile(const QString &relative)
{
    const auto confined = confinedRelativePath(relative);
    if (!confined)
        return false;
    return *confined == QStringView(ClientProgram) || *confined == QStringView(UpdaterProgram)
        || *confined == QStringView(ViewerProgram);
}

QUrl fileUrl(const QString &baseUrl, const QString &relative)
{
    QString path = relative;
    path.replace(u'\\', u'/');
    QStringList encoded;
    for (const QString &part : path.split(u'/'))
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
    QString base = baseUrl;
    if (!base.endsWith(u'/'))
        base += u'/';
    return QUrl(base + encoded.join(u'/'), QUrl::StrictMode);
}

}  // namespace corvanth::updater
