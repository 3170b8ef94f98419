#include "ops/colour/channel_extraction.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/colour/channel_extraction.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// Channel kIndex of n pixels, kStride channel-sized parts apart, into to.
template <std::int64_t kStride, std::int64_t kIndex, class Channel, class T>
[[KORV_LINE_ALIGNED_LOOPS]] void ExtractPart(const Channel* __restrict from, T* __restrict to, std::int64_t n) {
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) to[i] = NumericCast<T>(from[i * kStride + kIndex]);
}

// to[i * kParts + kIndex] = the channel value of from[i] for i below n. Pixels of four byte
// parts are written a vector of pixel words at a time: each word keeps its other bytes and takes
// the value shifted into place. Pixels of three 16-bit parts are written three vectors of parts
// at a time, the values blended into their places. Other pixels part by part.
template <std::int64_t kParts, std::int64_t kIndex, class Channel, class T>
[[KORV_LINE_ALIGNED_LOOPS]] void MergePart(const T* __restrict from, Channel* __restrict to, std::int64_t n) {
    namespace hn = hwy::HWY_NAMESPACE;
    std::int64_t i = 0;
    if constexpr (kParts == 4 && sizeof(Channel) == 1) {
        const hn::ScalableTag<std::uint32_t> d32;
        const hn::Rebind<std::uint8_t, decltype(d32)> d8;
        const auto lanes = static_cast<std::int64_t>(hn::Lanes(d32));
        constexpr int shift = 8 * static_cast<int>(kIndex);
        const auto keep = hn::Set(d32, ~(0xFFu << shift));
        auto* words = reinterpret_cast<std::uint32_t*>(to);
        for (; i + lanes <= n; i += lanes) {
            alignas(HWY_MAX_BYTES) std::uint8_t values[HWY_MAX_BYTES / 4];
#pragma omp simd
            for (std::int64_t k = 0; k < lanes; ++k) values[k] = static_cast<std::uint8_t>(NumericCast<Channel>(from[i + k]));
            const auto placed = hn::ShiftLeftSame(hn::PromoteTo(d32, hn::Load(d8, values)), shift);
            hn::StoreU(hn::Or(hn::And(hn::LoadU(d32, words + i), keep), placed), d32, words + i);
        }
    } else if constexpr (kParts == 3 && sizeof(Channel) == 2) {
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
        // A vector of values spans three vectors of parts. Every 128-bit block of parts takes
        // its values from one block of values: block k of the three from block k / 3, whose
        // eight values fill the parts of blocks 3m, 3m + 1 and 3m + 2 in turn. So a lane
        // permute brings each block of parts its block of values, a byte shuffle moves them to
        // their parts, and a blend keeps the other parts.
        const hn::ScalableTag<std::uint16_t> d;
        const hn::Repartition<std::uint8_t, decltype(d)> d8;
        const hn::Repartition<std::uint32_t, decltype(d)> d32;
        const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
        const auto bytes = static_cast<std::int64_t>(hn::Lanes(d8)), blocks = bytes / 16;
        alignas(HWY_MAX_BYTES) std::uint8_t place[3][HWY_MAX_BYTES], mine[3][HWY_MAX_BYTES];
        alignas(HWY_MAX_BYTES) std::int32_t from32[3][HWY_MAX_BYTES / 4];
        for (std::int64_t q = 0; q < 3; ++q) {
            for (std::int64_t j = 0; j < bytes; ++j) {
                const std::int64_t block = q * blocks + j / 16, part = 8 * (block % 3) + j % 16 / 2;
                place[q][j] = static_cast<std::uint8_t>(2 * (part / 3) + j % 2);
                mine[q][j] = part % 3 == kIndex ? 0xFF : 0;
            }
            for (std::int64_t l = 0; l < bytes / 4; ++l)
                from32[q][l] = static_cast<std::int32_t>(4 * ((q * blocks + l / 4) / 3) + l % 4);
        }
        using V8 = hn::Vec<decltype(d8)>;
        const V8 placeBy[3] = {hn::Load(d8, place[0]), hn::Load(d8, place[1]), hn::Load(d8, place[2])};
        const hn::Mask<decltype(d8)> mask[3] = {hn::MaskFromVec(hn::Load(d8, mine[0])),
                                                hn::MaskFromVec(hn::Load(d8, mine[1])),
                                                hn::MaskFromVec(hn::Load(d8, mine[2]))};
        using Indices = decltype(hn::SetTableIndices(d32, from32[0]));
        const Indices blockOf[3] = {hn::SetTableIndices(d32, from32[0]), hn::SetTableIndices(d32, from32[1]),
                                    hn::SetTableIndices(d32, from32[2])};
        auto* out = reinterpret_cast<std::uint8_t*>(to);
        for (; i + lanes <= n; i += lanes) {
            alignas(HWY_MAX_BYTES) std::uint16_t values[HWY_MAX_BYTES / 2];
#pragma omp simd
            for (std::int64_t k = 0; k < lanes; ++k) values[k] = static_cast<std::uint16_t>(NumericCast<Channel>(from[i + k]));
            const auto vector = hn::BitCast(d32, hn::Load(d, values));
#pragma GCC unroll 3
            for (int q = 0; q < 3; ++q) {
                auto* at = out + 2 * (3 * i + q * lanes);
                const auto source = blocks > 1 ? hn::TableLookupLanes(vector, blockOf[q]) : vector;
                const auto moved = hn::TableLookupBytes(hn::BitCast(d8, source), placeBy[q]);
                hn::StoreU(hn::IfThenElse(mask[q], moved, hn::LoadU(d8, at)), d8, at);
            }
        }
#endif
    }
#pragma omp simd
    for (std::int64_t k = i; k < n; ++k) to[k * kParts + kIndex] = NumericCast<Channel>(from[k]);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kBadChannel = "chanNr must be in range [0..2]";

// Negative numbers wrap to large unsigned ones, so one test covers both ends.
bool IsChannelNr(int chanNr) { return static_cast<unsigned>(chanNr) <= 2u; }

// f(index) with the place of channel chanNr among the pixel's channel-sized parts as a
// constant, so the pixel loop reads or writes one part at a fixed stride and runs in vector
// lanes (a loop over a member pointer stays one byte at a time).
template <class P, class F>
void WithChannelIndex(int chanNr, F&& f) {
    using Channel = typename P::Channel;
    constexpr std::size_t kSize = sizeof(Channel);
    switch (chanNr) {
        case 0: return f(std::integral_constant<std::int64_t, offsetof(P, first) / kSize>());
        case 1: return f(std::integral_constant<std::int64_t, offsetof(P, second) / kSize>());
        default: return f(std::integral_constant<std::int64_t, offsetof(P, third) / kSize>());
    }
}

// Channel-sized parts per pixel: a colour pixel holds nothing but its channels (and a pad of
// the same size).
template <class P>
inline constexpr std::int64_t kPartsPerPixel = sizeof(P) / sizeof(typename P::Channel);
template <class P>
inline constexpr bool kWholeParts = sizeof(P) % sizeof(typename P::Channel) == 0 && std::is_standard_layout_v<P>;
}  // namespace

