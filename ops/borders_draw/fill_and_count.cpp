#include "ops/borders_draw/fill_and_count.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/borders_draw/fill_and_count.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "ops/borders_draw/pixel_fill-inl.h"
#include "ops/borders_draw/register_fill-inl.h"
#include "simd/cache_line.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// Pixels [begin, end) of a whole-image fill; `pastCaches`: the image is too large for the
// caches, `inCache`: small enough to stay in a core's second-level cache.
template <class T>
void FillRange(T* pixels, std::int64_t begin, std::int64_t end, const T value, bool pastCaches, bool inCache) {
    if constexpr (fill_detail::HWY_NAMESPACE::kRegisterFill) {
        static_cast<void>(inCache);
        fill_detail::HWY_NAMESPACE::FillFromRegisters(pixels + begin, end - begin, value, pastCaches);
    } else {
        if (inCache) return fill_detail::HWY_NAMESPACE::FillInCache(pixels + begin, end - begin, value);
        fill_detail::HWY_NAMESPACE::FillPixels(pixels + begin, end - begin, value, pastCaches);
    }
}

// The pixels of [begin, end) equal to value (by the pixel type's ==), with counters in vectors
// as wide as the registers: one counter as wide as the pixel per lane of two vectors, a compare
// and a subtract per vector, two independent chains. Runs short enough that no counter can
// wrap, then the lanes are added into the total; the pixels before the first cache line one by
// one. On AVX2 the loop below, with the lanes of two 64-byte vectors, keeps them in memory, a
// store and a reload per vector.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]] std::int64_t CountEqualInVectors(const T* px, const T v, std::int64_t begin, std::int64_t end) {
    using Pixels = typename simd::HWY_NAMESPACE::NativeVector<T>::type;
    using Counter = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                    std::conditional_t<sizeof(T) == 2, std::uint16_t,
                    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    using Counts = typename simd::HWY_NAMESPACE::NativeVector<Counter>::type;
    constexpr auto kLanes = static_cast<std::int64_t>(simd::HWY_NAMESPACE::NativeVector<T>::kLanes);
    constexpr std::int64_t kStep = 2 * kLanes;
    constexpr std::int64_t kRun = kStep * (sizeof(T) == 1 ? 255 : 65535);
    const Pixels value = Pixels{} + v;
    std::int64_t total = 0;
    std::int64_t i = begin;
    for (const std::int64_t line = FirstOnLine(px, begin, end); i < line; ++i) total += px[i] == v ? 1 : 0;
    while (end - i >= kStep) {
        Counts first = {}, second = {};
        const std::int64_t runEnd = i + std::min(kRun, (end - i) / kStep * kStep);
        for (; i < runEnd; i += kStep) {
            Pixels a, b;
            std::memcpy(&a, px + i, sizeof a);
            std::memcpy(&b, px + i + kLanes, sizeof b);
            first -= (Counts)(a == value);  // a true lane is all ones: -1
            second -= (Counts)(b == value);
        }
        for (std::int64_t k = 0; k < kLanes; ++k)
            total += static_cast<std::int64_t>(first[k]) + static_cast<std::int64_t>(second[k]);
    }
    for (; i < end; ++i) total += px[i] == v ? 1 : 0;
    return total;
}

// Targets with 64-byte vectors keep the loop below.
inline constexpr bool kCountInRegisters = HWY_TARGET != HWY_AVX3 && HWY_TARGET != HWY_AVX3_DL;

// The pixels of [begin, end) equal to value (by the pixel type's ==). The count is added, not
// branched on, so plain number types count in vector lanes.
template <class T>
std::int64_t CountEqual(const T* pixels, const T value, std::int64_t begin, std::int64_t end) {
    if constexpr (std::is_arithmetic_v<T> && kCountInRegisters) {
        return CountEqualInVectors(pixels, value, begin, end);
    } else if constexpr (std::is_arithmetic_v<T>) {
        // One counter as wide as the pixel (bytes count into bytes; 32 bits at most) per lane of
        // two 64-byte vectors: a compare and a subtract per vector, two independent chains.
        // Runs short enough that no counter can wrap, then the lanes are added into the total;
        // the pixels before the first cache line one by one.
        using Counter = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                           std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;
        constexpr std::int64_t kLanes = 128 / static_cast<std::int64_t>(sizeof(T));
        constexpr std::int64_t kRun = kLanes * (sizeof(T) == 1 ? 255 : 65535);
        const T* px = pixels;
        const T v = value;
        std::int64_t total = 0;
        std::int64_t i = begin;
        for (const std::int64_t line = FirstOnLine(px, begin, end); i < line; ++i) total += px[i] == v ? 1 : 0;
        while (end - i >= kLanes) {
            Counter lanes[kLanes] = {};
            const std::int64_t runEnd = i + std::min(kRun, (end - i) / kLanes * kLanes);
            for (; i < runEnd; i += kLanes)
                for (std::int64_t k = 0; k < kLanes; ++k)
                    lanes[k] = static_cast<Counter>(lanes[k] + (px[i + k] == v ? Counter{1} : Counter{0}));
            for (std::int64_t k = 0; k < kLanes; ++k) total += lanes[k];
        }
        for (; i < end; ++i) total += px[i] == v ? 1 : 0;
        return total;
    } else {
        std::int64_t count = 0;
        for (std::int64_t i = begin; i < end; ++i) count += pixels[i] == value ? 1 : 0;
        return count;
    }
}
}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "base/error.h"
#include "core/pixel_bits.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/dispatch.h"
#include "simd/streaming_store.h"  // kStreamingBytes

namespace QZ_Korvcore_V3 {
template <class T>
void SetAllPixels(NumImage<T>& image, const T& pixel) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetAllPixels", "image is not initialised");
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    const T value = pixel;
    const std::int64_t bytes = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(T));
    const bool pastCaches = bytes >= kStreamingBytes, inCache = bytes < fill_detail::kInCacheFillBytes;
    // A fill only moves bits: one kernel per pixel size.
    using P = pixel_bits::BitsOf<T>;
    ParallelRanges(
        UseParallel(OpCode::SetAllPixels, n), n,
        [=, fill = KORV_DISPATCH(FillRange<P>), bits = pixel_bits::AsBits(pixels),
         bitsValue = *pixel_bits::AsBits(&value)](std::int64_t begin, std::int64_t end) {
            fill(bits, begin, end, bitsValue, pastCaches, inCache);
        },
        LoopCost::Steady);
}

void SetToZeros(Image& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetToZeros", "image is not initialised");
    std::memset(image.GetBuf(), 0, static_cast<std::size_t>(image.GetBufSize()));
}


template <class T>
int CountPixel(const NumImage<T>& image, const T& pixel) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("CountPixel", "image is not initialised");
        return 0;
    }
    const T* pixels = image.GetFirstPixelPtr();
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    const T value = pixel;
    std::atomic<std::int64_t> count{0};  // a sum of integers: the same in any order
    // Every pixel costs one compare, whatever its value: the loop is steady.
    const auto countEqual = KORV_DISPATCH(CountEqual<T>);
    ParallelRanges(UseParallel(OpCode::CountPixel, n), n, [pixels, value, countEqual, &count](std::int64_t begin, std::int64_t end) {
        count.fetch_add(countEqual(pixels, value, begin, end), std::memory_order_relaxed);
    }, LoopCost::Steady);
    return static_cast<int>(count.load(std::memory_order_relaxed));
}

#define KORV_INSTANTIATE(T)                                  \
    template void SetAllPixels(NumImage<T>&, const T&);      \
    template int CountPixel(const NumImage<T>&, const T&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
