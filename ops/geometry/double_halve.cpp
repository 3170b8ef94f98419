#include "ops/geometry/double_halve.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/double_halve.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_operator_rules.h"
#include "core/pixel_bits.h"
#include "core/image_size.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
namespace rules = operator_rules;

// The sums and means of the averaging doubling, one rule per pixel family. Acc holds a sum of
// up to four pixels; Mean divides it by 2 or 4.
template <class T>
struct MeanRule;

// The narrow integers sum in int without overflow; the mean truncates toward zero.
template <class T>
    requires(std::is_integral_v<T> && sizeof(T) < sizeof(int))
struct MeanRule<T> {
    using Acc = int;
    static Acc Start(T p) { return p; }
    static Acc Add(Acc a, T p) { return a + p; }
    template <int N>
    static T Mean(Acc a) { return static_cast<T>(a / N); }
};

// int sums in 32 bits and wraps instead of overflowing.
template <>
struct MeanRule<int> {
    using Acc = int;
    static Acc Start(int p) { return p; }
    static Acc Add(Acc a, int p) {
        return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(p));
    }
    template <int N>
    static int Mean(Acc a) { return a / N; }
};

// Reals sum in their own precision and halve or quarter by multiplication.
template <rules::RealPixel T>
struct MeanRule<T> {
    using Acc = T;
    static Acc Start(T p) { return p; }
    static Acc Add(Acc a, T p) { return a + p; }
    template <int N>
    static T Mean(Acc a) { return a * (N == 2 ? T(0.5) : T(0.25)); }
};

// Complex sums add the parts apart; the mean is the complex division by (n, 0) written out, so
// an infinite part makes the other part NaN as that division does.
template <rules::ComplexPixel T>
struct MeanRule<T> {
    using R = typename T::value_type;
    using Acc = T;
    static Acc Start(const T& p) { return p; }
    static Acc Add(const Acc& a, const T& p) { return T(a.real() + p.real(), a.imag() + p.imag()); }
    template <int N>
    static T Mean(const Acc& a) {
        const R d = static_cast<R>(N);
        const R zero = 0;
        return T((a.real() + a.imag() * zero) / d, (a.imag() - a.real() * zero) / d);
    }
};

// Colour pixels use their own channel arithmetic, the fourth byte being that of the first pixel.
// The quotient of a kept channel sum by N is kept again, as the pixel division does.
template <rules::ColourPixel T>
struct MeanRule<T> {
    using Acc = T;
    static Acc Start(const T& p) { return p; }
    static Acc Add(const Acc& a, const T& p) { return rules::Plus::Element(a, p); }
    template <int N>
    static T Mean(T a) {
        using C = typename T::Channel;
        a.first = static_cast<C>(rules::KeepChannel<rules::kFirstChannelRule<T>>(a.first / N));
        a.second = static_cast<C>(rules::KeepChannel<rules::kPlainChannelRule<T>>(a.second / N));
        a.third = static_cast<C>(rules::KeepChannel<rules::kPlainChannelRule<T>>(a.third / N));
        return a;
    }
};

template <class T>
T Mean2(const T& a, const T& b) {
    using M = MeanRule<T>;
    return M::template Mean<2>(M::Add(M::Start(a), b));
}

// (((p + b) + r) + q) / 4, in this order.
template <class T>
T Mean4(const T& p, const T& r, const T& b, const T& q) {
    using M = MeanRule<T>;
    return M::template Mean<4>(M::Add(M::Add(M::Add(M::Start(p), b), r), q));
}

// Source rows [begin, end) repeated into 2 x 2 blocks.
template <class T>
void RepeatRows(const T* __restrict from, std::int64_t begin, std::int64_t end, std::int32_t w, T* __restrict to) {
    const std::int64_t destWidth = 2 * static_cast<std::int64_t>(w);
    for (std::int64_t y = begin; y < end; ++y) {
        const T* __restrict s = from + y * w;
        T* __restrict even = to + 2 * y * destWidth;
#pragma omp simd
        for (std::int32_t x = 0; x < w; ++x) even[2 * x] = even[2 * x + 1] = s[x];
        std::copy_n(even, destWidth, even + destWidth);
    }
}

