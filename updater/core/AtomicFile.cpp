/*
 * Writes a file by filling a temporary sibling, named the target plus TemporarySuffix, then
 * syncing it, renaming it over the target and syncing the folder, so the old contents stay in
 * place until the rename. FileReplacement owns the temporary's descriptor, and calls go open, then
 * write any number of times, then commit. abort, or the destructor, closes and unlinks an
 * unfinished temporary. writeFileAtomically runs that sequence once, and sweepTemporaries deletes
 * leftover temporaries under a folder.
 */
#include "AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanth::updater {

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

void syncFolder(const QString &folder)
{
    // Opens the folder itself so the rename's change to its entries can be flushed; if the open
    // fails the sync is skipped silently.
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

FileReplacement::FileReplacement(QString target)
    : m_target(std::move(target))
{
}

FileReplacement::~FileReplacement()
{
    abort();
}

QString FileReplacement::temporaryPath() const
{
    return m_target + QLatin1String(TemporarySuffix);
}

bool FileReplacement::open(bool executable)
{
    // Calling open again first discards any temporary this object already holds.
    abort();
    const QFileInfo info(m_target);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QByteArray temp = nativePath(temporaryPath());
    ::unlink(temp.constData());
    const mode_t mode = executable ? 0777 : 0666;  // narrowed by the umask
    do {
        m_fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    } while (m_fd < 0 && errno == EINTR);
    return m_fd >= 0;
}

bool FileReplacement::write(QByteArrayView data)
{
    if (m_fd < 0)
        return false;
    const char *p = data.data();
    qsizetype left = data.size();
    // ::write may write fewer bytes than asked, so the loop advances by n and retries on EINTR;
    // true means every byte was written.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool FileReplacement::commit()
{
    if (m_fd < 0)
        return false;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    // The descriptor is cleared even when sync or close failed, so abort and the destructor never
    // close it a second time.
    m_fd = -1;
    if (!synced || !closed
        || ::rename(nativePath(temporaryPath()).constData(), nativePath(m_target).constData()) != 0) {
        ::unlink(nativePath(temporaryPath()).constData());
        return false;
    }
    // The folder sync's outcome is ignored; commit already reports success once the rename has
    // happened.
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void FileReplacement::abort()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(nativePath(temporaryPath()).constData());
}

bool writeFileAtomically(const QString &path, QByteArrayView contents, bool executable)
{
    FileReplacement file(path);
    return file.open(executable) && file.write(contents) && file.commit();
}

int sweepTemporaries(const QString &folder)
{
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(TemporarySuffix)) && QFile::remove(path))
            ++removed;
    }
    return removed;
}

}  // namespace corvanth::updater
