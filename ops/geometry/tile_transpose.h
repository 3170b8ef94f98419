#pragma once
// The transposition of a tile of 8 x 8 pixels of 1, 2, 4 or 8 bytes in vector registers: three
// rounds of interleaving shuffles instead of 64 single-pixel moves.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace QZ_Korvcore_V3::tile_transpose {

// Eight pixels of the unsigned word W side by side (the vector attribute needs a concrete type).
template <std::size_t Bytes>
struct RowOf;
template <>
struct RowOf<1> {
    typedef std::uint8_t type __attribute__((vector_size(8)));
};
template <>
struct RowOf<2> {
    typedef std::uint16_t type __attribute__((vector_size(16)));
};
template <>
struct RowOf<4> {
    typedef std::uint32_t type __attribute__((vector_size(32)));
};
template <>
struct RowOf<8> {
    typedef std::uint64_t type __attribute__((vector_size(64)));
};
template <class W>
using Row8 = typename RowOf<sizeof(W)>::type;

template <class W>
inline constexpr bool kTileWord = sizeof(W) == 1 || sizeof(W) == 2 || sizeof(W) == 4 || sizeof(W) == 8;

// Through a reference, not a return value: a build for a processor without wide vectors would
// return the row in memory, and warns that its calling convention differs.
template <class W>
inline void LoadRow(const void* p, Row8<W>& v) {
    std::memcpy(&v, p, sizeof(v));
}
template <class W>
inline void StoreRow(void* p, Row8<W> v) {
    std::memcpy(p, &v, sizeof(v));
}

// r[i][j] becomes r[j][i].
template <class W>
inline void Transpose8(Row8<W> r[8]) {
    Row8<W> t[8], u[8];
    for (int k = 0; k < 8; k += 2) {  // single pixels of row pairs
        t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 2, 10, 3, 11);
        t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 4, 12, 5, 13, 6, 14, 7, 15);
    }
    for (int k = 0; k < 8; k += 4)  // pixel pairs
        for (int h = 0; h < 2; ++h) {
            u[k + 2 * h] = __builtin_shufflevector(t[k + h], t[k + h + 2], 0, 1, 8, 9, 2, 3, 10, 11);
            u[k + 2 * h + 1] = __builtin_shufflevector(t[k + h], t[k + h + 2], 4, 5, 12, 13, 6, 7, 14, 15);
        }
    for (int k = 0; k < 4; ++k) {  // pixel quadruples
        r[2 * k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[2 * k + 1] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Eight destination rows of n pixels (n a multiple of 8), tile by tile. Destination pixel (i, j)
// is the source pixel at byte `from` + j·columnStep + i·sizeof(W), or, with `upward`, at `from` +
// j·columnStep + (7 - i)·sizeof(W): the eight source pixels of a destination column are
// consecutive and loaded in memory order, the tile's rows then stored in reverse.
template <class W>
void TransposeRows8(const unsigned char* from, std::int64_t columnStep, bool upward, unsigned char* to,
                    std::int64_t destStride, std::int64_t n) {
    for (std::int64_t x = 0; x < n; x += 8) {
        Row8<W> r[8];
        for (int j = 0; j < 8; ++j) LoadRow<W>(from + (x + j) * columnStep, r[j]);
        Transpose8<W>(r);
        unsigned char* tile = to + x * static_cast<std::int64_t>(sizeof(W));
        for (int i = 0; i < 8; ++i) StoreRow<W>(tile + i * destStride, r[upward ? 7 - i : i]);
    }
}

}  // namespace QZ_Korvcore_V3::tile_transpose
