#pragma once

#include "UpdateList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvanth::updater {

// Updates larger than this are not downloaded file by file; the player is
// sent to the full client archive instead.
inline constexpr std::int64_t LargestAutomaticUpdate = 83234699;

// One listed file once the list has been accepted.
struct UpdateItem {
    ListEntry entry;       // the three lines as listed
    QString relativePath;  // confined to the client folder, with slashes
    std::int64_t size = 0;
    QByteArray sha256;     // from the signed release
};

// A list whose signature verified, whose bytes are the ones signed, whose
// release is not older than the installed one, and whose every path and size
// is sound.
struct AcceptedList {
    std::uint64_t release = 0;
    QStringList lines;  // every line, the incomplete last triplet included
    std::vector<UpdateItem> items;
};

enum class ListRefusal {
    None,
    BadSignature,   // missing, malformed or not made with the operator's key
    ListMismatch,   // the list is not the one that was signed
    OlderRelease,   // older than the release installed here
    NotGbk,
    CountMismatch,  // the signed file digests do not match the triplets
    BadPath,        // a path that could leave the client folder
    BadSize,
};

struct ListCheck {
    std::optional<AcceptedList> list;
    ListRefusal refusal = ListRefusal::None;
};

ListCheck acceptList(QByteArrayView listBytes, QByteArrayView signatureFile,
                     const QByteArray &publicKey, std::uint64_t installedRelease);

// Whether the local copy differs from the listed one: missing, unreadable,
// reached through a link out of the folder, or its checksum text is not
// exactly the listed one.
bool needsUpdate(const QString &folder, const UpdateItem &item);

// The files to download and their total size.
struct DownloadPlan {
    std::vector<std::size_t> items;  // indexes into AcceptedList::items
    std::int64_t total = 0;

    bool tooBig() const { return total > LargestAutomaticUpdate; }
};

// Status and message texts that depend on the sizes.
QString plannedStatus(std::size_t fileCount, std::int64_t total);
QString tooBigStatus(std::int64_t total);
QString tooBigQuestion(std::int64_t total);
QString tooBigRefusal(std::int64_t total);

// The per-report progress text: `current` files finished out of `fileCount`,
// `done` bytes of `total` (files finished plus this file's bytes so far).
QString progressText(std::size_t fileCount, std::size_t current, std::int64_t done,
                     std::int64_t total);

// Whole percent of `done` in `total`, counted in hundredths of the total; a
// total below 100 bytes is counted directly, an empty one is complete.
std::int64_t percentDone(std::int64_t done, std::int64_t total);

}  // namespace corvanth::updater
