#pragma once
// The sums over an 8-bit image of pixel x edge and of edge, for the edge image without a roi and
// with minEdge >= 0: the Sobel magnitudes (rows and columns clamped, the derivatives kept in T)
// with [0, minEdge] cleared, computed and summed at once, never stored. The sums are integers
// far below 2^53, so they are the double sums of any order, bit for bit.

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/sqrt_table.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3::rats_detail {

struct EdgeSums {
    std::int64_t weighted = 0, edges = 0;
};

// v kept in the 8-bit type T and read back, on the bits.
template <class T>
inline std::int32_t LowByte(std::int32_t v) {
    static_assert(sizeof(T) == 1);
    if constexpr (std::is_signed_v<T>) return ((v & 0xFF) ^ 0x80) - 0x80;
    else return v & 0xFF;
}

// The gradient magnitude of two 8-bit derivatives y and x (their values in T) as the edge
// operators' rule gives it: the square root of s = y^2 + x^2 (at most 2 x 255^2) rounded half up
// below the root table's end, truncated from there on, kept in T. The float root serves: for
// s below 2^17 the true root lies at least 1 / 724 from a whole number and 1 / 1440 from a half,
// far beyond the float rounding of the root and of adding 1/2 (below 2^-15 each), so truncating
// root + 1/2 (or the root alone) gives the exact rounded (or truncated) integer root.
template <class T>
inline std::int32_t ByteMagnitude(std::int32_t y, std::int32_t x) {
    const std::int32_t s = y * y + x * x;
    const float root = std::sqrt(static_cast<float>(s));
    const float half = s < QZ_LUTs::kSquareRootTabSize ? 0.5f : 0.0f;
    return LowByte<T>(static_cast<std::int32_t>(root + half));
}

// The whole image's sums. Rows are shared out as the Sobel pass shares them.
template <class T>
EdgeSums ByteEdgeSums(const OrdImage<T>& image, T minEdge);

// The sums per tile of a square image cut into tilesPerSide x tilesPerSide square tiles, in
// row order.
template <class T>
std::vector<EdgeSums> ByteTileSums(const OrdImage<T>& image, T minEdge, std::int32_t tilesPerSide);

}  // namespace QZ_Korvcore_V3::rats_detail
