/*
 * Builds the web side's HTML pages and resolves requests for published files. respond accepts only
 * GET and HEAD, splits the target at '?', percent-decodes the path and sends the fixed paths to
 * page builders; any other path is looked up as a file under the publish folder. Every page goes
 * through page(), which escapes the title and adds the shared style. Text from the store or the
 * query is converted to UTF-8 and HTML-escaped before it is inserted.
 */
#include "Site.h"

#include "Store.h"

#include <sectors/Sectors.h>
#include <wire/Gbk.h>

#include <filesystem>

namespace corvanth::devserver {

namespace fs = std::filesystem;

namespace {

// Checks the lead-byte class and the continuation bytes of each sequence. Lead bytes C0 and C1 are
// refused, as are leads above F4.
bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        if (c < 0x80)
            n = 0;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            n = 1;
        else if ((c & 0xF0) == 0xE0)
            n = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        // All n continuation bytes must fit. For example, "\xE4\xB8" has n=2 at i=0, and 0+2 >= 2,
        // so it is rejected.
        if (n > 0 && i + n >= s.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

const char *pageStyle()
{
    return "<style>"
           "body{font-family:'WenQuanYi Zen Hei','Noto Sans CJK SC',sans-serif;background:#1d2b2b;color:#e8e8e0;"
           "margin:0;padding:24px}"
           "h1{color:#f0c040;font-size:22px;margin:0 0 16px}"
           "a{color:#8fd3ff}"
           "table{border-collapse:collapse;min-width:480px;background:#243838}"
           "th,td{padding:6px 14px;border-bottom:1px solid #3a5555;text-align:left}"
           "th{background:#2f4a4a;color:#f0c040}"
           ".rank tr:nth-child(2) td{color:#ffd700}.rank tr:nth-child(3) td{color:#e0e0e0}.rank tr:nth-child(4) td{color:#e0a060}"
           ".note{color:#a0b0b0;font-size:13px;margin-top:16px}"
           "</style>";
}

// The content is inserted as it stands, so callers must escape anything they take from outside.
std::string page(std::string_view title, std::string_view content)
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>";
    out += htmlEscape(title);
    out += "</title>";
    out += pageStyle();
    out += "</head><body>\n";
    out += content;
    out += "\n</body></html>\n";
    return out;
}

SiteResponse notFound()
{
    SiteResponse r;
    r.status = 404;
    r.reason = "Not Found";
    r.body = page("404", "<h1>没有这个页面</h1>");
    return r;
}

std::string contentTypeOf(const fs::path &p)
{
    // The extension is compared with case, so ".HTM" is served as application/octet-stream.
    const std::string ext = p.extension().string();
    if (ext == ".htm" || ext == ".html")
        return "text/html";
    if (ext == ".txt")
        return "text/plain";
    return "application/octet-stream";
}

}  // namespace

// Escapes the five HTML-special characters so the text is fit for element content and quoted
// attributes. Every other byte, non-ASCII included, passes through unchanged.
std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // A '%' needs two characters after it; "%4" at the end of the text fails the whole
            // decode.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // The decoded byte may be any value. %2F becomes '/' and then acts as a separator in
            // publishedFile, and %00 becomes NUL, which publishedFile refuses.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> out;
    // At most 64 pairs are kept, and the rest of the query is ignored.
    while (!query.empty() && out.size() < 64) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Empty parts from "&&" or a trailing '&' are skipped and do not count toward the limit.
        if (part.empty())
            continue;
        const std::size_t eq = part.find('=');
        const auto key = percentDecode(part.substr(0, eq), true);
        const auto value = percentDecode(eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1), true);
        // A malformed escape shows as "?" rather than dropping the pair, and a part without '='
        // gets an empty value.
        out.emplace_back(key.value_or("?"), value.value_or("?"));
    }
    return out;
}

std::string displayText(std::string_view bytes)
{
    return validUtf8(bytes) ? std::string(bytes) : wire::gbkToUtf8(bytes);
}

std::string homePage()
{
    return page("Corvanth 幸存者",
                "<h1>Corvanth 幸存者</h1>"
                "<p>僵尸横行的末世，和伙伴们一起活下去。</p>"
                "<ul>"
                "<li><a href=\"/no/index.htm\">玩家排行榜</a></li>"
                "<li><a href=\"/0.txt\">更新列表</a></li>"
                "</ul>"
                "<p class=\"note\">本地测试服务器</p>");
}

