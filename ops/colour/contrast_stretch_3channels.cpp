#include "ops/colour/contrast_stretch_3channels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/colour/contrast_stretch_3channels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/image_classes.h"
#include "ops/colour/channel_line-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The three channel bytes of n 888 pixels through a 256-entry table; the fourth byte is kept.
[[KORV_LINE_ALIGNED_LOOPS]] void MapChannelBytes(const std::uint8_t* table, std::uint8_t* p, std::int64_t n) {
    std::int64_t i = 0;
#if HWY_TARGET <= HWY_AVX2
    // A plain loop becomes one scalar look-up per byte (vector gathers are slower still on the
    // machines measured). In-block byte shuffles look up the low half of every byte in each
    // sixteen-entry row of the table; the four bits of the high half pick the row in a tree of
    // selects, one bit a level (a select takes the top bit of each byte, so the index is shifted
    // into it). The rows are loaded as the first level needs them, which keeps the registers for
    // the results.
    const hn::ScalableTag<std::int8_t> d;
    const hn::Repartition<std::uint16_t, decltype(d)> d16;
    const hn::Repartition<std::uint32_t, decltype(d)> d32;
    const auto lowHalf = hn::Set(d, 0x0F);
    const auto fourthBytes = hn::BitCast(d, hn::Set(d32, 0xFF000000u));
    const auto* entries = reinterpret_cast<const std::int8_t*>(table);
    auto row = [&](int r) { return hn::LoadDup128(d, entries + 16 * r); };
    // The index with bit b of every byte moved to the byte's top bit.
    auto topBit = [&](hn::Vec<decltype(d)> index, int b) {
        return hn::BitCast(d, hn::ShiftLeftSame(hn::BitCast(d16, index), 7 - b));
    };
    const auto pixels = static_cast<std::int64_t>(hn::Lanes(d) / 4);
    auto* bytes = reinterpret_cast<std::int8_t*>(p);
    for (; i + pixels <= n; i += pixels) {
        const auto index = hn::LoadU(d, bytes + 4 * i);
        const auto low = hn::And(index, lowHalf);
        const auto bit4 = topBit(index, 4);
        hn::Vec<decltype(d)> level[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            level[r] = hn::IfNegativeThenElse(bit4, hn::TableLookupBytes(row(2 * r + 1), low),
                                              hn::TableLookupBytes(row(2 * r), low));
#pragma GCC unroll 3
        for (int bit = 5; bit < 8; ++bit) {
            const auto pick = topBit(index, bit);
#pragma GCC unroll 4
            for (int r = 0; r < 1 << (7 - bit); ++r) level[r] = hn::IfNegativeThenElse(pick, level[2 * r + 1], level[2 * r]);
        }
        hn::StoreU(hn::IfNegativeThenElse(fourthBytes, index, level[0]), d, bytes + 4 * i);
    }
#endif
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c) p[4 * i + c] = table[p[4 * i + c]];
}

// The joint extremes of the three channels of n pixels, lo and hi holding the start values, which
// fit the channel type, so the search runs in channel-wide vector lanes.
template <class P, class C>
[[KORV_LINE_ALIGNED_LOOPS]] void ChannelExtremes(const P* pixels, std::int64_t n, C& lo, C& hi) {
    C l = lo, h = hi;
    if constexpr (sizeof(P) == 4) {
        // Whole vectors of bytes, the pad byte (the fourth of a pixel) set to 255 for the minimum
        // and to 0 for the maximum, where it changes neither: the compiler's own loop over the
        // channels of a pixel is slower.
        using Bytes = simd::HWY_NAMESPACE::NativeVector<std::uint8_t>::type;
        constexpr std::int64_t kPixels = sizeof(Bytes) / 4;
        std::int64_t start = 0;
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
#pragma omp simd reduction(min : l) reduction(max : h)
        for (std::int64_t i = start; i < n; ++i) {
            const std::uint8_t a = pixels[i].first, b = pixels[i].second, c = pixels[i].third;
            const std::uint8_t fewest = std::min(std::min(a, b), c);
            const std::uint8_t largest = std::max(std::max(a, b), c);
            l = fewest < l ? fewest : l;
            h = largest > h ? largest : h;
        }
    } else {
        // Without a pad the three channels are one run of values.
        const auto* values = reinterpret_cast<const std::int16_t*>(pixels);
#pragma omp simd reduction(min : l) reduction(max : h)
        for (std::int64_t i = 0; i < 3 * n; ++i) {
            l = values[i] < l ? values[i] : l;
            h = values[i] > h ? values[i] : h;
        }
    }
    lo = l;
    hi = h;
}

