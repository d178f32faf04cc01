#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvanth::updater {

// One file of the update list: three lines of text, kept as written so that
// the rows show and compare exactly what the list says.
struct ListEntry {
    QString path;      // relative to the client folder, with backslashes
    QString sizeText;  // size in bytes, decimal
    QString crc;       // CRC-32 as GetFileCRC writes it

    bool operator==(const ListEntry &) const = default;
};

// Splits the list into its lines.  Lines end with CR LF; a bare LF or CR also
// ends a line, and the last line needs no terminator.  Empty lines are kept:
// an empty file's checksum line is empty.
std::vector<QByteArray> splitListLines(QByteArrayView bytes);

// The lines of a GBK list as text; empty optional if any line is not GBK.
std::optional<QStringList> decodeListLines(QByteArrayView bytes);

// The complete triplets of a list's lines; a trailing incomplete triplet is
// left out.
std::vector<ListEntry> tripletsOf(const QStringList &lines);

// A size line as a number: decimal digits only, no sign.
std::optional<std::int64_t> parseListSize(const QString &sizeText);

// Lines as a list file: GBK, every line ended by CR LF.  Empty optional when
// a line cannot be written in GBK or holds a line break.
std::optional<QByteArray> writeListLines(const QStringList &lines);

// The list file for `entries`: GBK, every line ended by CR LF.  Empty
// optional when a path cannot be written in GBK.
std::optional<QByteArray> writeUpdateList(const std::vector<ListEntry> &entries);

}  // namespace corvanth::updater
