// Included once per target (no include guard of its own), inside a source's per-target region.
// Pixels of three 16-bit channels to and from one plane per channel with 256-bit byte shuffles,
// where the processor has AVX2 but no 512-bit permutes (the compiler's loops over 6-byte pixels
// store one value at a time). Sixteen pixels are three vectors of values and one vector of each
// plane. A byte shuffle stays within a 128-bit lane; the eight values of each lane (values 8c to
// 8c + 7, c = 0 .. 5, of the sixteen pixels) come from the low halves of the planes for c < 3 and
// from their high halves after, so each side first puts the halves a lane needs into it.

#include <hwy/highway.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "simd/streaming_store.h"

#if defined(KORV_OPS_COLOUR_WORD_PLANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_COLOUR_WORD_PLANES_INL_H_
#undef KORV_OPS_COLOUR_WORD_PLANES_INL_H_
#else
#define KORV_OPS_COLOUR_WORD_PLANES_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::word_planes::HWY_NAMESPACE {

#if HWY_TARGET == HWY_AVX2
namespace detail {
namespace hn = hwy::HWY_NAMESPACE;

// Byte shuffle masks, [result][source] as 32 bytes; 0x80 clears a byte.
using Masks = std::array<std::array<std::array<std::uint8_t, 32>, 3>, 3>;

// Interleave: result vector k, lane l holds values 16k + 8l + e (e < 8), pixel (16k + 8l + e) / 3,
// channel (16k + 8l + e) % 3, from plane `channel` at element pixel - 8 * half, half = (2k + l) / 3.
constexpr Masks InterleaveMasks() {
    Masks m{};
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 3; ++b)
            for (int l = 0; l < 2; ++l)
                for (int e = 0; e < 8; ++e) {
                    const int value = 16 * k + 8 * l + e, pixel = value / 3, half = (2 * k + l) / 3;
                    const bool mine = value % 3 == b;
                    const int element = pixel - 8 * half;
                    m[k][b][16 * l + 2 * e] = mine ? static_cast<std::uint8_t>(2 * element) : 0x80;
                    m[k][b][16 * l + 2 * e + 1] = mine ? static_cast<std::uint8_t>(2 * element + 1) : 0x80;
                }
    return m;
}

// Split: plane b, lane l, element e is pixel 8l + e, value 3 (8l + e) + b of lane value chunk
// c = 3l + s, s = (3e + b) / 8, at position (3e + b) % 8; source s holds chunks s and s + 3.
constexpr Masks SplitMasks() {
    Masks m{};
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 3; ++s)
            for (int l = 0; l < 2; ++l)
                for (int e = 0; e < 8; ++e) {
                    const bool mine = (3 * e + b) / 8 == s;
                    const int at = (3 * e + b) % 8;
                    m[b][s][16 * l + 2 * e] = mine ? static_cast<std::uint8_t>(2 * at) : 0x80;
                    m[b][s][16 * l + 2 * e + 1] = mine ? static_cast<std::uint8_t>(2 * at + 1) : 0x80;
                }
    return m;
}

inline constexpr Masks kInterleave = InterleaveMasks();
inline constexpr Masks kSplit = SplitMasks();

using Bytes = hn::Full256<std::uint8_t>;
using Vector = hn::Vec<Bytes>;

HWY_INLINE Vector Mask(const std::array<std::uint8_t, 32>& m) { return hn::LoadU(Bytes(), m.data()); }
HWY_INLINE Vector Load(const std::int16_t* p) { return hn::LoadU(Bytes(), reinterpret_cast<const std::uint8_t*>(p)); }
template <bool kStreamed>
HWY_INLINE void Store(std::int16_t* p, Vector v) {
    if constexpr (kStreamed) hn::Stream(v, Bytes(), reinterpret_cast<std::uint8_t*>(p));
    else hn::StoreU(v, Bytes(), reinterpret_cast<std::uint8_t*>(p));
}
HWY_INLINE bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 32 == 0; }
// The byte shuffles of the three sources by the masks of one result, joined.
HWY_INLINE Vector Gather3(const Vector (&source)[3], const std::array<std::array<std::uint8_t, 32>, 3>& masks) {
    const Vector r = hn::Or(hn::TableLookupBytesOr0(source[0], Mask(masks[0])),
                            hn::TableLookupBytesOr0(source[1], Mask(masks[1])));
    return hn::Or(r, hn::TableLookupBytesOr0(source[2], Mask(masks[2])));
}

}  // namespace detail
#endif