void MapBytesAlongLine(const channel_line::Line& line, std::uint8_t first, std::uint8_t* p, std::int64_t n) {
    channel_line::HWY_NAMESPACE::MapChannelBytes(line, first, p, n);
}
void MapWordsAlongLine(const channel_line::Line& line, std::uint16_t first, std::uint16_t* p, std::int64_t n) {
    channel_line::HWY_NAMESPACE::MapWords(line, first, p, n);
}

// values[i] = map(values[i]) over count values in the target's lanes.
template <class C, class F>
[[KORV_LINE_ALIGNED_LOOPS]] void MapValues(C* __restrict values, std::int64_t count, F map) {
#pragma omp simd
    for (std::int64_t i = 0; i < count; ++i) values[i] = map(values[i]);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "parallel/reduction.h"
#include "simd/cast_kernel.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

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
            KORV_DISPATCH(ChannelExtremes<P, Channel>)(pixels + begin, end - begin, e.lo, e.hi);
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
        // The table's bytes are computed along their line, where it has one: cheaper than a
        // look-up without a byte permute across the table.
        if (const auto line = channel_line::Fit(bytes + minimum, maximum - minimum + 1, step)) {
            const auto first = static_cast<std::uint8_t>(minimum);
            return ParallelRanges(parallel, n, [&](std::int64_t begin, std::int64_t end) {
                KORV_DISPATCH(MapBytesAlongLine)(*line, first, reinterpret_cast<std::uint8_t*>(pixels + begin),
                                                 end - begin);
            });
        }
        ParallelRanges(parallel, n, [&](std::int64_t begin, std::int64_t end) {
            KORV_DISPATCH(MapChannelBytes)(bytes, reinterpret_cast<std::uint8_t*>(pixels + begin), end - begin);
        });
    } else if (maximum - minimum < ordinal_detail::kPermutedWords) {
        // A narrow range: its values are computed once and looked up in vector lanes.
        std::uint16_t table[ordinal_detail::kPermutedWords];
        for (int v = minimum; v <= maximum; ++v) table[v - minimum] = static_cast<std::uint16_t>(mapped(v));
        const auto first = static_cast<std::uint16_t>(minimum);
        const std::int64_t count = maximum - minimum + 1;
        // The values are computed along the table's line, where it has one: cheaper than a
        // look-up without a word permute across the table.
        if (const auto line = channel_line::Fit(table, count, step)) {
            return ParallelRanges(parallel, n, [&, first](std::int64_t begin, std::int64_t end) {
                KORV_DISPATCH(MapWordsAlongLine)(*line, first, reinterpret_cast<std::uint16_t*>(pixels + begin),
                                                 3 * (end - begin));
            });
        }
        ParallelRanges(parallel, n, [&, first, count](std::int64_t begin, std::int64_t end) {
            ordinal_detail::LookUpWords(table, count, first, reinterpret_cast<std::uint16_t*>(pixels + begin),
                                        3 * (end - begin));
        });
    } else {
        // No pad: the values of all three channels are one run, each mapped in vector lanes.
        ParallelRanges(parallel, n, [&, mapped](std::int64_t begin, std::int64_t end) {
            KORV_DISPATCH(MapValues<Channel, decltype(mapped)>)(reinterpret_cast<Channel*>(pixels + begin),
                                                                3 * (end - begin), mapped);
        });
    }
}

#define KORV_INSTANTIATE(P) template void ContrastStretch3Channels(ColorImage<P>&, int, int);
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
