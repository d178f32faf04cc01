/*
 * Computes zlib CRC-32 and libsodium SHA-256 values of files and byte streams. Files are read in 1
 * MiB blocks by readInBlocks, which feeds each block either to a running CRC (GetFileCRC) or to a
 * StreamDigest (digestFile). StreamDigest keeps size, CRC and SHA state across add calls, and
 * sha256 finalizes only once. Empty content gives crcTextOfEmpty's text, not "0".
 */
#include "Checksum.h"

#include <QFile>

#include <zlib.h>

#include <limits>
#include <vector>

namespace corvanth::updater {

namespace {

constexpr qint64 BlockSize = 1 << 20;

// zlib's crc32 takes a 32-bit length; feed it pieces that fit.
std::uint32_t updateCrc(std::uint32_t crc, const char *data, qsizetype size)
{
    uLong value = crc;
    while (size > 0) {
        // Pieces are capped at half the uInt maximum, so a 5 GiB buffer goes to crc32 in three
        // calls of at most about 2 GiB each.
        const auto piece = static_cast<uInt>(
            std::min<qsizetype>(size, std::numeric_limits<uInt>::max() / 2));
        value = crc32(value, reinterpret_cast<const Bytef *>(data), piece);
        data += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

QString crcText(std::uint32_t crc)
{
    // Base 16 without padding, e.g. 0x0A1B2C3D becomes "A1B2C3D".
    return QString::number(crc, 16).toUpper();
}

QString crcTextOfEmpty()
{
    return QString();
}

namespace {

// Feeds a file's whole contents to `consume` block by block; false when the
// file cannot be opened or read.
template <typename Consume>
bool readInBlocks(const QString &path, Consume consume)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // One heap buffer is reused for every block.
    std::vector<char> block(BlockSize);
    for (;;) {
        const qint64 n = file.read(block.data(), BlockSize);
        // A read error after some blocks returns false even though those blocks were already
        // consumed; only a zero-byte read ends with success.
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        consume(block.data(), n);
    }
}

}  // namespace

std::optional<QString> GetFileCRC(const QString &path)
{
    std::uint32_t crc = 0;
    qint64 total = 0;
    const bool read = readInBlocks(path, [&](const char *data, qint64 n) {
        crc = updateCrc(crc, data, n);
        total += n;
    });
    if (!read)
        return std::nullopt;
    // Zero bytes read means crc is still 0, which is written as the empty text rather than "0".
    return total == 0 ? crcTextOfEmpty() : crcText(crc);
}

StreamDigest::StreamDigest()
{
    crypto_hash_sha256_init(&m_sha);
}

void StreamDigest::add(QByteArrayView data)
{
    // Empty pieces leave size, CRC and SHA state untouched.
    if (data.isEmpty())
        return;
    m_crc = updateCrc(m_crc, data.data(), data.size());
    crypto_hash_sha256_update(&m_sha, reinterpret_cast<const unsigned char *>(data.data()),
                              static_cast<unsigned long long>(data.size()));
    m_size += data.size();
}

QString StreamDigest::crcText() const
{
    return m_size == 0 ? crcTextOfEmpty() : updater::crcText(m_crc);
}

QByteArray StreamDigest::sha256()
{
    // Finalizing happens on the first call only; later calls return the cached 32 bytes.
    if (!m_finished) {
        m_digest.resize(crypto_hash_sha256_BYTES);
        crypto_hash_sha256_final(&m_sha, reinterpret_cast<unsigned char *>(m_digest.data()));
        m_finished = true;
    }
    return m_digest;
}

std::optional<FileDigest> digestFile(const QString &path)
{
    StreamDigest digest;
    if (!readInBlocks(path, [&](const char *data, qint64 n) { digest.add(QByteArrayView(data, n)); }))
        return std::nullopt;
    FileDigest result;
    result.size = digest.size();
    result.crc = digest.crcText();
    result.sha256 = digest.sha256();
    return result;
}

}  // namespace corvanth::updater
