#pragma once
// The integer BT.601 rules between RGB and YUV channel values, shared by the image conversions
// and by what fills images of one model from bytes of the other.

#include <cstdint>

namespace QZ_Korvcore_V3 {

// Three channel values in 32-bit integers.
struct Channels3 {
    std::int32_t first, second, third;
};

// Integer BT.601, with >> the arithmetic shift.
[[gnu::always_inline]] inline Channels3 RgbToYuvValues(std::int32_t r, std::int32_t g, std::int32_t b) {
    return {((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128,
            ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128};
}

// Each result clamped to 0..255, for both widths.
[[gnu::always_inline]] inline Channels3 YuvToRgbValues(std::int32_t y, std::int32_t u, std::int32_t v) {
    const std::int32_t c = y - 16, d = u - 128, e = v - 128;
    auto clamp = [](std::int32_t x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
    return {clamp((298 * c + 409 * e + 128) >> 8), clamp((298 * c - 100 * d - 208 * e + 128) >> 8),
            clamp((298 * c + 516 * d + 128) >> 8)};
}

}  // namespace QZ_Korvcore_V3
