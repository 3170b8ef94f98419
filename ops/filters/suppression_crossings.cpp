#include "ops/filters/suppression_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kBelowHalfPi = 1.5707962267948965;
constexpr double kAboveHalfPi = 1.5707964267948966;
constexpr double kThreeQuarterPi = 2.356194490192345;

template <class T>
bool Positive(T v) {
    return v > T{0};
}
template <class T>
bool Negative(T v) {
    return v < T{0};
}
template <class T>
bool OppositeSigns(T a, T b) {
    return (Positive(a) && Negative(b)) || (Negative(a) && Positive(b));
}
template <class T>
double Magnitude(T v) {
    return std::abs(static_cast<double>(v));
}

}  // namespace

template <class T>
void NonMaximumSuppression(const NumImage<T>& src, NumImage<T>& dest, const NumImage<T>& direction, T dirScale) {
    static constexpr const char* kName = "NonMaximumSuppression";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (!src.SameHeightWidth(direction)) return RaiseOrDefer(kName, "image and direction should be of same size");
    dest = src;
    if constexpr (std::is_integral_v<T>) {
        auto* to = dynamic_cast<IntImage<T>*>(&dest);
        const auto* from = dynamic_cast<const IntImage<T>*>(&src);
        if (to && from) to->SetConnected(from->GetConnected());
    }
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    T* d = dest.GetFirstPixelPtr();
    for (std::int64_t c = 0; c < w; ++c) d[c] = d[(h - 1) * w + c] = T{0};
    for (std::int64_t r = 0; r < h; ++r) d[r * w] = d[r * w + w - 1] = T{0};

    const T* s = src.GetFirstPixelPtr();
    const T* dir = direction.GetFirstPixelPtr();
    auto S = [&](std::int64_t r, std::int64_t c) { return static_cast<double>(s[r * w + c]); };
    const double scale = static_cast<double>(dirScale);
    for (std::int64_t c = 1; c < w - 1; ++c)
        for (std::int64_t r = 1; r < h - 1; ++r) {
            double theta = static_cast<double>(dir[r * w + c]) / scale;
            if (theta < 0) theta += kPi;
            double a, b;
            if (theta < kQuarterPi) {
                const double t = std::tan(theta);
                a = (1 - t) * S(r, c + 1) + t * S(r + 1, c + 1);
                b = (1 - t) * S(r, c - 1) + t * S(r - 1, c - 1);
            } else if (theta < kBelowHalfPi) {
                const double u = 1 / std::tan(theta);
                a = (1 - u) * S(r + 1, c) + u * S(r + 1, c + 1);
                b = (1 - u) * S(r - 1, c) + u * S(r - 1, c - 1);
            } else if (theta < kAboveHalfPi) {
                a = S(r + 1, c);
                b = S(r - 1, c);
            } else if (theta < kThreeQuarterPi) {
                const double u = std::abs(1 / std::tan(theta));
                a = (1 - u) * S(r + 1, c) + u * S(r + 1, c - 1);
                b = (1 - u) * S(r - 1, c) + u * S(r - 1, c + 1);
            } else {
                const double t = std::abs(std::tan(theta));
                a = (1 - t) * S(r, c - 1) + t * S(r + 1, c - 1);
                b = (1 - t) * S(r, c + 1) + t * S(r - 1, c + 1);
            }
            const double here = static_cast<double>(d[r * w + c]);
            if (a > here || b > here) d[r * w + c] = T{0};
        }
}

template <class T>
void ZeroCrossings(const NumImage<T>& src, NumImage<T>& dest, Connected connected) {
    static constexpr const char* kName = "ZeroCrossings";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) return RaiseOrDefer(kName, "src and dest are the same image");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    T* d = dest.GetFirstPixelPtr();
    std::fill_n(d, dest.NrPixels(), T{0});
    if constexpr (std::is_unsigned_v<T>) return;  // nothing is below 0

    const T* s = src.GetFirstPixelPtr();
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    auto resolve = [&](std::int64_t p, std::int64_t q) {
        if (Magnitude(s[p]) <= Magnitude(s[q])) d[p] = T{1};
        if (Magnitude(s[q]) <= Magnitude(s[p])) d[q] = T{1};
    };
    if (h == 1 || w == 1) {
        const std::int64_t n = h == 1 ? w : h;  // consecutive elements either way
        for (std::int64_t k = 0; k + 1 < n; ++k) {
            if (s[k] == T{0} && k >= 1 && OppositeSigns(s[k - 1], s[k + 1])) d[k] = T{1};
            else if (OppositeSigns(s[k], s[k + 1])) resolve(k, k + 1);
        }
        return;
    }
    const bool eight = connected == Connected::EightConnected;
    for (std::int64_t r = 0; r < h - 1; ++r)
        for (std::int64_t c = 0; c < w - 1; ++c) {
            const std::int64_t p = r * w + c;
            const T x = s[p];
            if (x == T{0} && r >= 1 && c >= 1) {
                bool crossing = OppositeSigns(s[p - 1], s[p + 1]) || OppositeSigns(s[p - w], s[p + w]);
                if (eight)
                    crossing = crossing || OppositeSigns(s[p - w - 1], s[p + w + 1]) ||
                               OppositeSigns(s[p + w - 1], s[p - w + 1]);
                if (crossing) {
                    d[p] = T{1};
                    continue;
                }
            }
            if (OppositeSigns(x, s[p + 1])) resolve(p, p + 1);
            if (OppositeSigns(x, s[p + w])) resolve(p, p + w);
            if (eight) {
                if (OppositeSigns(x, s[p + w + 1])) resolve(p, p + w + 1);
                if (c >= 1 && OppositeSigns(x, s[p + w - 1])) resolve(p, p + w - 1);
            }
        }
}

#define KORV_INSTANTIATE(T)                                                                              \
    template void NonMaximumSuppression(const NumImage<T>&, NumImage<T>&, const NumImage<T>&, T); \
    template void ZeroCrossings(const NumImage<T>&, NumImage<T>&, Connected);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
