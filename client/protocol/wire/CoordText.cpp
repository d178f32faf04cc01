/*
 * Writes and reads the 16-character coordinate text, in which each coordinate fills an 8-character
 * field. field8 pads with spaces or cuts to 8 characters, and parseHalf trims spaces and one
 * leading '+', then requires the rest to be a whole number.
 */
#include "CoordText.h"

#include <charconv>

namespace corvanth::wire {

namespace {

std::string field8(int v)
{
    std::string s = std::to_string(v);
    // resize pads with spaces or truncates: -2000000000 (11 characters) becomes "-2000000".
    s.resize(8, ' ');
    return s;
}

std::optional<int> parseHalf(std::string_view half)
{
    while (!half.empty() && half.front() == ' ')
        half.remove_prefix(1);
    while (!half.empty() && half.back() == ' ')
        half.remove_suffix(1);
    if (!half.empty() && half.front() == '+')
        half.remove_prefix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(half.data(), half.data() + half.size(), v);
    // The end check rejects trailing text such as "2x"; an empty or all-space half is refused.
    if (half.empty() || ec != std::errc() || end != half.data() + half.size())
        return std::nullopt;
    return v;
}

}  // namespace

std::string coordText(int x, int y) { return field8(x) + field8(y); }

std::optional<Coord> parseCoordText(std::string_view text)
{
    const auto x = parseHalf(text.substr(0, 8));
    // A text of 8 characters or fewer leaves y empty, so it is refused; "10      -20" gives y from
    // "-20".
    const auto y = parseHalf(text.size() > 8 ? text.substr(8, 8) : std::string_view{});
    if (!x || !y)
        return std::nullopt;
    return Coord{*x, *y};
}

}  // namespace corvanth::wire