// One source row with the row below it, into its two destination rows. Restrict-qualified so
// that stores of small pixels do not force the source pixels to be read again.
template <class T>
void AverageRow(const T* __restrict row, const T* __restrict below, std::int32_t w, T* __restrict even,
                T* __restrict odd) {
#pragma omp simd
    for (std::int32_t x = 0; x < w - 1; ++x) {
        const T& p = row[x];
        const T& r = row[x + 1];
        even[2 * x] = p;
        even[2 * x + 1] = Mean2(p, r);
        odd[2 * x] = Mean2(p, below[x]);
        odd[2 * x + 1] = Mean4(p, r, below[x], below[x + 1]);
    }
    const std::int32_t x = w - 1;
    even[2 * x] = even[2 * x + 1] = row[x];
    odd[2 * x] = odd[2 * x + 1] = Mean2(row[x], below[x]);
}

// The last source row: its means with the row below are the pixels themselves, so its odd
// destination row repeats the even one.
template <class T>
void AverageLastRow(const T* __restrict row, std::int32_t w, T* __restrict even) {
#pragma omp simd
    for (std::int32_t x = 0; x < w - 1; ++x) {
        even[2 * x] = row[x];
        even[2 * x + 1] = Mean2(row[x], row[x + 1]);
    }
    even[2 * w - 2] = even[2 * w - 1] = row[w - 1];
}

// Colour pixels as runs of channels (lane k % L of a pixel of L lanes, in memory order; lane 3
// of an 888 pixel is its fourth byte, taken from the first pixel of a mean): the numbers of
// MeanRule's channel arithmetic with each lane's rule a select, so the loops run in vector
// lanes. The means of a row go to three scratch rows first (right, lower and diagonal
// neighbour), then the destination rows interleave them with the source pixels whole.
template <rules::ColourPixel P>
inline constexpr int kColourLanes = static_cast<int>(sizeof(P) / sizeof(typename P::Channel));

template <rules::ColourPixel P>
struct ColourLanes {
    using C = typename P::Channel;
    static constexpr rules::ChannelRule kPlain = rules::kPlainChannelRule<P>;
    static constexpr rules::ChannelRule kFirst = rules::kFirstChannelRule<P>;
    [[gnu::always_inline]] static int Add(int a, int p, bool first) {
        const int plain = rules::KeepChannel<kPlain>(a + p), hue = rules::KeepChannel<kFirst>(a + p);
        return first ? hue : plain;
    }
    template <int N>
    [[gnu::always_inline]] static C Mean(int a, bool first) {
        const int plain = rules::KeepChannel<kPlain>(a / N), hue = rules::KeepChannel<kFirst>(a / N);
        return static_cast<C>(first ? hue : plain);
    }
};

template <rules::ColourPixel P>
struct ColourMeanRows {
    using C = typename P::Channel;
    std::vector<C> right, lower, diagonal;
    explicit ColourMeanRows(std::int32_t w) {
        const auto n = static_cast<std::size_t>(w) * kColourLanes<P>;
        right.resize(n), lower.resize(n), diagonal.resize(n);
    }
};

// The lanes [0, n) of a row s and of the row below it t.
template <rules::ColourPixel P>
void ColourMeans(const typename P::Channel* __restrict s, const typename P::Channel* __restrict t,
                 typename P::Channel* __restrict right, typename P::Channel* __restrict lower,
                 typename P::Channel* __restrict diagonal, std::int64_t n) {
    using M = ColourLanes<P>;
    constexpr int L = kColourLanes<P>;
#pragma omp simd
    for (std::int64_t k = 0; k < n; ++k) {
        const int lane = static_cast<int>(k % L);
        const bool first = lane == 2, fourth = lane == 3;
        const int p = s[k], r = s[k + L], b = t[k], q = t[k + L];
        const auto toRight = M::template Mean<2>(M::Add(p, r, first), first);
        const auto toLower = M::template Mean<2>(M::Add(p, b, first), first);
        const auto across = M::template Mean<4>(M::Add(M::Add(M::Add(p, b, first), r, first), q, first), first);
        right[k] = fourth ? s[k] : toRight;
        lower[k] = fourth ? s[k] : toLower;
        diagonal[k] = fourth ? s[k] : across;
    }
}

