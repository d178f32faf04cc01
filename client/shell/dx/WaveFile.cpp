/*
 * Turns the bytes of a RIFF wave file into a clip of interleaved float samples between -1 and 1.
 * decodeWave walks the chunks after the 12-byte header and keeps the last format and data chunks
 * it meets. It then checks the format and converts each sample by its width. loadWaveFile reads a
 * file, with backslashes turned into slashes, and puts the file name before any decode error.
 * Failures return nullptr and, when asked, a reason set through fail().
 */
#include "WaveFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dx {

namespace {

quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    // Bytes are read one by one as unsigned, so the result does not depend on the host's byte
    // order or alignment; the top byte is widened first so that shifting it by 24 stays unsigned.
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<quint32>(u[3]) << 24);
}

quint16 le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<quint16>(u[0] | (u[1] << 8));
}

std::shared_ptr<const SoundClip> fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return nullptr;
}

} // namespace

std::shared_ptr<const SoundClip> decodeWave(const QByteArray &bytes, QString *error)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, QStringLiteral("not a RIFF wave file"));

    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    const char *samples = nullptr;
    qsizetype sampleBytes = 0;

    qsizetype pos = 12;
    // Each chunk is an 8-byte header (four-letter id, then little-endian size) followed by a body
    // padded to an even length.
    while (pos + 8 <= size) {
        const char *chunk = data + pos;
        const quint32 chunkSize = le32(chunk + 4);
        const qsizetype body = pos + 8;
        // A chunk that claims more than is there is cut to what is there
        // (common in files whose writer never went back to fix the size).
        const qsizetype available = std::min<qsizetype>(chunkSize, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16)
                return fail(error, QStringLiteral("format chunk too short"));
            format = le16(data + body);
            channels = le16(data + body + 2);
            rate = le32(data + body + 4);
            bits = le16(data + body + 14);
            if (format == 0xFFFE && available >= 26)
                format = le16(data + body + 24); // extensible: the sub-format's code
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = available;
        }
        // The pad byte of an odd-sized chunk is skipped: a 17-byte body moves pos on by 8 + 17 + 1
        // = 26.
        pos = body + static_cast<qsizetype>(chunkSize) + (chunkSize & 1u);
        if (pos < body) // overflow guard
            break;
    }

    if (channels == 0 || rate == 0)
        return fail(error, QStringLiteral("no usable format chunk"));
    if (!samples)
        return fail(error, QStringLiteral("no data chunk"));
    if (channels > 8 || rate > 384000)
        return fail(error, QStringLiteral("unsupported channel count or rate"));
    const bool isFloat = format == 3 && bits == 32;
    const bool isPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isPcm)
        return fail(error, QStringLiteral("unsupported sample format %1 with %2 bits").arg(format).arg(bits));

    const int bytesPerSample = bits / 8;
    // Trailing bytes that make no whole frame are dropped: 16-bit stereo with 10 data bytes gives
    // 10 / 2 = 5 samples, then 5 / 2 * 2 = 4, which is two frames.
    const qsizetype count = sampleBytes / bytesPerSample / channels * channels;
    auto clip = std::make_shared<SoundClip>();
    clip->sampleRate = static_cast<int>(rate);
    clip->channels = channels;
    clip->samples.resize(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char *p = samples + i * bytesPerSample;
        float value = 0.0f;
        if (isFloat) {
            const quint32 raw = le32(p);
            std::memcpy(&value, &raw, sizeof value);
            if (!std::isfinite(value))
                value = 0.0f;
            value = std::clamp(value, -1.0f, 1.0f);
        } else if (bits == 8) {
            // 8-bit samples are unsigned around 128: 0x80 gives 0, 0xFF gives 127/128 and 0x00
            // gives -1.
            value = (static_cast<unsigned char>(*p) - 128) / 128.0f;
        } else if (bits == 16) {
            value = static_cast<qint16>(le16(p)) / 32768.0f;
        } else if (bits == 24) {
            const auto *u = reinterpret_cast<const unsigned char *>(p);
            qint32 v = u[0] | (u[1] << 8) | (u[2] << 16);
            // Sign-extends the 24-bit value: 0xFFFFFF becomes -1.
            if (v & 0x800000)
                v -= 0x1000000;
            value = static_cast<float>(v) / 8388608.0f;
        } else {
            // The division is done in double, which holds every 32-bit value exactly, before the
            // result is narrowed to float.
            value = static_cast<float>(static_cast<qint32>(le32(p)) / 2147483648.0);
        }
        clip->samples[static_cast<size_t>(i)] = value;
    }
    return clip;
}

std::shared_ptr<const SoundClip> loadWaveFile(const QString &path, QString *error)
{
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile file(normalised);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot open '%1': %2").arg(normalised, file.errorString()));
    QString why;
    auto clip = decodeWave(file.readAll(), &why);
    if (!clip)
        return fail(error, QStringLiteral("'%1': %2").arg(normalised, why));
    return clip;
}

} // namespace dx
