/*
 * Byte-shuffle kernels that interleave planes into pixels, split pixels into planes and reorder
 * the bands of a pixel, compiled once per Highway target. Data is loaded a block at a time,
 * arranged so that vector i holds piece i of every group, shuffled into result pieces and stored.
 * The kernels return the number of pixels done, a multiple of the block size, and leave the rest
 * to the caller. On the scalar and EMU128 targets they do nothing and return 0. The part under
 * HWY_ONCE holds the entry points that pick a target at run time.
 */
#include "simd/band_shuffle.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must go on naming this
// very file.
#define HWY_TARGET_INCLUDE "simd/band_shuffle.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <utility>

#include "simd/streaming_store.h"

// Code from here to HWY_AFTER_NAMESPACE is compiled with the current target's instructions, in a
// namespace of its own so that the variants do not collide.
HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::band_shuffle::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

// Vectors of two groups of 16 bytes where the target has them, else of one.
using Tag = hn::CappedTag<std::uint8_t, 32>;
using V = hn::Vec<Tag>;
// 2 with vectors of 32 bytes, 1 with vectors of 16.
inline constexpr int kGroups = static_cast<int>(hn::MaxLanes(Tag())) / 16;

// Piece kHi of hi above piece kLo of lo.
template <int kHi, int kLo>
HWY_INLINE V Pieces(V hi, V lo) {
    if constexpr (kGroups == 1) {
        static_cast<void>(hi);
        return lo;
    } else {
        const Tag d;
        // Piece 0 is the lower 16 bytes of a vector and piece 1 the upper 16.
        if constexpr (kHi == 0 && kLo == 0) return hn::ConcatLowerLower(d, hi, lo);
        else if constexpr (kHi == 1 && kLo == 0) return hn::ConcatUpperLower(d, hi, lo);
        else if constexpr (kHi == 0 && kLo == 1) return hn::ConcatLowerUpper(d, hi, lo);
        else return hn::ConcatUpperUpper(d, hi, lo);
    }
}

// Result piece j of every group from their source pieces v (vector i: piece i of each group).
template <int kSize, int kBands>
HWY_INLINE V Shuffled(const PieceShuffles<kSize, kBands>& s, const V (&v)[kBands], int j) {
    const Tag d;
    // A mask byte of 0x80 yields 0, and each result byte has a real index in just one source's
    // mask, so OR puts the parts together without mixing them. Sources that give no byte to piece
    // j are skipped. A 16-byte vector loads only the first half of the 32-byte mask.
    V r = hn::Zero(d);
#pragma GCC unroll 16
    for (int i = 0; i < kBands; ++i)
        if (s.uses[j][i]) r = hn::Or(r, hn::TableLookupBytesOr0(v[i], hn::LoadU(d, s.mask[j][i])));
    return r;
}

// The groups' kGroups kBands pieces in memory order hold vector S of them, from the vectors v[j]
// of piece j of every group (low piece: the first group).
template <int kBands, int S>
HWY_INLINE V InMemoryOrder(const V (&v)[kBands]) {
    if constexpr (kGroups == 1) {
        return v[S];
    } else {
        // With 3 bands, memory holds pieces 0 to 2 of the first group, then 3 to 5 of the second.
        // Vector S = 1 needs pieces 2 and 3: the lower half of v[2] and the upper half of v[0].
        constexpr int first = 2 * S, second = 2 * S + 1;
        return Pieces<second / kBands, first / kBands>(v[second % kBands], v[first % kBands]);
    }
}
// And back: piece I of every group from the vectors m[s] of the pieces in memory order.
template <int kBands, int I>
HWY_INLINE V OfEveryGroup(const V (&m)[kBands]) {
    if constexpr (kGroups == 1) {
        return m[I];
    } else {
        // With 3 bands and I = 1, the pieces wanted are 1 and 4 in memory order: the upper half of
        // m[0] and the lower half of m[2].
        constexpr int first = I, second = kBands + I;
        return Pieces<second % 2, first % 2>(m[second / 2], m[first / 2]);
    }
}

// A streamed store needs an address aligned to the vector. The callers in the header ask for it
// only when the result starts a 64-byte line, and the loops advance by whole vectors, which keeps
// the alignment.
template <bool kStreamed>
HWY_INLINE void Store(V v, void* to) {
    const Tag d;
    if constexpr (kStreamed) hn::Stream(v, d, static_cast<std::uint8_t*>(to));
    else hn::StoreU(v, d, static_cast<std::uint8_t*>(to));
}

