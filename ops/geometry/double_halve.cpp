#include "ops/geometry/double_halve.h"

#include <algorithm>
#include <complex>
#include <cstdint>
#include <utility>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "core/image_operator_rules.h"
#include "core/image_size.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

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
    for (std::int32_t x = 0; x + 1 < w; ++x) {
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
    for (std::int32_t x = 0; x + 1 < w; ++x) {
        even[2 * x] = row[x];
        even[2 * x + 1] = Mean2(row[x], row[x + 1]);
    }
    even[2 * w - 2] = even[2 * w - 1] = row[w - 1];
}

// Colour pixels channel by channel (lane c of a pixel in memory order; lane 3 of an 888 pixel
// is its fourth byte, taken from the first pixel of a mean), so the loop runs in vector lanes:
// the numbers of MeanRule's channel arithmetic.
template <rules::ColourPixel P, int c>
struct ColourLane {
    using C = typename P::Channel;
    static constexpr bool kFourth = c == 3;
    static constexpr rules::ChannelRule kRule = c == 2 ? rules::kFirstChannelRule<P> : rules::kPlainChannelRule<P>;
    [[gnu::always_inline]] static int Add(int a, C p) { return rules::KeepChannel<kRule>(a + p); }
    template <int N>
    [[gnu::always_inline]] static C Mean(int a) { return static_cast<C>(rules::KeepChannel<kRule>(a / N)); }
    [[gnu::always_inline]] static C Mean2(C p, C r) { return kFourth ? p : Mean<2>(Add(p, r)); }
    [[gnu::always_inline]] static C Mean4(C p, C r, C b, C q) {
        return kFourth ? p : Mean<4>(Add(Add(Add(p, b), r), q));
    }
};

template <rules::ColourPixel P>
inline constexpr int kColourLanes = static_cast<int>(sizeof(P) / sizeof(typename P::Channel));

template <rules::ColourPixel P, int... c>
[[gnu::always_inline]] inline void AverageColourPixel(const typename P::Channel* __restrict s,
                                                      const typename P::Channel* __restrict t,
                                                      typename P::Channel* __restrict e,
                                                      typename P::Channel* __restrict o,
                                                      std::integer_sequence<int, c...>) {
    constexpr int L = kColourLanes<P>;
    ((e[c] = s[c], e[L + c] = ColourLane<P, c>::Mean2(s[c], s[L + c]),
      o[c] = ColourLane<P, c>::Mean2(s[c], t[c]), o[L + c] = ColourLane<P, c>::Mean4(s[c], s[L + c], t[c], t[L + c])),
     ...);
}

template <rules::ColourPixel P, int... c>
[[gnu::always_inline]] inline void AverageColourLastPixel(const typename P::Channel* __restrict s,
                                                          typename P::Channel* __restrict e,
                                                          std::integer_sequence<int, c...>) {
    constexpr int L = kColourLanes<P>;
    ((e[c] = s[c], e[L + c] = ColourLane<P, c>::Mean2(s[c], s[L + c])), ...);
}

template <rules::ColourPixel P>
void AverageRow(const P* __restrict row, const P* __restrict below, std::int32_t w, P* __restrict even,
                P* __restrict odd) {
    using C = typename P::Channel;
    constexpr int L = kColourLanes<P>;
    const C* __restrict s = reinterpret_cast<const C*>(row);
    const C* __restrict t = reinterpret_cast<const C*>(below);
    C* __restrict e = reinterpret_cast<C*>(even);
    C* __restrict o = reinterpret_cast<C*>(odd);
    const std::int64_t n = w - 1;
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x)
        AverageColourPixel<P>(s + x * L, t + x * L, e + 2 * x * L, o + 2 * x * L, std::make_integer_sequence<int, L>{});
    even[2 * n] = even[2 * n + 1] = row[n];
    odd[2 * n] = odd[2 * n + 1] = Mean2(row[n], below[n]);
}

template <rules::ColourPixel P>
void AverageLastRow(const P* __restrict row, std::int32_t w, P* __restrict even) {
    using C = typename P::Channel;
    constexpr int L = kColourLanes<P>;
    const C* __restrict s = reinterpret_cast<const C*>(row);
    C* __restrict e = reinterpret_cast<C*>(even);
    const std::int64_t n = w - 1;
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x)
        AverageColourLastPixel<P>(s + x * L, e + 2 * x * L, std::make_integer_sequence<int, L>{});
    even[2 * n] = even[2 * n + 1] = row[n];
}

// Source rows [begin, end) of an h-row source into their destination rows.
template <class T>
void AverageRows(const T* from, std::int64_t begin, std::int64_t end, std::int32_t h, std::int32_t w, T* to) {
    const std::int64_t destWidth = 2 * static_cast<std::int64_t>(w);
    for (std::int64_t y = begin; y < end; ++y) {
        const T* row = from + y * w;
        T* even = to + 2 * y * destWidth;
        if (y + 1 < h) {
            AverageRow(row, row + w, w, even, even + destWidth);
        } else {
            AverageLastRow(row, w, even);
            std::copy_n(even, destWidth, even + destWidth);
        }
    }
}
}  // namespace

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
    const bool nearest = interpolation == PixelInterpolation::NearestPixelInterpolation;
    // Pieces of source rows; each writes its own destination rows.
    ParallelRanges(UseParallel(OpCode::Enlarge2, dest.NrPixels()), h, [&](std::int64_t begin, std::int64_t end) {
        if (nearest) RepeatRows(from, begin, end, w, to);
        else AverageRows(from, begin, end, h, w, to);
    });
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
    ParallelRanges(UseParallel(OpCode::Reduce2, dest.NrPixels()), h2, [&](std::int64_t begin, std::int64_t end) {
        const std::int64_t sw = w, dw = w2;
        for (std::int64_t r = begin; r < end; ++r) {
            const T* __restrict s = from + (2 * r + 1) * sw + 1;
            T* __restrict d = to + r * dw;
#pragma omp simd
            for (std::int64_t c = 0; c < dw; ++c) d[c] = s[2 * c];
        }
    });
}

#define KORV_INSTANTIATE(T)                                                              \
    template void Enlarge2(const NumImage<T>&, NumImage<T>&, PixelInterpolation); \
    template void Reduce2(const NumImage<T>&, NumImage<T>&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