std::string rankingPage(const std::vector<RankingRow> &rows)
{
    std::string table = "<h1>Corvanth 玩家排行榜</h1><table class=\"rank\"><tr><th>名次</th><th>幸存者</th><th>营地</th>"
                        "<th>级别</th><th>经验</th><th>金币</th></tr>";
    int place = 1;
    for (const RankingRow &r : rows) {
        // Names are stored as GBK, so they are converted before escaping, and the camp name comes
        // from the sectors library. The place counter starts at 1 in the store's ranking order.
        table += "<tr><td>" + std::to_string(place++) + "</td><td>" + htmlEscape(wire::gbkToUtf8(r.name)) +
                 "</td><td>" + htmlEscape(sectors::CampName(r.camp)) + "</td><td>" + std::to_string(r.level) +
                 "</td><td>" + std::to_string(r.experience) + "</td><td>" + std::to_string(r.gold) + "</td></tr>";
    }
    table += "</table>";
    if (rows.empty())
        table += "<p class=\"note\">还没有玩家。</p>";
    return page("Corvanth排行榜", table);
}

std::string topUpPage(std::string_view title, const std::vector<std::pair<std::string, std::string>> &order)
{
    std::string body = "<h1>" + htmlEscape(title) + "</h1><table><tr><th>项目</th><th>内容</th></tr>";
    for (const auto &[key, value] : order)
        body += "<tr><td>" + htmlEscape(displayText(key)) + "</td><td>" + htmlEscape(displayText(value)) + "</td></tr>";
    body += "</table><p class=\"note\">本地测试服务器不收款，只显示收到的订单。</p>";
    return page(title, body);
}

SiteResponse Site::respond(std::string_view method, std::string_view target)
{
    if (method != "GET" && method != "HEAD") {
        SiteResponse r;
        r.status = 405;
        r.reason = "Method Not Allowed";
        r.body = page("405", "<h1>不支持的请求</h1>");
        return r;
    }
    const std::size_t q = target.find('?');
    const std::string_view rawPath = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
    // The path is decoded with '+' kept as a literal character, while query pairs are decoded
    // later with '+' as a space.
    const auto path = percentDecode(rawPath);
    if (!path || path->empty() || path->front() != '/')
        return notFound();

    SiteResponse r;
    if (*path == "/" || *path == "/index.htm" || *path == "/index.html") {
        r.body = homePage();
    } else if (*path == "/no/index.htm") {
        r.body = rankingPage(m_store.ranking(100));
    } else if (*path == "/cz/send.asp") {
        r.body = topUpPage("充值订单（网银）", parseQuery(query));
    } else if (*path == "/cz/alipayto.asp") {
        r.body = topUpPage("充值订单（支付宝）", parseQuery(query));
    } else {
        // Every path not listed above, including unknown pages, falls through to the file lookup,
        // which answers 404 when nothing matches.
        return publishedFile(*path);
    }
    return r;
}

SiteResponse Site::publishedFile(const std::string &path)
{
    // An empty publish folder means no files are served. Backslashes are refused so that only '/'
    // separates parts.
    if (m_publishDir.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        return notFound();
    // No empty, "." or ".." parts: only plain names below the folder.
    fs::path relative;
    // The leading '/' is guaranteed by respond and skipped here.
    std::string_view rest = std::string_view(path).substr(1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..")
            return notFound();
        relative /= std::string(part);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // A trailing slash, as in "/a/", leaves nothing after the last separator and is refused.
        if (slash != std::string_view::npos && rest.empty())
            return notFound();
    }
    // A bare "/" produces no parts.
    if (relative.empty())
        return notFound();
    std::error_code ec;
    // canonical resolves symbolic links and fails on paths that do not exist, so a missing file
    // ends here as 404.
    const fs::path root = fs::canonical(m_publishDir, ec);
    if (ec)
        return notFound();
    const fs::path file = fs::canonical(root / relative, ec);
    if (ec || !fs::is_regular_file(file, ec))
        return notFound();
    // Links may not lead out of the folder.
    auto r = root.begin();
    auto f = file.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == file.end() || *r != *f)
            return notFound();
    SiteResponse out;
    out.contentType = contentTypeOf(file);
    // The body stays empty and filePath names the bytes to send.
    out.filePath = file.string();
    out.fileSize = fs::file_size(file, ec);
    if (ec)
        return notFound();
    return out;
}

}  // namespace corvanth::devserver
