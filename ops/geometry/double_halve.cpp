#include "ops/geometry/double_halve.h"

#include <algorithm>
#include <complex>
#include <cstdint>

#include "core/base/error.h"
#include "core/image_classes.h"
#include "core/image_operator_rules.h"
#include "core/image_size.h"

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

template <class T>
void RepeatBlocks(const T* __restrict from, std::int32_t h, std::int32_t w, T* __restrict to) {
    const std::int64_t destWidth = 2 * static_cast<std::int64_t>(w);
    for (std::int32_t y = 0; y < h; ++y) {
        const T* s = from + static_cast<std::int64_t>(y) * w;
        T* even = to + 2 * y * destWidth;
        for (std::int32_t x = 0; x < w; ++x) even[2 * x] = even[2 * x + 1] = s[x];
        std::copy_n(even, destWidth, even + destWidth);
    }
}

// One source row and its two destination rows; `below` is the next source row, or the row itself
// for the last one (whose means with the row below are the pixel itself). Restrict-qualified so
// that stores of small pixels do not force the source pixels to be read again.
template <class T>
void AverageRow(const T* __restrict row, const T* __restrict below, bool lastRow, std::int32_t w, T* __restrict even,
                T* __restrict odd) {
    for (std::int32_t x = 0; x + 1 < w; ++x) {
        const T& p = row[x];
        const T& r = row[x + 1];
        even[2 * x] = p;
        even[2 * x + 1] = Mean2(p, r);
        if (lastRow) {
            odd[2 * x] = p;
            odd[2 * x + 1] = even[2 * x + 1];
        } else {
            odd[2 * x] = Mean2(p, below[x]);
            odd[2 * x + 1] = Mean4(p, r, below[x], below[x + 1]);
        }
    }
    const std::int32_t x = w - 1;
    const T& p = row[x];
    even[2 * x] = even[2 * x + 1] = p;
    odd[2 * x] = odd[2 * x + 1] = lastRow ? p : Mean2(p, below[x]);
}

template <class T>
void AverageBlocks(const T* from, std::int32_t h, std::int32_t w, T* to) {
    const std::int64_t destWidth = 2 * static_cast<std::int64_t>(w);
    for (std::int32_t y = 0; y < h; ++y) {
        const T* row = from + static_cast<std::int64_t>(y) * w;
        const bool lastRow = y == h - 1;
        T* even = to + 2 * y * destWidth;
        AverageRow(row, lastRow ? row : row + w, lastRow, w, even, even + destWidth);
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
    if (interpolation == PixelInterpolation::NearestPixelInterpolation)
        RepeatBlocks(src.GetFirstPixelPtr(), h, w, dest.GetFirstPixelPtr());
    else
        AverageBlocks(src.GetFirstPixelPtr(), h, w, dest.GetFirstPixelPtr());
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
    for (std::int32_t r = 0; r < h2; ++r) {
        const T* s = from + (2 * static_cast<std::int64_t>(r) + 1) * w + 1;
        T* d = to + static_cast<std::int64_t>(r) * w2;
        for (std::int32_t c = 0; c < w2; ++c) d[c] = s[2 * c];
    }
}

#define KORV_INSTANTIATE(T)                                                              \
    template void Enlarge2(const NumImage<T>&, NumImage<T>&, PixelInterpolation); \
    template void Reduce2(const NumImage<T>&, NumImage<T>&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
