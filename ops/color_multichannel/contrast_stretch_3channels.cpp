#include "ops/color_multichannel/contrast_stretch_3channels.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
#include <immintrin.h>
#endif

#include "core/base/error.h"
#include "core/base/cast_kernel.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {

// The three channel bytes of n 888 pixels through a 256-entry table; the fourth byte is kept.
void MapChannelBytes(const std::uint8_t table[256], std::uint8_t* p, std::int64_t n) {
    std::int64_t i = 0;
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    // A plain loop becomes one scalar look-up per byte (vector gathers are slower still on the
    // machines measured); two 128-byte permutes cover the table's halves, the byte's top bit
    // picks the half, and every fourth byte is put back.
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    constexpr __mmask64 kFourthBytes = 0x8888888888888888ull;
    for (; i + 16 <= n; i += 16) {
        const __m512i index = _mm512_loadu_si512(p + 4 * i);
        const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        const __m512i mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
        _mm512_storeu_si512(p + 4 * i, _mm512_mask_blend_epi8(kFourthBytes, mapped, index));
    }
#endif
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c) p[4 * i + c] = table[p[4 * i + c]];
}

// The joint extremes of the three channels of n pixels, lo and hi holding the start values. The
// 8-bit pixels are read as runs of bytes in vector lanes, their fourth byte made to count for
// neither extreme.
template <class Model>
void ChannelExtremes(const Color888<Model>* pixels, std::int64_t n, std::uint8_t& lo, std::uint8_t& hi) {
    constexpr std::int64_t kBlock = 64;  // 16 pixels
    std::uint8_t laneLo[kBlock], laneHi[kBlock], padOr[kBlock], padAnd[kBlock];
    for (std::int64_t j = 0; j < kBlock; ++j) {
        const bool pad = j % 4 == 3;
        laneLo[j] = lo;
        laneHi[j] = hi;
        padOr[j] = pad ? 0xff : 0;
        padAnd[j] = pad ? 0 : 0xff;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    const std::int64_t blocks = 4 * n / kBlock;
    for (std::int64_t b = 0; b < blocks; ++b, bytes += kBlock)
        for (std::int64_t j = 0; j < kBlock; ++j) {
            laneLo[j] = std::min<std::uint8_t>(laneLo[j], bytes[j] | padOr[j]);
            laneHi[j] = std::max<std::uint8_t>(laneHi[j], bytes[j] & padAnd[j]);
        }
    for (std::int64_t j = 0; j < 4 * n - blocks * kBlock; ++j) {
        laneLo[j] = std::min<std::uint8_t>(laneLo[j], bytes[j] | padOr[j]);
        laneHi[j] = std::max<std::uint8_t>(laneHi[j], bytes[j] & padAnd[j]);
    }
    for (std::int64_t j = 0; j < kBlock; ++j) {
        lo = std::min(lo, laneLo[j]);
        hi = std::max(hi, laneHi[j]);
    }
}
template <class Model>
void ChannelExtremes(const Color161616<Model>* pixels, std::int64_t n, std::int16_t& lo, std::int16_t& hi) {
    const auto* values = reinterpret_cast<const std::int16_t*>(pixels);
    std::int16_t l = lo, h = hi;
#pragma omp simd reduction(min : l) reduction(max : h)
    for (std::int64_t i = 0; i < 3 * n; ++i) {
        l = values[i] < l ? values[i] : l;
        h = values[i] > h ? values[i] : h;
    }
    lo = l;
    hi = h;
}
}  // namespace

template <class P>
void ContrastStretch3Channels(ColorImage<P>& image, int low, int high) {
    static constexpr const char* kName = "ContrastStretch3Channels";
    using Channel = typename P::Channel;
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (high < low) return RaiseOrDefer(kName, "high < low");

    // 8-bit channels search from 255/0, 16-bit ones from 32767/0: a maximum below 0 shows as 0.
    P* pixels = image.GetFirstPixelPtr();
    const std::int64_t n = image.NrPixels();
    Channel lo = std::is_same_v<Channel, std::uint8_t> ? 255 : 32767;
    Channel hi = 0;
    ChannelExtremes(pixels, n, lo, hi);
    const int minimum = lo, maximum = hi;
    if (minimum == maximum) return;

    const double step = (double(high) - double(low)) / (double(maximum) - double(minimum));
    const auto mapped = [=](int v) { return TruncLane<Channel>(double(v - minimum) * step + 0.5 + double(low)); };
    if constexpr (sizeof(P) == 4) {
        std::uint8_t bytes[256] = {};
        for (int v = minimum; v <= maximum; ++v) bytes[v] = mapped(v);
        MapChannelBytes(bytes, reinterpret_cast<std::uint8_t*>(pixels), n);
    } else {
        // No pad: the values of all three channels are one run, each mapped in vector lanes.
        auto* __restrict values = reinterpret_cast<Channel*>(pixels);
#pragma omp simd
        for (std::int64_t i = 0; i < 3 * n; ++i) values[i] = mapped(values[i]);
    }
}

#define KORV_INSTANTIATE(P) template void ContrastStretch3Channels(ColorImage<P>&, int, int);
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
