#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sodium.h>

#include <cstdint>
#include <optional>

namespace corvanth::updater {

// The CRC-32 of zlib and Ethernet, written as the update list writes it:
// upper-case hexadecimal without leading zeros.  Nothing (an empty text) is
// written for an empty file, so that an empty file's line reads back equal.
QString crcText(std::uint32_t crc);
QString crcTextOfEmpty();

// `GetFileCRC`: the checksum text of a file's whole contents, read in large
// blocks.  Empty optional when the file cannot be opened or read.
std::optional<QString> GetFileCRC(const QString &path);

// Size, CRC-32 and SHA-256 of a byte stream fed in pieces; the updater checks
// a download with it as the body arrives, the release tool hashes files.
class StreamDigest
{
public:
    StreamDigest();

    void add(QByteArrayView data);

    std::int64_t size() const { return m_size; }
    std::uint32_t crc() const { return m_crc; }
    // Text of the CRC as `GetFileCRC` writes it.
    QString crcText() const;
    // Finishes the SHA-256 (the digest can be taken once).
    QByteArray sha256();

private:
    std::int64_t m_size = 0;
    std::uint32_t m_crc = 0;
    crypto_hash_sha256_state m_sha;
    bool m_finished = false;
    QByteArray m_digest;
};

struct FileDigest {
    std::int64_t size = 0;
    QString crc;        // as GetFileCRC writes it
    QByteArray sha256;  // 32 raw bytes
};

// Size, checksum text and SHA-256 of a file in one pass.
std::optional<FileDigest> digestFile(const QString &path);

}  // namespace corvanth::updater
