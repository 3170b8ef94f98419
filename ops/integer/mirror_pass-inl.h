// v -> min + max - v over an integer image in place, reading its pixels once where it can
// (internal to the LUT contrast operations). The extremes are known only at the end, but
// min + max - v wraps in T's width like every sum here: a block written as s - v for a guessed
// sum s is put right by adding S - s once the image's sum S is known, which gives the same
// pixels. Each block guesses the sum of the extremes found so far, first those of the type
// (the sum of an image over the whole range); a block that widens them is put right while it
// is still in the first cache, so only blocks before the last widening are read again.
// Included once per target (no include guard of its own): the passes compiled for each target,
// MirrorValueRange (in the HWY_ONCE part of the source) running those of the target chosen.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <hwy/highway.h>

#include "core/image_classes.h"
#include "ops/ordinal/pixel_loops-inl.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "parallel/reduction.h"
#include "simd/cache_line.h"
#include "simd/lanes-inl.h"

#ifndef KORV_OPS_INTEGER_MIRROR_PASS_SHARED_
#define KORV_OPS_INTEGER_MIRROR_PASS_SHARED_
namespace QZ_Korvcore_V3::integer_detail {
// Pixels [begin, end) written as sum - v.
template <class T>
struct GuessedSpan {
    std::int64_t begin, end;
    T sum;
};

}  // namespace QZ_Korvcore_V3::integer_detail
#endif

#if defined(KORV_OPS_INTEGER_MIRROR_PASS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_INTEGER_MIRROR_PASS_INL_H_
#undef KORV_OPS_INTEGER_MIRROR_PASS_INL_H_
#else
#define KORV_OPS_INTEGER_MIRROR_PASS_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::integer_detail::HWY_NAMESPACE {

// p[i] = sum - p[i] for i in [begin, end), returning the smallest and largest value read. Two
// pairs of accumulators, as in the extremes scan, over four vectors a step, faster than two; the
// lanes subtract in T's unsigned form.
template <int kLaneBytes, class T>
std::pair<T, T> MirrorSpan(T* p, std::int64_t begin, std::int64_t end, T sum) {
    using U = ordinal_detail::Unsigned<T>;
    // Never wider than the registers: GCC lowers the selects of a wider vector element by element.
    constexpr std::size_t kBytes = std::min<std::size_t>(kLaneBytes, simd::HWY_NAMESPACE::kVectorBytes);
    typedef typename simd::HWY_NAMESPACE::NativeVector<T, kBytes>::type Lanes;
    typedef typename simd::HWY_NAMESPACE::NativeVector<U, kBytes>::type ULanes;
    constexpr std::int64_t kLanes = kBytes / sizeof(T);
    T lo = std::numeric_limits<T>::max(), hi = std::numeric_limits<T>::lowest();
    const auto one = [&](std::int64_t i) {
        const T v = p[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
        p[i] = ordinal_detail::WrapSub(sum, v);
    };
    std::int64_t i = begin;
    if (end - i >= 3 * kLanes) {
        for (const std::int64_t line = FirstOnLine(p, begin, end); i < line; ++i) one(i);
        Lanes lo0, hi0;
        ULanes sums;
        for (std::int64_t k = 0; k < kLanes; ++k) lo0[k] = lo, hi0[k] = hi, sums[k] = static_cast<U>(sum);
        Lanes lo1 = lo0, hi1 = hi0;
        for (; end - i >= 4 * kLanes; i += 4 * kLanes) {
            Lanes v0, v1, v2, v3;
            std::memcpy(&v0, p + i, sizeof v0);
            std::memcpy(&v1, p + i + kLanes, sizeof v1);
            std::memcpy(&v2, p + i + 2 * kLanes, sizeof v2);
            std::memcpy(&v3, p + i + 3 * kLanes, sizeof v3);
            // Each vector held in a register: with 256-bit lanes GCC reads it again from memory
            // for its minimum, its maximum and its difference, three loads in place of one.
            if constexpr (HWY_TARGET == HWY_AVX2) __asm__("" : "+x"(v0), "+x"(v1), "+x"(v2), "+x"(v3));
            lo0 = v0 < lo0 ? v0 : lo0;
            lo1 = v1 < lo1 ? v1 : lo1;
            hi0 = v0 > hi0 ? v0 : hi0;
            hi1 = v1 > hi1 ? v1 : hi1;
            lo0 = v2 < lo0 ? v2 : lo0;
            lo1 = v3 < lo1 ? v3 : lo1;
            hi0 = v2 > hi0 ? v2 : hi0;
            hi1 = v3 > hi1 ? v3 : hi1;
            const ULanes w0 = sums - reinterpret_cast<ULanes>(v0), w1 = sums - reinterpret_cast<ULanes>(v1);
            const ULanes w2 = sums - reinterpret_cast<ULanes>(v2), w3 = sums - reinterpret_cast<ULanes>(v3);
            std::memcpy(p + i, &w0, sizeof w0);
            std::memcpy(p + i + kLanes, &w1, sizeof w1);
            std::memcpy(p + i + 2 * kLanes, &w2, sizeof w2);
            std::memcpy(p + i + 3 * kLanes, &w3, sizeof w3);
        }
        for (; end - i >= kLanes; i += kLanes) {
            Lanes v0;
            std::memcpy(&v0, p + i, sizeof v0);
            lo0 = v0 < lo0 ? v0 : lo0;
            hi0 = v0 > hi0 ? v0 : hi0;
            const ULanes w0 = sums - reinterpret_cast<ULanes>(v0);
            std::memcpy(p + i, &w0, sizeof w0);
        }
        lo0 = lo1 < lo0 ? lo1 : lo0;
        hi0 = hi1 > hi0 ? hi1 : hi0;
        for (std::int64_t k = 0; k < kLanes; ++k) {
            lo = lo0[k] < lo ? lo0[k] : lo;
            hi = hi0[k] > hi ? hi0[k] : hi;
        }
    }
    for (; i < end; ++i) one(i);
    return {lo, hi};
}

// p[i] += delta (wrapping) for i in [begin, end).
template <bool kMemoryBound, class T>
void ShiftSpan(T* p, std::int64_t begin, std::int64_t end, T delta) {
    ordinal_detail::HWY_NAMESPACE::MapSpan<kMemoryBound>(p + begin, end - begin,
                                                         [delta](T v) { return ordinal_detail::WrapAdd(v, delta); });
}

// Blocks of this many bytes: the one that widened the extremes is put right in the first cache.
inline constexpr std::int64_t kMirrorBlockBytes = 16 << 10;

// Mirrors p[begin, end) block by block with the running extremes lo and hi (the type's largest
// and lowest at the start), adding the spans written to `spans`, each with its sum.
template <bool kMemoryBound, class T>
void MirrorPiece(T* p, std::int64_t begin, std::int64_t end, T& lo, T& hi, std::vector<GuessedSpan<T>>& spans) {
    constexpr std::int64_t kBlock = kMirrorBlockBytes / static_cast<std::int64_t>(sizeof(T));
    for (std::int64_t b = begin; b < end;) {
        const std::int64_t e = std::min(end, b + kBlock);
        T sum = ordinal_detail::WrapAdd(lo, hi);
        const auto [blo, bhi] = MirrorSpan<kMemoryBound ? 32 : 64>(p, b, e, sum);
        lo = blo < lo ? blo : lo;
        hi = bhi > hi ? bhi : hi;
        const T now = ordinal_detail::WrapAdd(lo, hi);
        if (now != sum) {
            ShiftSpan<kMemoryBound>(p, b, e, ordinal_detail::WrapSub(now, sum));
            sum = now;
        }
        if (!spans.empty() && spans.back().end == b && spans.back().sum == sum) spans.back().end = e;
        else spans.push_back({b, e, sum});
        b = e;
    }
}

}  // namespace QZ_Korvcore_V3::integer_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif

