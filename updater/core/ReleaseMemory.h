#pragma once

#include <QString>

#include <cstdint>

namespace corvanth::updater {

// The highest release number the updater has installed into a client
// folder, kept in a small text file there (one decimal number), so that an
// older signed list replayed later is refused.  A missing or unreadable file
// counts as 0: a fresh copy of the client accepts any release.
inline constexpr char ReleaseMemoryFile[] = ".corvanth-update-release";

std::uint64_t installedRelease(const QString &folder);

// Records `release` unless a higher one is already recorded.
bool rememberRelease(const QString &folder, std::uint64_t release);

}  // namespace corvanth::updater
