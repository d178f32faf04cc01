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
    return QString::number(crc, 16).toUpper();
}

QString crcTextOfEmpty()
{
    return QString();
}

std::optional<QString> GetFileCRC(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    std::vector<char> block(BlockSize);
    std::uint32_t crc = 0;
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(block.data(), BlockSize);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        crc = updateCrc(crc, block.data(), n);
        total += n;
    }
    return total == 0 ? crcTextOfEmpty() : crcText(crc);
}

StreamDigest::StreamDigest()
{
    crypto_hash_sha256_init(&m_sha);
}

void StreamDigest::add(QByteArrayView data)
{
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
    if (!m_finished) {
        m_digest.resize(crypto_hash_sha256_BYTES);
        crypto_hash_sha256_final(&m_sha, reinterpret_cast<unsigned char *>(m_digest.data()));
        m_finished = true;
    }
    return m_digest;
}

std::optional<FileDigest> digestFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    std::vector<char> block(BlockSize);
    StreamDigest digest;
    for (;;) {
        const qint64 n = file.read(block.data(), BlockSize);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        digest.add(QByteArrayView(block.data(), n));
    }
    FileDigest result;
    result.size = digest.size();
    result.crc = digest.crcText();
    result.sha256 = digest.sha256();
    return result;
}

}  // namespace corvanth::updater
