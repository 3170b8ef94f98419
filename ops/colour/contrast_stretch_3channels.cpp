#include "ops/colour/contrast_stretch_3channels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__AVX512BW__) || defined(__AVX2__)
#include <immintrin.h>
#endif

#include "base/error.h"
#include "simd/cast_kernel.h"
#include "simd/native_vector.h"
#include "parallel/parallel_loop.h"
#include "parallel/reduction.h"
#include "core/pixel_type_lists.h"
#include "ops/colour/channel_line.h"
#include "ops/ordinal/pixel_loops.h"
#include "parallel/mcp_calib.h"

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
#elif defined(__AVX2__) && !defined(__AVX512BW__)
    // In-lane byte shuffles look up the low half of every byte in each sixteen-entry row of the
    // table; the four bits of the high half pick the row in a tree of blends, one bit a level (a
    // blend takes the top bit of each mask byte, so the index is shifted into it). The rows are
    // loaded as the first level needs them, which keeps the registers for the results.
    const __m256i lowHalf = _mm256_set1_epi8(0x0F);
    const __m256i fourthBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    auto row = [table](int r) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * r)));
    };
    for (; i + 8 <= n; i += 8) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * i));
        const __m256i low = _mm256_and_si256(index, lowHalf);
        const __m256i bit4 = _mm256_slli_epi16(index, 3);
        __m256i level[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            level[r] = _mm256_blendv_epi8(_mm256_shuffle_epi8(row(2 * r), low), _mm256_shuffle_epi8(row(2 * r + 1), low),
                                          bit4);
#pragma GCC unroll 3
        for (int bit = 5; bit < 8; ++bit) {
            const __m256i pick = _mm256_slli_epi16(index, 7 - bit);
#pragma GCC unroll 4
            for (int r = 0; r < 1 << (7 - bit); ++r)
                level[r] = _mm256_blendv_epi8(level[2 * r], level[2 * r + 1], pick);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4 * i), _mm256_blendv_epi8(level[0], index, fourthBytes));
    }
#endif
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c) p[4 * i + c] = table[p[4 * i + c]];
}

