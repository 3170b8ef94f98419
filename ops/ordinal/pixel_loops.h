#pragma once
// The pixel loops of the ordinal point and two-image operations: one pass over the pixel
// buffer, split by the multi-core rule, with the inner loop left to the vector units. The
// per-pixel rule is a plain function of the pixel (and of the source pixel), so any split
// gives the same result. Each operation's rule costs alike at every call: the loops are steady.

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "ops/ordinal/span_extremes.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "parallel/reduction.h"
#include "simd/native_vector.h"

namespace QZ_Korvcore_V3::ordinal_detail {

// Images from this many bytes on do not stay in the cache between operations: their loops are
// bound by memory, and there 256-bit lanes are faster than 512-bit ones; smaller images keep
// the compiler's widest lanes, the faster in the cache.
inline constexpr std::int64_t kMemoryBoundBytes = std::int64_t{4} << 20;

// The attribute of a function whose loops start on a 64-byte line of code: on some processors a
// loop body of a few instructions that spans two such lines is far slower than within one, and
// where a loop falls moves with every change of the code before it. Builds with AVX-512 keep
// the placement they had.
#if defined(__AVX512F__)
#define KORV_LINE_ALIGNED_LOOPS
#else
#define KORV_LINE_ALIGNED_LOOPS gnu::optimize("align-loops=64")
#endif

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

// v = f(v) for every pixel of image.
template <class T, class F>
void MapPixels(OpCode op, OrdImage<T>& image, F f) {
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    const bool memoryBound = image.GetBufSize() >= kMemoryBoundBytes;
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        if (memoryBound) MapSpan<true>(pixels + begin, end - begin, f);
        else MapSpan<false>(pixels + begin, end - begin, f);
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
        if (memoryBound) CombineSpan<true>(to + begin, from + begin, end - begin, f);
        else CombineSpan<false>(to + begin, from + begin, end - begin, f);
    }, LoopCost::Steady);
}

// CombinePixels for a rule that GCC leaves out of vector lanes in the plain loop (a select
// between two real results, which it turns back into a branch without masked arithmetic): f is
// called on register-wide vectors of pixels (its selects those of vector extensions), then on
// the pixels left over one by one.
template <class T, class F>
[[gnu::noinline, KORV_LINE_ALIGNED_LOOPS]] void CombineVectorSpan(T* d, const T* s, std::int64_t count, F f) {
    typedef typename NativeVector<T>::type Lanes;
    constexpr auto kLanes = static_cast<std::int64_t>(NativeVector<T>::kLanes);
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

template <class T, class F>
void CombineVectors(OpCode op, OrdImage<T>& dest, const OrdImage<T>& src, F f) {
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    T* to = dest.GetFirstPixelPtr();
    const T* from = src.GetFirstPixelPtr();
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        CombineVectorSpan(to + begin, from + begin, end - begin, f);
    }, LoopCost::Steady);
}

// One verdict, all on the calling thread or all shared, for the passes of an operation over the
// pixels of an image that stays in the caches (its extremes, then its map); `Site` names the
// operation. A larger image is read from memory in every pass anyway: each pass decides alone.
template <class Site, class T>
JointLoops<Site> JointPixelPasses(OpCode op, const OrdImage<T>& image) {
    const bool inCaches = image.GetBufSize() < kMemoryBoundBytes;
    return JointLoops<Site>(inCaches && UseParallel(op, image.NrPixels()), image.NrPixels());
}

// SpanExtremes of one piece of MapExtremes. Its loops are compiled here, on lines of their own,
// rather than in whichever copy of the shared template the linker keeps.
template <class T>
[[gnu::noinline, gnu::flatten, KORV_LINE_ALIGNED_LOOPS]]
std::pair<T, T> PieceExtremes(const T* pixels, std::int64_t begin, std::int64_t end, bool memoryBound) {
    using detail::LowerOf;
    return memoryBound ? detail::SpanExtremes<LowerOf::AllPixels, 32>(pixels, begin, end)
                       : detail::SpanExtremes<LowerOf::AllPixels, 64>(pixels, begin, end);
}

