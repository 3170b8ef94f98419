// Bytes picked from a window of 64 by in-block byte shuffles, which every vector target has
// (AVX2 has no byte permute across 16-byte blocks): each 16-byte piece of the window is read
// into every block of a vector and shuffled within them, the bytes another piece gives cleared,
// and the four shuffles joined.
// Included once per target (no include guard of its own).

#include <cstdint>

#include <hwy/highway.h>

#if defined(KORV_OPS_GEOMETRY_WINDOW_BYTES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_WINDOW_BYTES_INL_H_
#undef KORV_OPS_GEOMETRY_WINDOW_BYTES_INL_H_
#else
#define KORV_OPS_GEOMETRY_WINDOW_BYTES_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The scalar fallback has no shuffles: its callers copy value by value.
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

// Byte t of the result is window[index[t]] for index[t] below 64, 0 from 0xC0 up. The window's
// 64 bytes must be readable.
template <class D8>
HWY_INLINE hn::Vec<D8> WindowBytes(D8 d, const std::uint8_t* window, hn::Vec<D8> index) {
    auto r = hn::Zero(d);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const auto piece = hn::LoadDup128(d, window + 16 * k);
        // index - 16k + 0x70 keeps the low four bits of the bytes this piece gives and sets the
        // top bit, which the shuffle reads as 0, of all others (saturating at 0xFF).
        const auto lanes = hn::SaturatedAdd(hn::Sub(index, hn::Set(d, static_cast<std::uint8_t>(16 * k))),
                                            hn::Set(d, std::uint8_t{0x70}));
        r = hn::Or(r, hn::TableLookupBytesOr0(piece, lanes));
    }
    return r;
}

#endif

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
