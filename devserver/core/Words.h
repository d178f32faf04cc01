#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanth::devserver {

// A fixed text of the game (a command word, a channel, a notice) in the GBK
// bytes that travel on the wire; converted once and kept.
const std::string &gbk(std::string_view utf8);

// Without blanks, tabs and NULs at either end.
std::string_view trimBlanks(std::string_view s);

// A whole decimal number with an optional sign, blanks around allowed;
// nothing for anything else.
std::optional<std::int64_t> parseInteger(std::string_view s);

}  // namespace corvanth::devserver
