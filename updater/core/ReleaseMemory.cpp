/*
 * Reads and records the highest release number installed into a client folder. rememberRelease
 * reads through installedRelease first, so the stored number never goes down.
 */
#include "ReleaseMemory.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>

namespace corvanth::updater {

std::uint64_t installedRelease(const QString &folder)
{
    QFile file(QDir(folder).filePath(QString::fromLatin1(ReleaseMemoryFile)));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // Only the first 64 bytes are read; text that is not a plain number counts as 0.
    const std::uint64_t value = file.read(64).trimmed().toULongLong(&ok);
    return ok ? value : 0;
}

bool rememberRelease(const QString &folder, std::uint64_t release)
{
    // An equal or older release succeeds without writing anything.
    if (installedRelease(folder) >= release)
        return true;
    return writeFileAtomically(QDir(folder).filePath(QString::fromLatin1(ReleaseMemoryFile)),
                               QByteArray::number(static_cast<qulonglong>(release)) + '\n');
}

}  // namespace corvanth::updater
