#include "Gbk.h"

#include <cerrno>
#include <iconv.h>

namespace corvanth::wire {

namespace {

// One conversion through iconv.  Invalid or incomplete input sequences are
// replaced by '?' and skipped one byte at a time.
std::string convert(const char *to, const char *from, std::string_view in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    std::string out;
    out.resize(in.size() * 2 + 8);
    char *src = const_cast<char *>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t produced = 0;
    while (srcLeft > 0) {
        char *dst = out.data() + produced;
        std::size_t dstLeft = out.size() - produced;
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        produced = out.size() - dstLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: skip the offending byte.
        if (produced + 1 > out.size())
            out.resize(out.size() * 2);
        out[produced++] = '?';
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(produced);
    return out;
}

}  // namespace

std::string utf8ToGbk(std::string_view utf8) { return convert("CP936", "UTF-8", utf8); }

std::string gbkToUtf8(std::string_view gbk) { return convert("UTF-8", "CP936", gbk); }

std::string_view gbkCut(std::string_view gbk, std::size_t maxBytes)
{
    std::size_t i = 0;
    while (i < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        // A lead byte starts a two-byte character; one left without its
        // trail byte is half a character and is cut like one.
        const std::size_t width = (lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
        if (i + width > maxBytes || i + width > gbk.size())
            break;
        i += width;
    }
    return gbk.substr(0, i);
}

std::string utf8ToGbkCut(std::string_view utf8, std::size_t maxBytes)
{
    return std::string(gbkCut(utf8ToGbk(utf8), maxBytes));
}

}  // namespace corvanth::wire
