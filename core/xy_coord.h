#pragma once
// A pixel position: column x and row y, both counted from 0 at the top-left pixel.

#include <cstdint>

namespace QZ_Korvcore_V3 {

struct XYCoord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const XYCoord&, const XYCoord&) = default;
};

}  // namespace QZ_Korvcore_V3