template <rules::ColourPixel P>
void ColourRightMeans(const typename P::Channel* __restrict s, typename P::Channel* __restrict right, std::int64_t n) {
    using M = ColourLanes<P>;
    constexpr int L = kColourLanes<P>;
#pragma omp simd
    for (std::int64_t k = 0; k < n; ++k) {
        const int lane = static_cast<int>(k % L);
        const bool first = lane == 2, fourth = lane == 3;
        const auto toRight = M::template Mean<2>(M::Add(s[k], s[k + L], first), first);
        right[k] = fourth ? s[k] : toRight;
    }
}

// dest[2x] = a[x], dest[2x + 1] = b[x] for x < n, whole pixels: as 32-bit words for 888 pixels,
// lane by lane otherwise.
template <rules::ColourPixel P>
void Interleave(const P* __restrict a, const typename P::Channel* __restrict b, P* __restrict dest, std::int64_t n) {
    if constexpr (sizeof(P) == 4) {
        const auto* __restrict a32 = reinterpret_cast<const std::uint32_t*>(a);
        const auto* __restrict b32 = reinterpret_cast<const std::uint32_t*>(b);
        auto* __restrict d32 = reinterpret_cast<std::uint32_t*>(dest);
#pragma omp simd
        for (std::int64_t x = 0; x < n; ++x) {
            d32[2 * x] = a32[x];
            d32[2 * x + 1] = b32[x];
        }
    } else {
        using C = typename P::Channel;
        constexpr int L = kColourLanes<P>;
        const C* __restrict ac = reinterpret_cast<const C*>(a);
        C* __restrict d = reinterpret_cast<C*>(dest);
#pragma omp simd
        for (std::int64_t x = 0; x < n; ++x)
            for (int c = 0; c < L; ++c) {
                d[2 * x * L + c] = ac[x * L + c];
                d[(2 * x + 1) * L + c] = b[x * L + c];
            }
    }
}

template <rules::ColourPixel P>
void AverageColourRow(const P* row, const P* below, std::int32_t w, P* even, P* odd, ColourMeanRows<P>& means) {
    using C = typename P::Channel;
    const std::int64_t n = w - 1;
    ColourMeans<P>(reinterpret_cast<const C*>(row), reinterpret_cast<const C*>(below), means.right.data(),
                   means.lower.data(), means.diagonal.data(), n * kColourLanes<P>);
    Interleave(row, means.right.data(), even, n);
    Interleave(reinterpret_cast<const P*>(means.lower.data()), means.diagonal.data(), odd, n);
    even[2 * n] = even[2 * n + 1] = row[n];
    odd[2 * n] = odd[2 * n + 1] = Mean2(row[n], below[n]);
}

template <rules::ColourPixel P>
void AverageColourLastRow(const P* row, std::int32_t w, P* even, ColourMeanRows<P>& means) {
    using C = typename P::Channel;
    const std::int64_t n = w - 1;
    ColourRightMeans<P>(reinterpret_cast<const C*>(row), means.right.data(), n * kColourLanes<P>);
    Interleave(row, means.right.data(), even, n);
    even[2 * n] = even[2 * n + 1] = row[n];
}