// The joint extremes of the three channels of n pixels, lo and hi holding the start values, which
// fit the channel type, so the search runs in channel-wide vector lanes.
template <class Model>
void ChannelExtremes(const Color888<Model>* pixels, std::int64_t n, std::uint8_t& lo, std::uint8_t& hi) {
    std::uint8_t l = lo, h = hi;
    std::int64_t start = 0;
#if defined(__AVX512BW__)
    // Whole vectors of bytes, the pad byte (the fourth of a pixel) set to 255 for the minimum and
    // to 0 for the maximum, where it changes neither; the compiler's own loop picks the channels
    // apart first.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    const __m512i pad = _mm512_set1_epi32(static_cast<int>(0xFF000000u)), channels = _mm512_set1_epi32(0x00FFFFFF);
    __m512i least = _mm512_set1_epi8(static_cast<char>(l)), most = _mm512_set1_epi8(static_cast<char>(h));
    for (; start + 16 <= n; start += 16) {
        const __m512i v = _mm512_loadu_si512(bytes + 4 * start);
        least = _mm512_min_epu8(least, _mm512_or_si512(v, pad));
        most = _mm512_max_epu8(most, _mm512_and_si512(channels, v));
    }
    alignas(64) std::uint8_t leastBytes[64], mostBytes[64];
    _mm512_store_si512(leastBytes, least);
    _mm512_store_si512(mostBytes, most);
    for (int k = 0; k < 64; ++k) {
        l = std::min(l, leastBytes[k]);
        h = std::max(h, mostBytes[k]);
    }
#else
    // The same in the target's vector width: the compiler's own loop over the channels of a
    // pixel is slower on 256-bit and 128-bit vectors.
    using Bytes = NativeVector<std::uint8_t>::type;
    constexpr std::int64_t kPixels = sizeof(Bytes) / 4;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    Bytes pad, channels;
    for (std::size_t k = 0; k < sizeof(Bytes); ++k) {
        pad[k] = k % 4 == 3 ? 0xFF : 0;
        channels[k] = static_cast<std::uint8_t>(~pad[k]);
    }
    Bytes least = Bytes{} + l, most = Bytes{} + h;
    for (; start + kPixels <= n; start += kPixels) {
        Bytes v;
        std::memcpy(&v, bytes + 4 * start, sizeof v);
        const Bytes padded = v | pad, channel = v & channels;
        least = padded < least ? padded : least;
        most = channel > most ? channel : most;
    }
    for (std::size_t k = 0; k < sizeof(Bytes); ++k) {
        l = std::min(l, static_cast<std::uint8_t>(least[k]));
        h = std::max(h, static_cast<std::uint8_t>(most[k]));
    }
#endif
#pragma omp simd reduction(min : l) reduction(max : h)
    for (std::int64_t i = start; i < n; ++i) {
        const std::uint8_t a = pixels[i].first, b = pixels[i].second, c = pixels[i].third;
        const std::uint8_t least = std::min(std::min(a, b), c);
        const std::uint8_t most = std::max(std::max(a, b), c);
        l = least < l ? least : l;
        h = most > h ? most : h;
    }
    lo = l;
    hi = h;
}
// Without a pad the three channels are one run of values.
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
    struct Extremes {
        Channel lo, hi;
    };
    const Extremes start{std::is_same_v<Channel, std::uint8_t> ? Channel(255) : Channel(32767), Channel(0)};
    const bool parallel = UseParallel(OpCode::ContrastStretch, n);
    // One verdict for both passes where the image stays in the caches (see JointPixelPasses).
    const JointLoops<struct StretchPasses> passes(parallel && image.GetBufSize() < ordinal_detail::kMemoryBoundBytes, n);
    // The extremes are exact however the image is cut. The pieces are those the map below cuts,
    // so on all cores each thread maps the rows it has just read, still in its own cache.
    const Extremes found = ParallelCombine(
        parallel, n, 1, start,
        [&](std::int64_t begin, std::int64_t end) {
            Extremes e = start;
            ChannelExtremes(pixels + begin, end - begin, e.lo, e.hi);
            return e;
        },
        [](Extremes a, Extremes b) { return Extremes{std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; });
    const int minimum = found.lo, maximum = found.hi;
    if (minimum == maximum) return;

    const double step = (double(high) - double(low)) / (double(maximum) - double(minimum));
    const auto mapped = [=](int v) { return TruncLane<Channel>(double(v - minimum) * step + 0.5 + double(low)); };
    if constexpr (sizeof(P) == 4) {
        std::uint8_t bytes[256] = {};
        for (int v = minimum; v <= maximum; ++v) bytes[v] = mapped(v);
#if !defined(__AVX512BW__)
        // Without a byte permute the table's bytes are computed along their line, where it has one.
        if (const auto line = channel_line::Fit(bytes + minimum, maximum - minimum + 1, step)) {
            const auto first = static_cast<std::uint8_t>(minimum);
            return ParallelRanges(parallel, n, [&](std::int64_t begin, std::int64_t end) {
                channel_line::MapChannelBytes(*line, first, reinterpret_cast<std::uint8_t*>(pixels + begin), end - begin);
            });
        }
#endif
        ParallelRanges(parallel, n, [&](std::int64_t begin, std::int64_t end) {
            MapChannelBytes(bytes, reinterpret_cast<std::uint8_t*>(pixels + begin), end - begin);
        });
    } else if (maximum - minimum < ordinal_detail::kPermutedWords) {
        // A narrow range: its values are computed once and looked up in vector lanes.
        std::uint16_t table[ordinal_detail::kPermutedWords];
        for (int v = minimum; v <= maximum; ++v) table[v - minimum] = static_cast<std::uint16_t>(mapped(v));
        const auto first = static_cast<std::uint16_t>(minimum);
        const std::int64_t count = maximum - minimum + 1;
#if !defined(__AVX512BW__)
        // Without a word permute the values are computed along the table's line, where it has one.
        if (const auto line = channel_line::Fit(table, count, step)) {
            return ParallelRanges(parallel, n, [&, first](std::int64_t begin, std::int64_t end) {
                channel_line::MapWords(*line, first, reinterpret_cast<std::uint16_t*>(pixels + begin), 3 * (end - begin));
            });
        }
#endif
        ParallelRanges(parallel, n, [&, first, count](std::int64_t begin, std::int64_t end) {
            ordinal_detail::LookUpWords(table, count, first, reinterpret_cast<std::uint16_t*>(pixels + begin),
                                        3 * (end - begin));
        });
    } else {
        // No pad: the values of all three channels are one run, each mapped in vector lanes.
        ParallelRanges(parallel, n, [&, mapped](std::int64_t begin, std::int64_t end) {
            const auto map = mapped;
            auto* __restrict values = reinterpret_cast<Channel*>(pixels + begin);
            const std::int64_t count = 3 * (end - begin);
#pragma omp simd
            for (std::int64_t i = 0; i < count; ++i) values[i] = map(values[i]);
        });
    }
}

#define KORV_INSTANTIATE(P) template void ContrastStretch3Channels(ColorImage<P>&, int, int);
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
