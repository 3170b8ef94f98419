#pragma once
// The transposition of a tile of 8 x 8 pixels of 1, 2, 4 or 8 bytes in vector registers: three
// rounds of interleaving shuffles instead of 64 single-pixel moves. And of a block of
// register-wide rows, as many rows as a row has pixels, in rounds of masks, shifts and shuffles
// of whole rows. The width of the registers is a template argument (kRegister bytes) with no
// default: a kernel compiled per target passes its own (kVectorBytes), and every routine here is
// inlined into it, so it is compiled for that target.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace QZ_Korvcore_V3::tile_transpose {

// Word lanes a and b of rows whose indices differ in bit Q exchange their elements of 8·Q bytes:
// the lanes of a with that bit set take b's lanes without it, which move up; those of b without
// it take a's with it. Over the bits of the lane index this transposes square tiles of words. V
// is a vector of 64-bit words.
template <int Q, class V, int... L>
[[gnu::always_inline]] inline void ExchangeWordLanes(V& a, V& b, std::integer_sequence<int, L...>) {
    constexpr int kLanes = static_cast<int>(sizeof...(L));
    const V lo = a, hi = b;
    a = __builtin_shufflevector(lo, hi, ((L & Q) != 0 ? kLanes + L - Q : L)...);
    b = __builtin_shufflevector(lo, hi, ((L & Q) != 0 ? kLanes + L : L + Q)...);
}
template <int Q, class V>
[[gnu::always_inline]] inline void ExchangeWords(V& a, V& b) {
    ExchangeWordLanes<Q>(a, b, std::make_integer_sequence<int, static_cast<int>(sizeof(V) / 8)>{});
}

// Eight pixels of the unsigned word W side by side (the vector attribute needs a concrete type).
template <std::size_t Bytes, std::size_t kRegister>
struct RowOf;
template <std::size_t kRegister>
struct RowOf<1, kRegister> {
    typedef std::uint8_t type __attribute__((vector_size(8)));
};
template <std::size_t kRegister>
struct RowOf<2, kRegister> {
    typedef std::uint16_t type __attribute__((vector_size(16)));
};
template <std::size_t kRegister>
struct RowOf<4, kRegister> {
    typedef std::uint32_t type __attribute__((vector_size(32)));
};
// Eight words in register-wide parts (one part with 64-byte registers): shuffles of a vector
// wider than the registers are moved word by word.
template <std::size_t kRegister>
struct RowOf<8, kRegister> {
    typedef std::uint64_t Part __attribute__((vector_size(kRegister)));
    // From kRegister, not sizeof(Part): GCC sizes a vector typedef of a dependent width only once
    // the class is complete.
    static constexpr int kParts = static_cast<int>(64 / kRegister);
    struct type {
        Part part[kParts];
    };
};
template <class W, std::size_t kRegister>
using Row8 = typename RowOf<sizeof(W), kRegister>::type;

template <class W>
inline constexpr bool kTileWord = sizeof(W) == 1 || sizeof(W) == 2 || sizeof(W) == 4 || sizeof(W) == 8;

// Through a reference, not a return value: a build for a processor without wide vectors would
// return the row in memory, and warns that its calling convention differs.
template <class W, std::size_t kRegister>
[[gnu::always_inline]] inline void LoadRow(const void* p, Row8<W, kRegister>& v) {
    std::memcpy(&v, p, sizeof(v));
}
template <class W, std::size_t kRegister>
[[gnu::always_inline]] inline void StoreRow(void* p, Row8<W, kRegister> v) {
    std::memcpy(p, &v, sizeof(v));
}

