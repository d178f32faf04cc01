#include "GbkCodec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace corvanth::updater {

namespace {

// One conversion through iconv; empty optional when the converter is missing
// or the input holds anything it cannot convert.
std::optional<QByteArray> convert(const char *to, const char *from, QByteArrayView input)
{
    if (input.isEmpty())
        return QByteArray();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    std::vector<char> in(input.begin(), input.end());
    // Four output bytes per input byte covers every GBK <-> UTF-8 pairing.
    QByteArray out(input.size() * 4 + 4, Qt::Uninitialized);
    char *inPtr = in.data();
    size_t inLeft = in.size();
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const bool ok = rc != static_cast<size_t>(-1) && inLeft == 0
        // Flush any shift state; GBK has none, but be exact.
        && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

}  // namespace

std::optional<QString> decodeGbk(QByteArrayView bytes)
{
    // Plain ASCII is the common case (paths, sizes, checksums).
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes.data(), bytes.size());
    const auto utf8 = convert("UTF-8", "CP936", bytes);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

std::optional<QByteArray> encodeGbk(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    // A lone surrogate would be replaced silently by toUtf8; refuse it.
    if (QString::fromUtf8(utf8) != text)
        return std::nullopt;
    return convert("CP936", "UTF-8", utf8);
}

}  // namespace corvanth::updater
