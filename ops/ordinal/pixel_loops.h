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

namespace QZ_Korvcore_V3::ordinal_detail {

// Images from this many bytes on do not stay in the cache between operations: their loops are
// bound by memory, and there 256-bit lanes are faster than 512-bit ones; smaller images keep
// the compiler's widest lanes, the faster in the cache.
inline constexpr std::int64_t kMemoryBoundBytes = std::int64_t{4} << 20;

// One verdict, all on the calling thread or all shared, for the passes of an operation over the
// pixels of an image that stays in the caches (its extremes, then its map); `Site` names the
// operation. A larger image is read from memory in every pass anyway: each pass decides alone.
template <class Site, class T>
JointLoops<Site> JointPixelPasses(OpCode op, const OrdImage<T>& image) {
    const bool inCaches = image.GetBufSize() < kMemoryBoundBytes;
    return JointLoops<Site>(inCaches && UseParallel(op, image.NrPixels()), image.NrPixels());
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
            using detail::LowerOf;
            const auto [lo, hi] = memoryBound ? detail::SpanExtremes<LowerOf::AllPixels, 32>(pixels, begin, end)
                                              : detail::SpanExtremes<LowerOf::AllPixels, 64>(pixels, begin, end);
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

}  // namespace QZ_Korvcore_V3::ordinal_detail
