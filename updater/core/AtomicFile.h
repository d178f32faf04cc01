#pragma once

#include <QByteArrayView>
#include <QString>

namespace corvanth::updater {

// A new copy of a file is written next to it under this suffix, checked,
// synced and only then renamed over the old one.
inline constexpr char TemporarySuffix[] = ".corvanth-new";

// Replaces one file atomically: readers see the old file until commit() and
// the new one after it, never a part.  Destroying an uncommitted replacement
// removes its temporary; a temporary left by a killed process is removed by
// sweepTemporaries() on the next run.
class FileReplacement
{
public:
    explicit FileReplacement(QString target);
    ~FileReplacement();

    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Creates the target's folder (and missing parents) and a fresh temporary.
    bool open(bool executable = false);
    bool write(QByteArrayView data);
    // Syncs the temporary, renames it over the target and syncs the folder.
    bool commit();
    void abort();

    QString target() const { return m_target; }
    QString temporaryPath() const;

private:
    QString m_target;
    int m_fd = -1;
};

bool writeFileAtomically(const QString &path, QByteArrayView contents, bool executable = false);

// Removes the temporaries an interrupted run left anywhere under `folder`
// (links are not followed).  Returns how many were removed.
int sweepTemporaries(const QString &folder);

}  // namespace corvanth::updater
