#pragma once

#include <array>

// Where the main window's run-time item cells sit, and which pictures the
// shop list starts with.  Plain numbers, so they can be checked without a
// window.
namespace corvanth::layout {

struct Place {
    int left = 0;
    int top = 0;
    bool operator==(const Place &) const = default;
};

// Bag: 100 cells of 18 x 18 on the bag panel, 36 to a row, numbered 1..100
// row by row.
constexpr int bagCells = 100;
constexpr int bagColumns = 36;
constexpr Place bagCell(int number)
{
    const int row = (number - 1) / bagColumns + 1;
    const int column = (number - 1) % bagColumns + 1;
    return {18 * column - 11, 18 * row - 11};
}

// Shop: 9 rows (kinds) by 4 columns (categories) of 85 x 18 cells.  Cells
// are named row by row, but the shop's list holds them column by column.
constexpr int shopRows = 9;
constexpr int shopColumns = 4;
constexpr Place shopCell(int row, int column) { return {90 * column - 82, 20 * row + 18}; }
constexpr int shopCellNumber(int row, int column) { return (row - 1) * shopColumns + column; }
constexpr int shopListIndex(int row, int column) { return (column - 1) * shopRows + (row - 1); }

// The item pictures the shop list starts with, in list order 0..23.
constexpr std::array<int, 24> shopPictureCodes = {
    -21111, -21121, -21211, -21221, -21231, -21241, -21251, -21261, -21271, -21281, -21291, -21311,
    -21321, -21331, -21341, -21351, -21361, -21371, -21381, -21391, -21411, -21421, -21431, -21441,
};

// Trader: 9 cells of 25 x 34 in one row.
constexpr int traderCells = 9;
constexpr Place traderCell(int number) { return {35 * number + 65, 33}; }

}  // namespace corvanth::layout