// to[3 i + b] = planes[b][i] for whole runs of sixteen pixels; the pixels done (0 on targets other
// than AVX2: band_shuffle takes those with 512-bit permutes). A result too large for the caches
// is stored past them, as band_shuffle does.
HWY_INLINE std::int64_t Interleave([[maybe_unused]] const std::int16_t* const (&planes)[3],
                                   [[maybe_unused]] std::int16_t* to, [[maybe_unused]] std::int64_t n) {
    std::int64_t i = 0;
#if HWY_TARGET == HWY_AVX2
    using namespace detail;
    const Bytes d;
    // The result vector k, lane l from half (2k + l) / 3 of each plane.
    auto result = [](const Vector (&source)[3], int k) { return Gather3(source, kInterleave[k]); };
    const bool streamed = n * 6 >= kStreamingBytes && Aligned(to);
    WithStores(streamed, [&](auto kind) {
        constexpr bool kStreamed = decltype(kind)::value;
        for (; i + 16 <= n; i += 16) {
            const Vector asLoaded[3] = {Load(planes[0] + i), Load(planes[1] + i), Load(planes[2] + i)};
            const Vector lowHalves[3] = {hn::ConcatLowerLower(d, asLoaded[0], asLoaded[0]),
                                         hn::ConcatLowerLower(d, asLoaded[1], asLoaded[1]),
                                         hn::ConcatLowerLower(d, asLoaded[2], asLoaded[2])};
            const Vector highHalves[3] = {hn::ConcatUpperUpper(d, asLoaded[0], asLoaded[0]),
                                          hn::ConcatUpperUpper(d, asLoaded[1], asLoaded[1]),
                                          hn::ConcatUpperUpper(d, asLoaded[2], asLoaded[2])};
            Store<kStreamed>(to + 3 * i, result(lowHalves, 0));
            Store<kStreamed>(to + 3 * i + 16, result(asLoaded, 1));
            Store<kStreamed>(to + 3 * i + 32, result(highHalves, 2));
        }
    });
#endif
    return i;
}

// planes[b][i] = from[3 i + b] for whole runs of sixteen pixels, into three separate planes; the
// pixels done (0 on targets other than AVX2). Always stored in place: three planes streamed
// past the caches, half a line each per step, measured slower than the plain stores.
HWY_INLINE std::int64_t Split([[maybe_unused]] const std::int16_t* from,
                              [[maybe_unused]] std::int16_t* const (&planes)[3], [[maybe_unused]] std::int64_t n) {
    std::int64_t i = 0;
#if HWY_TARGET == HWY_AVX2
    using namespace detail;
    const Bytes d;
    for (; i + 16 <= n; i += 16) {
        const Vector v0 = Load(from + 3 * i), v1 = Load(from + 3 * i + 16), v2 = Load(from + 3 * i + 32);
        // Chunks 0 and 3, 1 and 4, 2 and 5 side by side.
        const Vector sources[3] = {hn::ConcatUpperLower(d, v1, v0), hn::ConcatLowerUpper(d, v2, v0),
                                   hn::ConcatUpperLower(d, v2, v1)};
#pragma GCC unroll 3
        for (int b = 0; b < 3; ++b) Store<false>(planes[b] + i, Gather3(sources, kSplit[b]));
    }
#endif
    return i;
}

}  // namespace QZ_Korvcore_V3::word_planes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
