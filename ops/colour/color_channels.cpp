#include "ops/colour/color_channels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/colour/color_channels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <bit>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "ops/colour/word_planes-inl.h"
#include "simd/band_shuffle.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
// 16-bit planes into 16-bit channels: the values go unchanged, so whole vectors are permuted.
template <class P, class T>
constexpr bool kPermutedChannels = std::is_same_v<T, std::int16_t> && std::is_same_v<typename P::Channel, std::int16_t>;

// Pixels of three 8-bit channels and a fourth byte, stored third, second, first: one 32-bit word,
// the third channel its low byte.
template <class P>
constexpr bool kWordPixel = sizeof(P) == 4 && std::is_same_v<typename P::Channel, std::uint8_t>;

template <class P>
struct WordOf {
    static_assert(offsetof(P, third) == 0 && offsetof(P, second) == 1 && offsetof(P, first) == 2);
    static_assert(std::endian::native == std::endian::little);
    typedef std::uint32_t __attribute__((may_alias)) type;
};

// The channels of n pixels into three separate images: no store can change another's pixels, so
// whole vectors go.
template <class P, class T>
[[KORV_LINE_ALIGNED_LOOPS]] void SplitPixels(const P* __restrict in, T* __restrict a, T* __restrict b,
                                             T* __restrict c, std::int64_t n) {
    std::int64_t done = 0;
    // The channel stored first is the third.
    if constexpr (kPermutedChannels<P, T>) {
        T* const planes[3] = {c, b, a};
        done = band_shuffle::Split<3>(reinterpret_cast<const T*>(in), planes, n);
        if (done == 0) done = word_planes::HWY_NAMESPACE::Split(reinterpret_cast<const T*>(in), planes, n);
    }
#pragma omp simd
    for (std::int64_t i = done; i < n; ++i) {
        a[i] = NumericCast<T>(in[i].first);
        b[i] = NumericCast<T>(in[i].second);
        c[i] = NumericCast<T>(in[i].third);
    }
}

// The pixels of n channel triples (planes of another type than `to`, so they cannot share its
// buffer).
template <class T, class P>
[[KORV_LINE_ALIGNED_LOOPS]] void MergePixels(const T* from1, const T* from2, const T* from3, P* to, std::int64_t n) {
    using Channel = typename P::Channel;
    std::int64_t i = 0;
    // The channel stored first is the third.
    if constexpr (kPermutedChannels<P, T>) {
        const T* const planes[3] = {from3, from2, from1};
        i = band_shuffle::Interleave<3>(planes, reinterpret_cast<T*>(to), n);
        if (i == 0) i = word_planes::HWY_NAMESPACE::Interleave(planes, reinterpret_cast<T*>(to), n);
    } else if constexpr (kWordPixel<P>) {
        // Each pixel written as one word, its fourth byte kept: channel-by-channel stores stay
        // scalar.
        using Word = typename WordOf<P>::type;
        Word* __restrict words = reinterpret_cast<Word*>(to);
#pragma omp simd
        for (std::int64_t k = 0; k < n; ++k) {
            const auto third = static_cast<std::uint8_t>(NumericCast<Channel>(from3[k]));
            const auto second = static_cast<std::uint8_t>(NumericCast<Channel>(from2[k]));
            const auto first = static_cast<std::uint8_t>(NumericCast<Channel>(from1[k]));
            words[k] = (words[k] & 0xFF000000u) | (std::uint32_t{first} << 16) | (std::uint32_t{second} << 8) | third;
        }
        return;
    }
    for (; i < n; ++i) {
        to[i].first = NumericCast<Channel>(from1[i]);
        to[i].second = NumericCast<Channel>(from2[i]);
        to[i].third = NumericCast<Channel>(from3[i]);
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
void Extract3Channels(const ColorImage<P>& src, OrdImage<T>& first, OrdImage<T>& second, OrdImage<T>& third) {
    if (!src.IsInitialised()) return RaiseOrDefer("Extract3Channels", "image is not initialised");
    first.Resize(src.GetHeightWidth());
    second.Resize(src.GetHeightWidth());
    third.Resize(src.GetHeightWidth());
    if (!first.IsInitialised() || !second.IsInitialised() || !third.IsInitialised()) return;
    const P* from = src.GetFirstPixelPtr();
    T* to1 = first.GetFirstPixelPtr();
    T* to2 = second.GetFirstPixelPtr();
    T* to3 = third.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
    if (to1 != to2 && to1 != to3 && to2 != to3) return KORV_DISPATCH(SplitPixels<P, T>)(from, to1, to2, to3, n);
    // In this order, so one image passed twice ends with the later channel.
    for (std::int64_t i = 0; i < n; ++i) {
        to1[i] = NumericCast<T>(from[i].first);
        to2[i] = NumericCast<T>(from[i].second);
        to3[i] = NumericCast<T>(from[i].third);
    }
}

template <class T, class P>
void Merge3Channels(const OrdImage<T>& chan1, const OrdImage<T>& chan2, const OrdImage<T>& chan3,
                    ColorImage<P>& dest) {
    static constexpr const char* kName = "Merge3Channels";
    if (!chan1.IsInitialised()) return RaiseOrDefer(kName, "image for channel 1 is not initialised");
    if (!chan2.IsInitialised()) return RaiseOrDefer(kName, "image for channel 2 is not initialised");
    if (!chan3.IsInitialised()) return RaiseOrDefer(kName, "image for channel 3 is not initialised");
    if (!chan2.SameHeightWidth(chan1))
        return RaiseOrDefer(kName, "channel 1 and channel 2 do not have the same height and/or width");
    if (!chan3.SameHeightWidth(chan1))
        return RaiseOrDefer(kName, "channel 1 and channel 3 do not have the same height and/or width");
    dest.Resize(chan1.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    KORV_DISPATCH(MergePixels<T, P>)(chan1.GetFirstPixelPtr(), chan2.GetFirstPixelPtr(), chan3.GetFirstPixelPtr(),
                                     dest.GetFirstPixelPtr(), chan1.NrPixels());
}

#define KORV_INSTANTIATE_PAIR(P, T)                                                                     \
    template void Extract3Channels(const ColorImage<P>&, OrdImage<T>&, OrdImage<T>&, OrdImage<T>&);     \
    template void Merge3Channels(const OrdImage<T>&, const OrdImage<T>&, const OrdImage<T>&, ColorImage<P>&);
#define KORV_INSTANTIATE_ROW(P) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, P)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3

#endif
