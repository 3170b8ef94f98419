#include "ops/filters/suppression_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kBelowHalfPi = 1.5707962267948965;
constexpr double kAboveHalfPi = 1.5707964267948966;
constexpr double kThreeQuarterPi = 2.356194490192345;
// Just above pi: a folded angle of a direction made from an angle within -pi .. pi.
constexpr double kPiBound = 3.1416;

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

// The interpolation weight of a sector (0, 1, 3 or 4) at the folded angle theta: the tangent's
// part of the way from the near neighbour to the diagonal one.
inline double SectorWeight(double theta, int sector) {
    switch (sector) {
        case 0: return std::tan(theta);
        case 1: return 1 / std::tan(theta);
        case 3: return std::abs(1 / std::tan(theta));
        default: return std::abs(std::tan(theta));
    }
}

// The weights by direction value: for 8- and 16-bit directions each value's weight is computed
// once, on its first use (a tangent per pixel was most of the suppression's time).
template <class T>
class SectorWeights {
public:
    SectorWeights() {
        if constexpr (kTabled) {
            known_.assign(kValues, 0);
            weight_.resize(kValues);
        }
    }
    double Of(T direction, double theta, int sector) {
        if constexpr (kTabled) {
            const auto i = static_cast<std::size_t>(static_cast<std::make_unsigned_t<T>>(direction));
            if (!known_[i]) {
                weight_[i] = SectorWeight(theta, sector);
                known_[i] = 1;
            }
            return weight_[i];
        } else {
            return SectorWeight(theta, sector);
        }
    }

private:
    static constexpr bool kTabled = std::is_integral_v<T> && sizeof(T) <= 2;
    static constexpr std::size_t kValues = std::size_t{1} << (8 * sizeof(T));
    std::vector<std::uint8_t> known_;
    std::vector<double> weight_;
};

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
    const double scale = static_cast<double>(dirScale);
    SectorWeights<T> weights;
    // Row by row (dest is neither src nor direction, so the order does not matter): a column
    // order missed the cache on every pixel of a large image.
    std::vector<std::uint8_t> open(static_cast<std::size_t>(std::max<std::int64_t>(w, 0)));
    std::vector<T> sectorCodes(open.size());
    for (std::int64_t r = 1; r < h - 1; ++r) {
        const T* up = s + (r - 1) * w;
        const T* mid = s + r * w;
        const T* down = s + (r + 1) * w;
        const T* angles = dir + r * w;
        T* out = d + r * w;
        // The pixel's full rule: the interpolated neighbours along the gradient.
        auto suppress = [&](std::int64_t c) {
            double theta = static_cast<double>(angles[c]) / scale;
            if (theta < 0) theta += kPi;
            const double here = static_cast<double>(out[c]);
            // The two neighbour pairs the sector interpolates between, as a (p0 toward p1) and
            // b (q0 toward q1).
            int sector;
            double p0, p1, q0, q1;
            if (theta < kQuarterPi) {
                sector = 0, p0 = mid[c + 1], p1 = down[c + 1], q0 = mid[c - 1], q1 = up[c - 1];
            } else if (theta < kBelowHalfPi) {
                sector = 1, p0 = down[c], p1 = down[c + 1], q0 = up[c], q1 = up[c - 1];
            } else if (theta < kAboveHalfPi) {
                sector = 2, p0 = p1 = down[c], q0 = q1 = up[c];
            } else if (theta < kThreeQuarterPi) {
                sector = 3, p0 = down[c], p1 = down[c - 1], q0 = up[c], q1 = up[c + 1];
            } else {
                sector = 4, p0 = mid[c - 1], p1 = down[c - 1], q0 = mid[c + 1], q1 = up[c + 1];
            }
            if (sector == 2) {
                if (p0 > here || q0 > here) out[c] = T{0};
                return;
            }
            const double wt = weights.Of(angles[c], theta, sector);
            const double a = (1 - wt) * p0 + wt * p1;
            const double b = (1 - wt) * q0 + wt * q1;
            if (a > here || b > here) out[c] = T{0};
        };
        if constexpr (std::is_integral_v<T>) {
            // Most pixels are decided without the interpolation, in vector lanes: for an angle
            // within 0 .. pi every weight lies within 0 .. 1 up to rounding, so an interpolation
            // of whole numbers (below 2^32) stays within a fraction of its two ends. A pixel
            // above both ends of both pairs is kept, one below both ends of a pair is cleared,
            // the vertical sector compares directly; the rest are left open for the full rule.
            std::uint8_t* undecided = open.data();
            T* codes = sectorCodes.data();
            // The sector as a count of the bounds the angle is below (4: sector 0 .. 0: sector
            // 4), plus 8 within 0 .. pi; apart from the pixels, in lanes of the pixel width.
#pragma omp simd
            for (std::int64_t c = 1; c < w - 1; ++c) {
                const double raw = static_cast<double>(static_cast<std::int32_t>(angles[c])) / scale;
                const double theta = raw < 0 ? raw + kPi : raw;
                codes[c] = static_cast<T>(static_cast<std::int32_t>(theta < kQuarterPi) + static_cast<std::int32_t>(theta < kBelowHalfPi) +
                           static_cast<std::int32_t>(theta < kAboveHalfPi) +
                           static_cast<std::int32_t>(theta < kThreeQuarterPi) +
                           8 * static_cast<std::int32_t>((theta >= 0.0) & (theta <= kPiBound)));
            }
#pragma omp simd
            for (std::int64_t c = 1; c < w - 1; ++c) {
                const T code = codes[c], count = static_cast<T>(code & 7);
                const bool s0 = count >= 4, s1 = count >= 3, s2 = count >= 2, s3 = count >= 1;
                const bool bounded = code >= 8;
                const T here = out[c];
                const T l = mid[c - 1], rt = mid[c + 1], ul = up[c - 1], u = up[c], ur = up[c + 1];
                const T dl = down[c - 1], dn = down[c], dr = down[c + 1];
                // The pairs of sectors 0, 1, 3 and 4 (sector 2: p0 = dn, q0 = u).
                const T p0 = s0 ? rt : (s1 ? dn : (s3 ? dn : l));
                const T p1 = s0 ? dr : (s1 ? dr : (s3 ? dl : dl));
                const T q0 = s0 ? l : (s1 ? u : (s3 ? u : rt));
                const T q1 = s0 ? ul : (s1 ? ul : (s3 ? ur : ur));
                const bool vertical = (!s1) & s2;
                const bool above = (here > (p0 > p1 ? p0 : p1)) & (here > (q0 > q1 ? q0 : q1));
                const bool below = (here < (p0 < p1 ? p0 : p1)) | (here < (q0 < q1 ? q0 : q1));
                const bool clearVertical = (dn > here) | (u > here);
                const bool clear = vertical ? clearVertical : (bounded & below);
                const bool decided = vertical | (bounded & (above | below));
                out[c] = clear ? T{0} : here;
                undecided[c] = static_cast<std::uint8_t>(!decided);
            }
            for (std::int64_t c = 1; c < w - 1; ++c)
                if (undecided[c]) suppress(c);
        } else {
            for (std::int64_t c = 1; c < w - 1; ++c) suppress(c);
        }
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
