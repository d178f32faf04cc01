/*
 * Reads and writes the update list: GBK text lines grouped in triplets of path, size and checksum.
 * Reading accepts CR, LF or CRLF line ends, and writing ends every line with CRLF.
 */
#include "UpdateList.h"

#include "GbkCodec.h"

namespace corvanth::updater {

std::vector<QByteArray> splitListLines(QByteArrayView bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        // Each CR, LF or CRLF ends one line, so "a\r\n\nb" gives "a", "", "b". A final line
        // without an end is kept, but a trailing line end adds no empty line.
        if (c == '\r' || c == '\n') {
            lines.emplace_back(bytes.sliced(start, i - start).toByteArray());
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < bytes.size())
        lines.emplace_back(bytes.sliced(start).toByteArray());
    return lines;
}

std::optional<QStringList> decodeListLines(QByteArrayView bytes)
{
    QStringList lines;
    for (const QByteArray &raw : splitListLines(bytes)) {
        auto text = decodeGbk(raw);
        if (!text)
            return std::nullopt;
        lines.append(*text);
    }
    return lines;
}

std::vector<ListEntry> tripletsOf(const QStringList &lines)
{
    std::vector<ListEntry> entries;
    // A trailing partial triplet is dropped.
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3)
        entries.push_back({lines[i], lines[i + 1], lines[i + 2]});
    return entries;
}

std::optional<std::int64_t> parseListSize(const QString &sizeText)
{
    // At most eighteen digits keeps the value under 10^18, inside the signed 64-bit range; leading
    // zeros count toward the limit.
    if (sizeText.isEmpty() || sizeText.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : sizeText) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<QByteArray> writeListLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        // A line break inside a line would shift the triplets when the list is read back, so such
        // lines are refused.
        if (line.contains(u'\r') || line.contains(u'\n'))
            return std::nullopt;
        auto bytes = encodeGbk(line);
        if (!bytes)
            return std::nullopt;
        out += *bytes;
        out += "\r\n";
    }
    return out;
}

std::optional<QByteArray> writeUpdateList(const std::vector<ListEntry> &entries)
{
    QStringList lines;
    for (const ListEntry &entry : entries)
        lines << entry.path << entry.sizeText << entry.crc;
    return writeListLines(lines);
}

}  // namespace corvanth::updater
