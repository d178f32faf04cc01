/*
 * Looks up camps by number in a fixed 32-entry table and maps world coordinates to sector indices
 * and kinds. Camp numbers are 1-based; any number outside 1..32 falls back to the origin and the
 * name camp 32 also has.
 */
#include "Sectors.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace corvanth::sectors {

namespace {

struct Camp {
    std::int32_t x, y;
    std::string_view name;
};

// Camps 1..7 run along y = -16000, 8..14 along x = 16000, 15..21 along y = 16000, 22..28 along x =
// -16000, and 29..32 take the four corners; one axis is always ±16000, index 4.
constexpr std::array<Camp, CampCount> camps = {{
    {-12000, -16000, "京"}, {-8000, -16000, "沪"}, {-4000, -16000, "津"}, {0, -16000, "渝"},
    {4000, -16000, "冀"},   {8000, -16000, "晋"},  {12000, -16000, "辽"}, {16000, -12000, "吉"},
    {16000, -8000, "黑"},   {16000, -4000, "苏"},  {16000, 0, "浙"},      {16000, 4000, "皖"},
    {16000, 8000, "闽"},    {16000, 12000, "赣"},  {12000, 16000, "鲁"},  {8000, 16000, "豫"},
    {4000, 16000, "鄂"},    {0, 16000, "湘"},      {-4000, 16000, "粤"},  {-8000, 16000, "琼"},
    {-12000, 16000, "蜀"},  {-16000, 12000, "贵"}, {-16000, 8000, "云"},  {-16000, 4000, "陕"},
    {-16000, 0, "甘"},      {-16000, -4000, "青"}, {-16000, -8000, "桂"}, {-16000, -12000, "宁"},
    {-16000, -16000, "藏"}, {16000, -16000, "新"}, {16000, 16000, "蒙"},  {-16000, 16000, "外"},
}};

}  // namespace

CampPosition CampPositions(std::int32_t camp)
{
    // Rejects 0, negatives and numbers above 32 before indexing, so the table is never read past
    // its ends.
    if (camp < 1 || camp > CampCount)
        return {0, 0};
    const Camp &c = camps[static_cast<std::size_t>(camp - 1)];
    return {c.x, c.y};
}

std::string_view CampName(std::int32_t camp)
{
    if (camp < 1 || camp > CampCount)
        return "外";
    return camps[static_cast<std::size_t>(camp - 1)].name;
}

// Shifting by half a sector away from zero before the truncating division puts borders in the
// outer sector: 1999.5 + 2000 = 3999.5 gives 0, 2000 + 2000 = 4000 gives 1, -2000 - 2000 = -4000
// gives -1.
int SectorIndex(double v)
{
    // Trunc, then div truncating towards zero.
    if (v >= 0)
        return static_cast<int>(std::trunc(v + 2000) / SectorSize);
    return static_cast<int>(std::trunc(v - 2000) / SectorSize);
}

SectorKind KindOfSector(int b, int c)
{
    if (b == 0 && c == 0)
        return SectorKind::Home;
    // One index of magnitude 4 is enough, so (5, 4) and (4, 0) are both Camp.
    if (std::abs(b) == 4 || std::abs(c) == 4)
        return SectorKind::Camp;
    return SectorKind::Wild;
}

}  // namespace corvanth::sectors
