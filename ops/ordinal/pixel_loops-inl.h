// Included once per target (no include guard of its own) by the sources of the operations
// that map their pixels with a rule of their own: the pixel loops, compiled for each target
// with the rule inlined, and (in the sources' HWY_ONCE part) MapPixels and its kin, which run
// the loops of the target chosen at run time. ops/ordinal/pixel_loops.h has the rest.
#if defined(KORV_OPS_ORDINAL_PIXEL_LOOPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_ORDINAL_PIXEL_LOOPS_INL_H_
#undef KORV_OPS_ORDINAL_PIXEL_LOOPS_INL_H_
#else
#define KORV_OPS_ORDINAL_PIXEL_LOOPS_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "ops/ordinal/pixel_loops.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE {

// The loops over one piece, kept out of line: inlined into the operation's own frame, GCC
// turns some selects back into branches and the serial path loses its vector lanes.
template <bool kMemoryBound, class T, class F>
[[gnu::noinline, KORV_LINE_ALIGNED_LOOPS]] void MapSpan(T* p, std::int64_t count, F f) {
    if constexpr (kMemoryBound) {
#pragma omp simd simdlen(32 / sizeof(T))
        for (std::int64_t i = 0; i < count; ++i) p[i] = f(p[i]);
    } else {
#pragma omp simd
        for (std::int64_t i = 0; i < count; ++i) p[i] = f(p[i]);
    }
}

template <bool kMemoryBound, class T, class F>
[[gnu::noinline, KORV_LINE_ALIGNED_LOOPS]] void CombineSpan(T* d, const T* s, std::int64_t count, F f) {
    if constexpr (kMemoryBound) {
#pragma omp simd simdlen(32 / sizeof(T))
        for (std::int64_t i = 0; i < count; ++i) d[i] = f(d[i], s[i]);
    } else {
#pragma omp simd
        for (std::int64_t i = 0; i < count; ++i) d[i] = f(d[i], s[i]);
    }
}

// CombinePixels for a rule that GCC leaves out of vector lanes in the plain loop (a select
// between two real results, which it turns back into a branch without masked arithmetic): f is
// called on register-wide vectors of pixels (its selects those of vector extensions), then on
// the pixels left over one by one.
template <class T, class F>
[[gnu::noinline, KORV_LINE_ALIGNED_LOOPS]] void CombineVectorSpan(T* d, const T* s, std::int64_t count, F f) {
    typedef typename simd::HWY_NAMESPACE::NativeVector<T>::type Lanes;
    constexpr auto kLanes = static_cast<std::int64_t>(simd::HWY_NAMESPACE::NativeVector<T>::kLanes);
    std::int64_t i = 0;
    for (; count - i >= kLanes; i += kLanes) {
        Lanes a, b;
        std::memcpy(&a, d + i, sizeof a);
        std::memcpy(&b, s + i, sizeof b);
        const Lanes r = f(a, b);
        std::memcpy(d + i, &r, sizeof r);
    }
    for (; i < count; ++i) d[i] = f(d[i], s[i]);
}

}  // namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif

#if HWY_ONCE && !defined(KORV_OPS_ORDINAL_PIXEL_LOOPS_ONCE_)
#define KORV_OPS_ORDINAL_PIXEL_LOOPS_ONCE_

#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::ordinal_detail {

// v = f(v) for every pixel of image.
template <class T, class F>
void MapPixels(OpCode op, OrdImage<T>& image, F f) {
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    const bool memoryBound = image.GetBufSize() >= kMemoryBoundBytes;
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        if (memoryBound) KORV_DISPATCH(MapSpan<true, T, F>)(pixels + begin, end - begin, f);
        else KORV_DISPATCH(MapSpan<false, T, F>)(pixels + begin, end - begin, f);
    }, LoopCost::Steady);
}

// d = f(d, s) for every pixel pair of equal index; the work size is src's pixel count.
template <class T, class F>
void CombinePixels(OpCode op, OrdImage<T>& dest, const OrdImage<T>& src, F f) {
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    T* to = dest.GetFirstPixelPtr();
    const T* from = src.GetFirstPixelPtr();
    const bool memoryBound = src.GetBufSize() >= kMemoryBoundBytes;
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        if (memoryBound) KORV_DISPATCH(CombineSpan<true, T, F>)(to + begin, from + begin, end - begin, f);
        else KORV_DISPATCH(CombineSpan<false, T, F>)(to + begin, from + begin, end - begin, f);
    }, LoopCost::Steady);
}

