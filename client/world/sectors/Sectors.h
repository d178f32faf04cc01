#pragma once

#include <cstdint>
#include <string_view>

// The world is the square -20000..20000 pixels on both axes, cut into sectors
// of 4000 x 4000 pixels around (4000 b, 4000 c); the home camp lies in sector
// (0, 0) and 32 walled camps on the ring of sectors four steps out.
namespace corvanth::sectors {

inline constexpr int WorldHalfSize = 20000;
inline constexpr int SectorSize = 4000;
inline constexpr int CampCount = 32;

struct CampPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const CampPosition &) const = default;
};

// The centre of a camp's sector; any number outside 1..32 is the home camp
// at (0, 0).
CampPosition CampPositions(std::int32_t camp);

// The one-character name of a camp; "外" for camp 32 and for any number
// outside 1..32.
std::string_view CampName(std::int32_t camp);

// The sector index of a coordinate: a coordinate on a border belongs to the
// sector farther from the origin (2000 gives 1, -2000 gives -1).
int SectorIndex(double v);

enum class SectorKind { Home, Camp, Wild };

// Home for (0, 0); Camp for every sector with |b| = 4 or |c| = 4; Wild
// otherwise.
SectorKind KindOfSector(int b, int c);

}  // namespace corvanth::sectors
