#pragma once
// The pixel loops of the ordinal point and two-image operations: one pass over the pixel
// buffer, split by the multi-core rule, with the inner loop left to the vector units. The
// per-pixel rule is a plain function of the pixel (and of the source pixel), so any split
// gives the same result.

#include <cstdint>
#include <type_traits>

#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3::ordinal_detail {

// v = f(v) for every pixel of image.
template <class T, class F>
void MapPixels(OpCode op, OrdImage<T>& image, F f) {
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        T* p = pixels + begin;
        const std::int64_t count = end - begin;
#pragma omp simd
        for (std::int64_t i = 0; i < count; ++i) p[i] = f(p[i]);
    });
}

// d = f(d, s) for every pixel pair of equal index; the work size is src's pixel count.
template <class T, class F>
void CombinePixels(OpCode op, OrdImage<T>& dest, const OrdImage<T>& src, F f) {
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    T* to = dest.GetFirstPixelPtr();
    const T* from = src.GetFirstPixelPtr();
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        T* d = to + begin;
        const T* s = from + begin;
        const std::int64_t count = end - begin;
#pragma omp simd
        for (std::int64_t i = 0; i < count; ++i) d[i] = f(d[i], s[i]);
    });
}

// The unsigned type of the integer pixel type T: arithmetic that wraps in T's width.
template <class T>
using Unsigned = std::make_unsigned_t<T>;

// a + b and a - b wrapped to T's width (defined for every value, unlike signed overflow).
template <class T>
constexpr T WrapAdd(T a, T b) {
    return static_cast<T>(static_cast<Unsigned<T>>(static_cast<Unsigned<T>>(a) + static_cast<Unsigned<T>>(b)));
}
template <class T>
constexpr T WrapSub(T a, T b) {
    return static_cast<T>(static_cast<Unsigned<T>>(static_cast<Unsigned<T>>(a) - static_cast<Unsigned<T>>(b)));
}

}  // namespace QZ_Korvcore_V3::ordinal_detail

namespace QZ_Korvcore_V3::ordinal_detail {

// MapPixels for a per-pixel rule that depends on the value alone. An 8-bit image has only 256
// values: their results are computed once and looked up, which gives the same pixels at a
// fraction of the cost of an expensive rule (a power, a division in double).
template <class T, class F>
void MapValues(OpCode op, OrdImage<T>& image, F f) {
    if constexpr (sizeof(T) == 1) {
        using U = Unsigned<T>;
        T table[256];
        for (int u = 0; u < 256; ++u) table[u] = f(static_cast<T>(static_cast<U>(u)));
        const auto n = static_cast<std::int32_t>(image.NrPixels());
        T* pixels = image.GetFirstPixelPtr();
        ParallelRanges(UseParallel(op, n), n, [pixels, &table](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) pixels[i] = table[static_cast<U>(pixels[i])];
        });
    } else {
        MapPixels(op, image, f);
    }
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