// The smallest and the largest pixel value as MinMaxPixel finds them (NaN pixels change
// nothing; a zero extreme of a real image has the sign of the first zero pixel), scanned in the
// pieces MapPixels cuts for the same operation: on all cores each thread then maps the rows it
// has just read, still in its own cache. The extremes do not depend on the order of the pieces.
template <class T>
std::pair<T, T> MapExtremes(OpCode op, const OrdImage<T>& image) {
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    const T* pixels = image.GetFirstPixelPtr();
    const bool memoryBound = image.GetBufSize() >= kMemoryBoundBytes;
    // A piece's extremes and its first zero pixel (index and value; index n for none): a piece that
    // holds a zero pixel has a zero extreme itself whenever the image has one, so only such pieces
    // look for their first, while their pixels are still in the cache. Each piece writes its own
    // partial, merged after: a lock around the merge made the pieces that finished together wait
    // for one another in the system.
    struct Partial {
        T lowest, highest;
        std::int64_t zeroAt;
        T zero;
    };
    const Partial none{std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(), n, T{0}};
    const Partial found = ParallelCombine(
        UseParallel(op, n), n, 1, none,
        [pixels, memoryBound, n](std::int64_t begin, std::int64_t end) {
            const auto [lo, hi] = PieceExtremes(pixels, begin, end, memoryBound);
            Partial piece{lo, hi, n, T{0}};
            if constexpr (std::is_floating_point_v<T>) {
                if (lo == 0 || hi == 0) {
                    std::int64_t at = begin;
                    while (at < end && pixels[at] != 0) ++at;
                    if (at < end) {
                        piece.zeroAt = at;
                        piece.zero = pixels[at];
                    }
                }
            }
            return piece;
        },
        [](const Partial& a, const Partial& b) {
            const bool aFirst = a.zeroAt <= b.zeroAt;
            return Partial{b.lowest < a.lowest ? b.lowest : a.lowest, b.highest > a.highest ? b.highest : a.highest,
                           aFirst ? a.zeroAt : b.zeroAt, aFirst ? a.zero : b.zero};
        });
    T lowest = found.lowest, highest = found.highest;
    if constexpr (std::is_floating_point_v<T>) {
        if (lowest == 0) lowest = found.zero;
        if (highest == 0) highest = found.zero;
    }
    return {lowest, highest};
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
// a * b wrapped to T's width (in at least 32 bits, so a 16-bit product cannot overflow int).
template <class T>
constexpr T WrapMul(T a, T b) {
    using W = std::conditional_t<(sizeof(T) < 4), std::uint32_t, Unsigned<T>>;
    return static_cast<T>(static_cast<Unsigned<T>>(static_cast<W>(static_cast<Unsigned<T>>(a)) *
                                                   static_cast<W>(static_cast<Unsigned<T>>(b))));
}

}  // namespace QZ_Korvcore_V3::ordinal_detail

namespace QZ_Korvcore_V3::ordinal_detail {

// Replaces every byte of p[0, n) by table[byte]; vector lanes where the processor has a byte
// permute, else one look-up per byte.
void LookUpBytes(const unsigned char table[256], unsigned char* p, std::int64_t n);

// LookUpBytes for bytes that all lie in [first, first + count) (wrapping in 8 bits): a range of
// at most 128 values takes one permute per vector.
void LookUpByteRange(const unsigned char table[256], unsigned char first, std::int64_t count, unsigned char* p,
                     std::int64_t n);

// Tables of at most this many 16-bit entries are looked up in vector lanes where the processor
// has a 16-bit permute (or byte shuffles).
inline constexpr std::int64_t kPermutedWords = 256;

// Replaces every value v of p[0, n) by table[v - first] (16-bit wrap-around index); every v
// lies in [first, first + count).
void LookUpWords(const std::uint16_t* table, std::int64_t count, std::uint16_t first, std::uint16_t* p,
                 std::int64_t n);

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
