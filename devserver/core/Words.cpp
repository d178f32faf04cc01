/*
 * Text helpers: gbk converts fixed UTF-8 text to GBK once and caches it, trimBlanks strips blanks,
 * tabs and NULs at both ends, and parseInteger trims before parsing.
 */
#include "Words.h"

#include <wire/Gbk.h>

#include <charconv>
#include <map>

namespace corvanth::devserver {

const std::string &gbk(std::string_view utf8)
{
    // Map entries never move, so the returned reference stays valid after later inserts;
    // std::less<> lets find take the view without building a string.
    static std::map<std::string, std::string, std::less<>> converted;
    auto it = converted.find(utf8);
    if (it == converted.end())
        it = converted.emplace(std::string(utf8), wire::utf8ToGbk(utf8)).first;
    return it->second;
}

std::string_view trimBlanks(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<std::int64_t> parseInteger(std::string_view s)
{
    s = trimBlanks(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing text, overflow or an empty rest all give nothing: "12x" and " " fail, while " +42 "
    // gives 42.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

}  // namespace corvanth::devserver