// The result pieces of the source pieces v (vector i: piece i of every group) stored in memory
// order: the kBands vectors of a block of 16 kGroups / kSize pixels.
template <bool kStreamed, int kBands, int kSize>
HWY_INLINE void ShuffledBlock(const PieceShuffles<kSize, kBands>& s, const V (&v)[kBands],
                               std::uint8_t* __restrict block) {
    // With 2-byte values and 32-byte vectors this is 16 pixels, so 3 bands make a block of 96
    // bytes in 3 stores.
    constexpr std::int64_t kPixels = 16 * kGroups / kSize;
    V r[kBands];
#pragma GCC unroll 16
    for (int j = 0; j < kBands; ++j) r[j] = Shuffled(s, v, j);
    // The fold runs from left to right, so the block is written at rising addresses.
    [&]<int... S>(std::integer_sequence<int, S...>) {
        (Store<kStreamed>(InMemoryOrder<kBands, S>(r), block + kPixels * S * kSize), ...);
    }(std::make_integer_sequence<int, kBands>{});
}

#endif

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// The loops take their pointers and counts as values: captured by reference, they would be read
// again after every store, which could change them.
template <bool kStreamed, int kBands, int kSize>
std::int64_t InterleaveLoop(const void* const* planes, std::uint8_t* __restrict out, std::int64_t n) {
    const Tag d;
    constexpr std::int64_t kPixels = 16 * kGroups / kSize;
    const PieceShuffles<kSize, kBands>& s = kInterleavePieces<kSize, kBands>;
    const std::uint8_t* __restrict in[kBands];
    for (int b = 0; b < kBands; ++b) in[b] = static_cast<const std::uint8_t*>(planes[b]);
    std::int64_t i = 0;
    // Only whole blocks are done, so no load or store passes the end of the images. With 1-byte
    // values, 32-byte vectors and n = 100, the loop returns 96 and the caller does the last 4
    // pixels.
    for (; i + kPixels <= n; i += kPixels) {
        V v[kBands];
#pragma GCC unroll 16
        // Consecutive 16-byte pieces of one plane belong to consecutive groups, so a plain load
        // already gives piece b of every group.
        for (int b = 0; b < kBands; ++b) v[b] = hn::LoadU(d, in[b] + i * kSize);
        ShuffledBlock<kStreamed>(s, v, out + kBands * i * kSize);
    }
    return i;
}

// The source and the result must not overlap, as both pointers are __restrict.
template <bool kStreamed, int kBands, int kSize>
std::int64_t ReorderLoop(const PieceShuffles<kSize, kBands>& shuffles, const std::uint8_t* __restrict in,
                         std::uint8_t* __restrict out, std::int64_t n) {
    const Tag d;
    constexpr std::int64_t kPixels = 16 * kGroups / kSize;
    // Stores through out cannot change a local copy, so the masks need not be read again after
    // each block.
    const PieceShuffles<kSize, kBands> s = shuffles;
    std::int64_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        V m[kBands], v[kBands];
#pragma GCC unroll 16
        // These vectors follow memory order, in which a 32-byte vector can hold pieces of
        // different numbers; OfEveryGroup sorts them before the shuffle, whose masks expect the
        // same piece number in both halves.
        for (int b = 0; b < kBands; ++b) m[b] = hn::LoadU(d, in + (kBands * i + kPixels * b) * kSize);
        [&]<int... I>(std::integer_sequence<int, I...>) {
            ((v[I] = OfEveryGroup<kBands, I>(m)), ...);
        }(std::make_integer_sequence<int, kBands>{});
        ShuffledBlock<kStreamed>(s, v, out + kBands * i * kSize);
    }
    return i;
}
#endif

template <int kBands, int kSize>
std::int64_t InterleaveAt(const void* const* planes, void* to, std::int64_t n, bool streamed) {
    std::int64_t i = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    // Interleave calls the others only for a streamed result.
    WithStores(streamed, [&](auto kind) {
        // The kind's value is a compile-time constant, so for sizes and bands not served in the
        // caches the unstreamed loop is not even instantiated, and i would stay 0.
        if constexpr (decltype(kind)::value || kInterleavedInCaches<kBands, kSize>)
            i = InterleaveLoop<decltype(kind)::value, kBands, kSize>(planes, static_cast<std::uint8_t*>(to), n);
    });
#else
    static_cast<void>(planes), static_cast<void>(to), static_cast<void>(n), static_cast<void>(streamed);
#endif
    return i;
}

// The inverse of InterleaveAt, always with ordinary stores.
template <int kBands, int kSize>
std::int64_t SplitAt(const void* from, void* const* planes, std::int64_t n) {
    std::int64_t i = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    const Tag d;
    constexpr std::int64_t kPixels = 16 * kGroups / kSize;
    const PieceShuffles<kSize, kBands>& s = kSplitPieces<kSize, kBands>;
    const auto* __restrict in = static_cast<const std::uint8_t*>(from);
    std::uint8_t* __restrict out[kBands];
    for (int b = 0; b < kBands; ++b) out[b] = static_cast<std::uint8_t*>(planes[b]);
    for (; i + kPixels <= n; i += kPixels) {
        V m[kBands], v[kBands];
#pragma GCC unroll 16
        for (int b = 0; b < kBands; ++b) m[b] = hn::LoadU(d, in + (kBands * i + kPixels * b) * kSize);
        [&]<int... I>(std::integer_sequence<int, I...>) {
            ((v[I] = OfEveryGroup<kBands, I>(m)), ...);
        }(std::make_integer_sequence<int, kBands>{});
#pragma GCC unroll 16
        // Result piece j holds values of band j alone, and the pieces of the two groups follow
        // each other in that plane, so the vector is stored as it is, without InMemoryOrder.
        for (int j = 0; j < kBands; ++j) Store<false>(Shuffled(s, v, j), out[j] + i * kSize);
    }
#else
    static_cast<void>(from), static_cast<void>(planes), static_cast<void>(n);
#endif
    return i;
}

