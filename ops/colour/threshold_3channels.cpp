#include "ops/colour/threshold_3channels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/colour/threshold_3channels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/image_classes.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// One channel's range at the channel's width.
template <class Channel>
struct ChannelRange {
    Channel low, high;
    ChannelRange(int lo, int hi) : low(static_cast<Channel>(lo)), high(static_cast<Channel>(hi)) {}
    bool Holds(Channel v) const { return low <= high ? (low <= v && v <= high) : (v <= high || v >= low); }
};

// For 8-bit channels: entry v is 1 when v lies in the range.
std::array<std::uint8_t, 256> InRangeTable(const ChannelRange<std::uint8_t>& range) {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) table[v] = range.Holds(static_cast<std::uint8_t>(v)) ? 1 : 0;
    return table;
}

// 888 pixels as words in vector lanes of the target's width: byte v of a channel passes when
// (v - low) mod 256 <= (high - low) mod 256, which is Holds for a range either way round; the
// fourth byte is given the whole span and always passes. A pixel is 1 when all four bytes pass.
// Returns the pixels done (whole vectors).
template <class T>
std::int64_t ThresholdWords(const std::uint8_t* from, T* to, std::int64_t n,
                            const ChannelRange<std::uint8_t> (&ranges)[3]) {
    using Bytes = simd::HWY_NAMESPACE::NativeVector<std::uint8_t>::type;
    using Words = simd::HWY_NAMESPACE::NativeVector<std::uint32_t>::type;
    constexpr auto kPixels = static_cast<std::int64_t>(simd::HWY_NAMESPACE::NativeVector<std::uint32_t>::kLanes);
    Bytes lows, spans;
    for (std::size_t k = 0; k < sizeof(Bytes); ++k) {
        // In memory a pixel is its third, second and first channel, then the fourth byte.
        const std::size_t channel = k % 4;
        lows[k] = channel == 3 ? 0 : ranges[2 - channel].low;
        spans[k] = channel == 3 ? 255 : static_cast<std::uint8_t>(ranges[2 - channel].high - ranges[2 - channel].low);
    }
    std::int64_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        Bytes x;
        std::memcpy(&x, from + 4 * i, sizeof x);
        const Bytes offset = x - lows;
        const auto pass = reinterpret_cast<Words>(offset <= spans);
        const Words one = (pass == ~0u) & 1u;
        std::uint32_t ones[kPixels];
        std::memcpy(ones, &one, sizeof ones);
        for (std::int64_t k = 0; k < kPixels; ++k) to[i + k] = static_cast<T>(ones[k]);
    }
    return i;
}

// The pixels [0, n) of src against the three ranges.
template <class P, class T>
[[KORV_LINE_ALIGNED_LOOPS]] void ThresholdPixels(const P* from, T* to, std::int64_t n, int low1, int high1, int low2,
                                                 int high2, int low3, int high3) {
    using Channel = typename P::Channel;
    const ChannelRange<Channel> r1(low1, high1), r2(low2, high2), r3(low3, high3);
    if constexpr (std::is_same_v<Channel, std::uint8_t>) {
        const auto t1 = InRangeTable(r1), t2 = InRangeTable(r2), t3 = InRangeTable(r3);
        const ChannelRange<std::uint8_t> ranges[3] = {r1, r2, r3};
        std::int64_t i = 0;
        // (512-bit builds keep the plain loop they were measured with.)
        if constexpr (sizeof(P) == 4 && simd::HWY_NAMESPACE::kVectorBytes < 64)
            i = ThresholdWords(reinterpret_cast<const std::uint8_t*>(from), to, n, ranges);
        for (; i < n; ++i) {
            const P p = from[i];
            to[i] = static_cast<T>(t1[p.first] & t2[p.second] & t3[p.third]);
        }
    } else {
        for (std::int64_t i = 0; i < n; ++i) {
            const P p = from[i];
            to[i] = static_cast<T>(r1.Holds(p.first) && r2.Holds(p.second) && r3.Holds(p.third) ? 1 : 0);
        }
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class P, class T>
void Threshold3Channels(const ColorImage<P>& src, OrdImage<T>& dest, int low1, int high1, int low2, int high2,
                        int low3, int high3) {
    if (!src.IsInitialised()) return RaiseOrDefer("Threshold3Channels", "image is not initialised");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    KORV_DISPATCH(ThresholdPixels<P, T>)(src.GetFirstPixelPtr(), dest.GetFirstPixelPtr(), src.NrPixels(), low1, high1,
                                         low2, high2, low3, high3);
}

#define KORV_INSTANTIATE_PAIR(P, T) \
    template void Threshold3Channels(const ColorImage<P>&, OrdImage<T>&, int, int, int, int, int, int);
#define KORV_INSTANTIATE_ROW(P) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, P)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3

#endif