// Source rows [begin, end) of an h-row source into their destination rows.
template <class T>
void AverageRows(const T* from, std::int64_t begin, std::int64_t end, std::int32_t h, std::int32_t w, T* to) {
    const std::int64_t destWidth = 2 * static_cast<std::int64_t>(w);
    [[maybe_unused]] auto means = [&] {
        if constexpr (rules::ColourPixel<T>) return ColourMeanRows<T>(w);
        else return 0;
    }();
    for (std::int64_t y = begin; y < end; ++y) {
        const T* row = from + y * w;
        T* even = to + 2 * y * destWidth;
        const bool last = y + 1 == h;
        if constexpr (rules::ColourPixel<T>) {
            if (!last) AverageColourRow(row, row + w, w, even, even + destWidth, means);
            else AverageColourLastRow(row, w, even, means);
        } else {
            if (!last) AverageRow(row, row + w, w, even, even + destWidth);
            else AverageLastRow(row, w, even);
        }
        if (last) std::copy_n(even, destWidth, even + destWidth);
    }
}
// d[c] = s[2c] for c < n; pixels of a word's size move as words (a copy of a struct pixel does
// not run in vector lanes).
template <class T>
void KeepOddPixels(const T* s, T* d, std::int64_t n) {
    using Word = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::conditional_t<sizeof(T) == 8, std::uint64_t, T>>;
    static_assert(sizeof(Word) == sizeof(T));
    const Word* __restrict from = reinterpret_cast<const Word*>(s);
    Word* __restrict to = reinterpret_cast<Word*>(d);
#pragma omp simd
    for (std::int64_t c = 0; c < n; ++c) to[c] = from[2 * c];
}
}  // namespace

// The destination rows of Enlarge2 from the h source rows of w pixels.
template <class T>
void EnlargeRows(const T* from, std::int32_t h, std::int32_t w, T* to) {
    AverageRows(from, 0, h, h, w, to);
}

// The same, each source pixel repeated (the pixels as words of their size: one kernel per size).
template <class W>
void EnlargeRowsNearest(const W* from, std::int32_t h, std::int32_t w, W* to) {
    RepeatRows(from, 0, h, w, to);
}

// The h2 destination rows of Reduce2 from a source of w pixels a row (as EnlargeRowsNearest).
template <class T>
void ReduceRows(const T* from, std::int32_t w, std::int32_t h2, std::int32_t w2, T* to) {
    for (std::int64_t r = 0; r < h2; ++r)
        KeepOddPixels(from + (2 * r + 1) * static_cast<std::int64_t>(w) + 1, to + r * w2, w2);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void Enlarge2(const NumImage<T>& src, NumImage<T>& dest, PixelInterpolation interpolation) {
    static constexpr const char* kName = "Enlarge2";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    const std::int64_t h2 = 2 * static_cast<std::int64_t>(h), w2 = 2 * static_cast<std::int64_t>(w);
    if (!ImageSizeAllowed(h2, w2, sizeof(T))) return RaiseOrDefer(kName, ImageTooLargeMessage(h2, w2));

    dest.ResizeUninitialised(HeightWidth(static_cast<std::int32_t>(h2), static_cast<std::int32_t>(w2)));
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    // On the calling thread: the operation takes no multi-core decision.
    if (interpolation == PixelInterpolation::NearestPixelInterpolation) {
        using W = pixel_bits::WordOf<T>;
        KORV_DISPATCH(EnlargeRowsNearest<W>)(reinterpret_cast<const W*>(from), h, w, reinterpret_cast<W*>(to));
    } else {
        KORV_DISPATCH(EnlargeRows<T>)(from, h, w, to);
    }
}

template <class T>
void Reduce2(const NumImage<T>& src, NumImage<T>& dest) {
    static constexpr const char* kName = "Reduce2";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t w = src.GetWidth();
    const std::int32_t h2 = src.GetHeight() / 2, w2 = w / 2;
    if (h2 == 0 || w2 == 0) return RaiseOrDefer(kName, "src image too small");

    dest.ResizeUninitialised(HeightWidth(h2, w2));
    if (!dest.IsInitialised()) return;
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    // On the calling thread: the operation takes no multi-core decision.
    using W = pixel_bits::WordOf<T>;
    KORV_DISPATCH(ReduceRows<W>)(reinterpret_cast<const W*>(from), w, h2, w2, reinterpret_cast<W*>(to));
}

#define KORV_INSTANTIATE(T)                                                              \
    template void Enlarge2(const NumImage<T>&, NumImage<T>&, PixelInterpolation); \
    template void Reduce2(const NumImage<T>&, NumImage<T>&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