#if HWY_ONCE && !defined(KORV_OPS_INTEGER_MIRROR_PASS_ONCE_)
#define KORV_OPS_INTEGER_MIRROR_PASS_ONCE_

#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::integer_detail {

// Every pixel v of image (of extremes min and max) becomes min + max - v; op rules the pieces.
template <class T>
void MirrorValueRange(OpCode op, IntImage<T>& image) {
    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    const bool memoryBound = image.GetBufSize() >= ordinal_detail::kMemoryBoundBytes;
    // Each piece's extremes and the spans it wrote, merged after: a lock around the merge made the
    // pieces that finished together wait for one another in the system.
    struct Mirrored {
        T lo, hi;
        std::vector<GuessedSpan<T>> spans;
    };
    const Mirrored none{std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(), {}};
    const Mirrored found = ParallelCombine(
        UseParallel(op, n), n, 1, none,
        [pixels, memoryBound, none](std::int64_t begin, std::int64_t end) {
            Mirrored piece = none;
            if (memoryBound) KORV_DISPATCH(MirrorPiece<true, T>)(pixels, begin, end, piece.lo, piece.hi, piece.spans);
            else KORV_DISPATCH(MirrorPiece<false, T>)(pixels, begin, end, piece.lo, piece.hi, piece.spans);
            return piece;
        },
        [](Mirrored a, const Mirrored& b) {
            a.lo = b.lo < a.lo ? b.lo : a.lo;
            a.hi = b.hi > a.hi ? b.hi : a.hi;
            a.spans.insert(a.spans.end(), b.spans.begin(), b.spans.end());
            return a;
        });
    const T lo = found.lo, hi = found.hi;
    const std::vector<GuessedSpan<T>>& spans = found.spans;

    // The spans whose guess fell short, laid end to end.
    const T sum = ordinal_detail::WrapAdd(lo, hi);
    std::vector<GuessedSpan<T>> wrong;
    std::vector<std::int64_t> starts{0};
    for (const GuessedSpan<T>& s : spans)
        if (s.sum != sum) {
            wrong.push_back(s);
            starts.push_back(starts.back() + (s.end - s.begin));
        }
    const std::int64_t total = starts.back();
    ParallelRanges(UseParallel(op, total), total, [&](std::int64_t begin, std::int64_t end) {
        auto k = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin() - 1);
        for (; k < wrong.size() && starts[k] < end; ++k) {
            const GuessedSpan<T>& s = wrong[k];
            const std::int64_t from = s.begin + std::max<std::int64_t>(0, begin - starts[k]);
            const std::int64_t to = s.begin + std::min<std::int64_t>(s.end - s.begin, end - starts[k]);
            const T delta = ordinal_detail::WrapSub(sum, s.sum);
            if (memoryBound) KORV_DISPATCH(ShiftSpan<true, T>)(pixels, from, to, delta);
            else KORV_DISPATCH(ShiftSpan<false, T>)(pixels, from, to, delta);
        }
    }, LoopCost::Steady);
}

}  // namespace QZ_Korvcore_V3::integer_detail

#endif
