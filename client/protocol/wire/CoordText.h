#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanth::wire {

struct Coord {
    int x = 0;
    int y = 0;
    bool operator==(const Coord &) const = default;
};

// A position written into a 16-character text field: x, then y, each as its
// decimal text padded with spaces (or cut) to exactly 8 characters.
std::string coordText(int x, int y);

// Reads characters 1..8 and 9..16 as whole numbers after trimming spaces.
// Gives nothing when either half is not a number (a short text counts as
// space-padded).
std::optional<Coord> parseCoordText(std::string_view text);

}  // namespace corvanth::wire