template <class P, class T>
void Extract1Channels(const ColorImage<P>& src, int chanNr, OrdImage<T>& dest) {
    static constexpr const char* kName = "Extract1Channels";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (!IsChannelNr(chanNr)) return RaiseOrDefer(kName, kBadChannel);
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    static_assert(kWholeParts<P>);
    using Channel = typename P::Channel;
    const auto* from = reinterpret_cast<const Channel*>(src.GetFirstPixelPtr());
    T* to = dest.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
    WithChannelIndex<P>(chanNr, [from, to, n](auto index) {
        constexpr std::int64_t kStride = kPartsPerPixel<P>, kIndex = index();
        KORV_DISPATCH(ExtractPart<kStride, kIndex, Channel, T>)(from, to, n);
    });
}

template <class P, class T>
void Merge1Channel(ColorImage<P>& image, const OrdImage<T>& chan, int chanNr) {
    static constexpr const char* kName = "Merge1Channel";
    if (!chan.IsInitialised()) return RaiseOrDefer(kName, "image for channel 1 is not initialised");
    if (!IsChannelNr(chanNr)) return RaiseOrDefer(kName, kBadChannel);
    image.Resize(chan.GetHeightWidth());
    if (!image.IsInitialised()) return;  // allocation failure, already reported
    static_assert(kWholeParts<P>);
    using Channel = typename P::Channel;
    const T* from = chan.GetFirstPixelPtr();
    auto* to = reinterpret_cast<Channel*>(image.GetFirstPixelPtr());
    const std::int64_t n = chan.NrPixels();
    WithChannelIndex<P>(chanNr, [from, to, n](auto index) {
        constexpr std::int64_t kParts = kPartsPerPixel<P>, kIndex = index();
        KORV_DISPATCH(MergePart<kParts, kIndex, Channel, T>)(from, to, n);
    });
}

#define KORV_INSTANTIATE_PAIR(P, T)                                                  \
    template void Extract1Channels(const ColorImage<P>&, int, OrdImage<T>&); \
    template void Merge1Channel(ColorImage<P>&, const OrdImage<T>&, int);
#define KORV_INSTANTIATE_ROW(P) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, P)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3

#endif