template <int kBands, int kSize>
std::int64_t ReorderAt(const PieceShuffles<kSize, kBands>& s, const void* from, void* to, std::int64_t n,
                       bool streamed) {
    std::int64_t i = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    // Unlike InterleaveAt, both kinds of store are built for every size, because
    // Reordering::Leading calls this for results in the caches too.
    WithStores(streamed, [&](auto kind) {
        i = ReorderLoop<decltype(kind)::value, kBands, kSize>(s, static_cast<const std::uint8_t*>(from),
                                                              static_cast<std::uint8_t*>(to), n);
    });
#else
    static_cast<void>(s), static_cast<void>(from), static_cast<void>(to), static_cast<void>(n);
    static_cast<void>(streamed);
#endif
    return i;
}

}  // namespace QZ_Korvcore_V3::band_shuffle::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::band_shuffle::detail {

// These definitions are compiled once, after all targets, and pass the caller's arguments on
// unchanged to the chosen variant.
template <int kBands, int kSize>
std::int64_t InterleavePieces(const void* const* planes, void* to, std::int64_t n, bool streamed) {
    return KORV_DISPATCH_IN(band_shuffle::, InterleaveAt<kBands, kSize>)(planes, to, n, streamed);
}
template <int kBands, int kSize>
std::int64_t SplitPieces(const void* from, void* const* planes, std::int64_t n) {
    return KORV_DISPATCH_IN(band_shuffle::, SplitAt<kBands, kSize>)(from, planes, n);
}
template <int kBands, int kSize>
std::int64_t ReorderPieces(const PieceShuffles<kSize, kBands>& shuffles, const void* from, void* to, std::int64_t n,
                           bool streamed) {
    return KORV_DISPATCH_IN(band_shuffle::, ReorderAt<kBands, kSize>)(shuffles, from, to, n, streamed);
}

// The header only declares the three templates, so each pair of bands and size its callers can
// reach must be instantiated here, or the program does not link. Keep the list in step with
// kShuffled, kSplitShuffled and Reordering's kVector.
#define KORV_INTERLEAVE(B, S) template std::int64_t InterleavePieces<B, S>(const void* const*, void*, std::int64_t, bool);
#define KORV_FOUR_BANDS(B, S)                                                                             \
    KORV_INTERLEAVE(B, S)                                                                                 \
    template std::int64_t ReorderPieces<B, S>(const PieceShuffles<S, B>&, const void*, void*, std::int64_t, bool);
// The value sizes 1, 2, 4 and 8 for one band count, each with interleaving and reordering.
#define KORV_SIZES(B) KORV_FOUR_BANDS(B, 1) KORV_FOUR_BANDS(B, 2) KORV_FOUR_BANDS(B, 4) KORV_FOUR_BANDS(B, 8)
KORV_SIZES(2)
KORV_SIZES(3)
KORV_SIZES(4)
// Only where Split calls it (kSplitShuffled).
template std::int64_t SplitPieces<3, 1>(const void*, void* const*, std::int64_t);
template std::int64_t SplitPieces<3, 2>(const void*, void* const*, std::int64_t);
// Above 4 bands a pixel must stay below 16 bytes: 7 bands of 2 bytes make 14 and qualify, 8 bands
// of 2 make 16 and do not. Reordering has no kernels here, as it stops at 4 bands.
KORV_INTERLEAVE(5, 1) KORV_INTERLEAVE(5, 2)
KORV_INTERLEAVE(6, 1) KORV_INTERLEAVE(6, 2)
KORV_INTERLEAVE(7, 1) KORV_INTERLEAVE(7, 2)
KORV_INTERLEAVE(8, 1) KORV_INTERLEAVE(9, 1) KORV_INTERLEAVE(10, 1) KORV_INTERLEAVE(11, 1)
KORV_INTERLEAVE(12, 1) KORV_INTERLEAVE(13, 1) KORV_INTERLEAVE(14, 1) KORV_INTERLEAVE(15, 1)
#undef KORV_SIZES
#undef KORV_FOUR_BANDS
#undef KORV_INTERLEAVE

}  // namespace QZ_Korvcore_V3::band_shuffle::detail

#endif