// r[i][j] becomes r[j][i].
template <class W, std::size_t kRegister>
[[gnu::always_inline]] inline void Transpose8(Row8<W, kRegister> r[8]) {
    if constexpr (sizeof(W) == 8) {
        // Square tiles of a part's width: the tile of row tile R and column tile C, transposed,
        // is the tile of row tile C and column tile R.
        constexpr int kParts = RowOf<8, kRegister>::kParts, kSide = 8 / kParts;
        const Row8<W, kRegister> t[8] = {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
        for (int rt = 0; rt < kParts; ++rt)
            for (int ct = 0; ct < kParts; ++ct) {
                typename RowOf<8, kRegister>::Part v[kSide];
                for (int k = 0; k < kSide; ++k) v[k] = t[rt * kSide + k].part[ct];
                [&]<int... B>(std::integer_sequence<int, B...>) {
                    ([&] {
                        constexpr int q = 1 << B;
                        for (int k = 0; k < kSide; ++k)
                            if ((k & q) == 0) ExchangeWords<q>(v[k], v[k + q]);
                    }(), ...);
                }(std::make_integer_sequence<int, std::countr_zero(static_cast<unsigned>(kSide))>{});
                for (int k = 0; k < kSide; ++k) r[ct * kSide + k].part[rt] = v[k];
            }
    } else {
        Row8<W, kRegister> t[8], u[8];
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
}

// Eight destination rows of n pixels (n a multiple of 8), tile by tile. Destination pixel (i, j)
// is the source pixel at byte `from` + j·columnStep + i·sizeof(W), or, with `upward`, at `from` +
// j·columnStep + (7 - i)·sizeof(W): the eight source pixels of a destination column are
// consecutive and loaded in memory order, the tile's rows then stored in reverse.
template <class W, std::size_t kRegister>
[[gnu::always_inline]] inline void TransposeRows8(const unsigned char* from, std::int64_t columnStep, bool upward,
                                                  unsigned char* to, std::int64_t destStride, std::int64_t n) {
    for (std::int64_t x = 0; x < n; x += 8) {
        Row8<W, kRegister> r[8];
        for (int j = 0; j < 8; ++j) LoadRow<W, kRegister>(from + (x + j) * columnStep, r[j]);
        Transpose8<W, kRegister>(r);
        unsigned char* tile = to + x * static_cast<std::int64_t>(sizeof(W));
        for (int i = 0; i < 8; ++i) StoreRow<W, kRegister>(tile + i * destStride, r[upward ? 7 - i : i]);
    }
}

// A block row: a register-wide vector of 64-bit words.
template <std::size_t kRegister>
struct BlockRowOf {
    typedef std::uint64_t type __attribute__((vector_size(kRegister)));
};
template <std::size_t kRegister>
using BlockRow = typename BlockRowOf<kRegister>::type;
template <std::size_t kRegister>
inline constexpr int kBlockWords = static_cast<int>(kRegister / 8);

// Pixels per block row, and so rows per block.
template <class W, std::size_t kRegister>
inline constexpr int kBlockSide = static_cast<int>(kRegister / sizeof(W));

// One round of the block transposition for rows a and b whose row indices differ in one bit:
// the elements of E bytes whose column index has that bit set in a change places with those of b
// that have it clear. Row bit and column bit are exchanged; a round for every bit transposes.
// Inlined by force: the rows travel in registers, and a 512-bit vector passed to a call has a
// calling convention of its own in a build without wide vectors.
template <int E, class Row>
[[gnu::always_inline]] inline void ExchangeBit(Row& a, Row& b) {
    const Row lo = a, hi = b;
    if constexpr (E < 8) {
        // Within each 64-bit word: the lower element of each pair of a stays, b's lower one moves
        // above it; b's upper element stays, a's upper one moves below it.
        constexpr std::uint64_t kLower = E == 1 ? 0x00FF00FF00FF00FFull : E == 2 ? 0x0000FFFF0000FFFFull : 0xFFFFFFFFull;
        a = (lo & kLower) | ((hi << (8 * E)) & ~kLower);
        b = ((lo >> (8 * E)) & kLower) | (hi & ~kLower);
    } else {
        static_assert(E % 8 == 0 && E / 8 < static_cast<int>(sizeof(Row) / 8));
        ExchangeWords<E / 8>(a, b);
    }
}

// The round of element size E over G rows: row k and row k + D for every k without bit D.
template <int E, int D, int G, class Row>
[[gnu::always_inline]] inline void ExchangeRound(Row* r) {
    [&]<int... K>(std::integer_sequence<int, K...>) {
        ((((K & D) == 0) ? ExchangeBit<E>(r[K], r[K + D]) : void()), ...);
    }(std::make_integer_sequence<int, G>{});
}

// Transposes a block of kBlockSide<W> block rows: row k is read from `from` + k·fromStep and the
// block's row k written to `to` + k·toStep (either step may be negative). The rounds within 64-bit
// words run on groups of 8 / sizeof(W) rows read from the source, those of whole words (three of
// 64-byte rows) on groups of kBlockWords rows kept in between in a block on the stack: every row
// is read and written whole, once.
template <class W, std::size_t kRegister>
[[gnu::always_inline]] inline void TransposeBlock(const unsigned char* from, std::int64_t fromStep, unsigned char* to,
                                                  std::int64_t toStep) {
    using Row = BlockRow<kRegister>;
    constexpr int kSide = kBlockSide<W, kRegister>, kGroup = 8 / static_cast<int>(sizeof(W));
    constexpr int kW = static_cast<int>(sizeof(W)), kWords = kBlockWords<kRegister>;
    alignas(64) Row kept[kSide];
    for (int g = 0; g < kSide; g += kGroup) {
        Row r[kGroup];
        for (int k = 0; k < kGroup; ++k) std::memcpy(&r[k], from + (g + k) * fromStep, sizeof(Row));
        if constexpr (kW <= 4) ExchangeRound<kW, 1, kGroup>(r);
        if constexpr (kW <= 2) ExchangeRound<2 * kW, 2, kGroup>(r);
        if constexpr (kW == 1) ExchangeRound<4, 4, kGroup>(r);
        for (int k = 0; k < kGroup; ++k) kept[g + k] = r[k];
    }
    for (int j = 0; j < kGroup; ++j) {
        Row r[kWords];
        for (int k = 0; k < kWords; ++k) r[k] = kept[j + k * kGroup];
        ExchangeRound<8, 1, kWords>(r);
        if constexpr (kWords > 2) ExchangeRound<16, 2, kWords>(r);
        if constexpr (kWords > 4) ExchangeRound<32, 4, kWords>(r);
        for (int k = 0; k < kWords; ++k) std::memcpy(to + (j + k * kGroup) * toStep, &r[k], sizeof(Row));
    }
}

// Squares of blocks: kBlockSquare x kBlockSquare pixels, taken down each column of blocks in turn.
// On 4096 x 4096 images, whose rows lie a power of two apart and share few cache sets, that took
// 0.5-0.7 of the time of blocks taken along whole destination rows.
inline constexpr std::int64_t kBlockSquare = 256;

// Destination pixel (y, x), for y below `rows` and x below `columns` (both whole blocks), at
// `to` + y·toRowStep + x·sizeof(W) becomes the source pixel at `from` + x·fromColumnStep +
// y·sizeof(W), or `from` + x·fromColumnStep - y·sizeof(W) with `upward`.
template <class W, std::size_t kRegister>
[[gnu::always_inline]] inline void TransposeBlocks(const unsigned char* from, std::int64_t fromColumnStep, bool upward,
                                                   unsigned char* to, std::int64_t toRowStep, std::int64_t rows,
                                                   std::int64_t columns) {
    constexpr std::int64_t kSide = kBlockSide<W, kRegister>, kBytes = sizeof(W);
    for (std::int64_t ys = 0; ys < rows; ys += kBlockSquare)
        for (std::int64_t xs = 0; xs < columns; xs += kBlockSquare)
            for (std::int64_t x = xs; x < std::min(columns, xs + kBlockSquare); x += kSide)
                for (std::int64_t y = ys; y < std::min(rows, ys + kBlockSquare); y += kSide) {
                    // Block row j is the source pixels of destination column x + j, lowest address
                    // first: destination rows y on, or y + kSide - 1 up when upward.
                    const std::int64_t first = upward ? y + kSide - 1 : y;
                    TransposeBlock<W, kRegister>(from + x * fromColumnStep + (upward ? -first : first) * kBytes, fromColumnStep,
                                      to + first * toRowStep + x * kBytes, upward ? -toRowStep : toRowStep);
                }
}

}  // namespace QZ_Korvcore_V3::tile_transpose
