#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace corvanth::updater {

// A list path (backslashes or slashes) as a relative path with slashes, or
// empty optional when it could name anything outside the client folder: an
// absolute or drive path, a ".." or "." part, an empty part, or control
// characters.
std::optional<QString> confinedRelativePath(const QString &listPath);

// The local path of `relative` under `folder`, or empty optional when a part
// of it that already exists (a folder or the file itself) is a link leading
// outside the folder, or a dangling link.
std::optional<QString> resolveInFolder(const QString &folder, const QString &relative);

// Whether `relative` names one of the shipped programs (the client, the
// updater, the leaderboard viewer); those are written executable.
bool isProgramFile(const QString &relative);

// The address of a listed file under the file host's base address, each part
// of the path percent-encoded in UTF-8.
QUrl fileUrl(const QString &baseUrl, const QString &relative);

// Names of the shipped programs, relative to the client folder.
inline constexpr char16_t ClientProgram[] = u"Corvanth";
inline constexpr char16_t UpdaterProgram[] = u"Corvanth-更新";
inline constexpr char16_t ViewerProgram[] = u"r/exe/standings";

}  // namespace corvanth::updater
