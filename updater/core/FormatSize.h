#pragma once

#include <QString>

#include <cstdint>

namespace corvanth::updater {

// A byte count for people: above 2^30 in GB, above 2^20 in MB, above 1024 in
// KB with at most two decimals (rounded half up, trailing zeros dropped, as
// "1.5 KB"), otherwise the plain number followed by " 字节".
QString FormatSize(std::int64_t bytes);

}  // namespace corvanth::updater