template <class T, class F>
void CombineVectors(OpCode op, OrdImage<T>& dest, const OrdImage<T>& src, F f) {
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    T* to = dest.GetFirstPixelPtr();
    const T* from = src.GetFirstPixelPtr();
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(CombineVectorSpan<T, F>)(to + begin, from + begin, end - begin, f);
    }, LoopCost::Steady);
}

// MapPixels for a per-pixel rule that depends on the value alone. An 8-bit image has only 256
// values: their results are computed once and looked up, which gives the same pixels at a
// fraction of the cost of an expensive rule (a power, a division in double). A large 16-bit
// image does the same with its 65536 values.
template <class T, class F>
void MapValues(OpCode op, OrdImage<T>& image, F f) {
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    if constexpr (sizeof(T) == 1) {
        using U = Unsigned<T>;
        unsigned char table[256];
        for (int u = 0; u < 256; ++u) table[u] = static_cast<unsigned char>(f(static_cast<T>(static_cast<U>(u))));
        auto* pixels = reinterpret_cast<unsigned char*>(image.GetFirstPixelPtr());
        ParallelRanges(UseParallel(op, n), n, [pixels, &table](std::int64_t begin, std::int64_t end) {
            LookUpBytes(table, pixels + begin, end - begin);
        }, LoopCost::Steady);
    } else if constexpr (sizeof(T) == 2 && std::is_integral_v<T>) {
        constexpr std::int32_t kValues = 65536;
        if (n < 4 * kValues) return MapPixels(op, image, f);
        using U = Unsigned<T>;
        std::vector<T> table(kValues);
        for (std::int32_t u = 0; u < kValues; ++u) table[u] = f(static_cast<T>(static_cast<U>(u)));
        T* pixels = image.GetFirstPixelPtr();
        const T* values = table.data();
        ParallelRanges(UseParallel(op, n), n, [pixels, values](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) pixels[i] = values[static_cast<U>(pixels[i])];
        }, LoopCost::Steady);
    } else {
        MapPixels(op, image, f);
    }
}

// MapValues for an 8- or 16-bit image whose pixels all lie in [min, max] (its extremes): only
// the values of that range are computed, and those of a large range are shared among the team.
// An image with no more pixels than the range has values goes pixel by pixel.
template <class T, class F>
void MapValueRange(OpCode op, OrdImage<T>& image, T min, T max, F f) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 2);
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    const std::int64_t first = min, count = static_cast<std::int64_t>(max) - first + 1;
    if (count >= n) return MapPixels(op, image, f);
    if constexpr (sizeof(T) == 1) {
        using U = Unsigned<T>;
        unsigned char table[256];
        for (int u = 0; u < 256; ++u) table[u] = static_cast<unsigned char>(u);
        for (std::int64_t v = first; v < first + count; ++v)
            table[static_cast<U>(v)] = static_cast<unsigned char>(f(static_cast<T>(v)));
        auto* pixels = reinterpret_cast<unsigned char*>(image.GetFirstPixelPtr());
        const auto start = static_cast<unsigned char>(min);
        ParallelRanges(UseParallel(op, n), n, [pixels, &table, start, count](std::int64_t begin, std::int64_t end) {
            LookUpByteRange(table, start, count, pixels + begin, end - begin);
        }, LoopCost::Steady);
    } else {
        std::vector<T> table(static_cast<std::size_t>(count));
        T* values = table.data();
        ParallelRanges(UseParallel(op, count), count, [values, first, &f](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) values[i] = f(static_cast<T>(first + i));
        }, LoopCost::Steady);
        auto* pixels = reinterpret_cast<std::uint16_t*>(image.GetFirstPixelPtr());
        const auto* words = reinterpret_cast<const std::uint16_t*>(values);
        const auto start = static_cast<std::uint16_t>(min);
        ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
            LookUpWords(words, count, start, pixels + begin, end - begin);
        }, LoopCost::Steady);
    }
}

}  // namespace QZ_Korvcore_V3::ordinal_detail

#endif
