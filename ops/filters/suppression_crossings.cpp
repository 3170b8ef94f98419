#include "ops/filters/suppression_crossings.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/filters/suppression_crossings.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/filters/direction_weights.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/suppression_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {

using namespace suppression_detail;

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
    return (Positive(a) & Negative(b)) | (Negative(a) & Positive(b));
}
template <class T>
double Magnitude(T v) {
    return std::abs(static_cast<double>(v));
}

// Just above pi: a folded angle of a direction made from an angle within -pi .. pi.
constexpr double kPiBound = 3.1416;

// The distance from 0 in a type that holds it exactly: it orders as Magnitude does, and keeps
// the lanes at the pixel's width (a double per float pixel kept the loop scalar).
template <class T>
auto Distance(T v) {
    if constexpr (std::is_floating_point_v<T>) return std::abs(v);
    else return std::abs(static_cast<std::int64_t>(v));
}
// Whether a zero crossing marks x at p, from the pair (o, x) with o at offset `at` from it.
template <class T>
bool MarkedBy(const T* p, std::int64_t at) {
    const T o = p[at], x = p[0];
    return (((o > T{0}) & (x < T{0})) | ((o < T{0}) & (x > T{0}))) & (Distance(x) <= Distance(o));
}

// The mark of a pixel with all eight neighbours whose pairs all lie within the loop of the
// scatter form (rows 1 .. h - 2, columns 1 .. w - 2, with eight neighbours not w - 2): a zero
// between opposite signs, or the nearer to zero of an opposite pair, the pair starting at this
// pixel (right, down, and the two downward diagonals) or at a neighbour (left, up, and the two
// upward diagonals). A zero is in no pair, so its own rule needs no exclusion.
// Bitwise operators: every operand is evaluated, so the loop over a row needs no branch.
template <bool kEight, class T>
bool InnerCrossing(const T* p, std::int64_t w) {
    bool opposite = OppositeSigns(p[-1], p[1]) | OppositeSigns(p[-w], p[w]);
    bool m;
    if constexpr (std::is_floating_point_v<T>) {
        // A real x is marked by the o within one interval: x > 0 by o <= -x (which is below 0
        // and not nearer to it), x < 0 by o >= -x, a zero or NaN by none; a NaN o lies in none.
        // Two comparisons per neighbour instead of the signs and magnitudes of both.
        constexpr T kInf = std::numeric_limits<T>::infinity();
        const T x = p[0];
        const T lo = x > T{0} ? -kInf : (x < T{0} ? -x : kInf);
        const T hi = x > T{0} ? -x : (x < T{0} ? kInf : -kInf);
        auto by = [lo, hi](T o) { return (o >= lo) & (o <= hi); };
        m = by(p[1]) | by(p[w]) | by(p[-1]) | by(p[-w]);
        if constexpr (kEight) m = m | by(p[w + 1]) | by(p[w - 1]) | by(p[-w - 1]) | by(p[-w + 1]);
    } else {
        m = MarkedBy(p, 1) | MarkedBy(p, w) | MarkedBy(p, -1) | MarkedBy(p, -w);
        if constexpr (kEight)
            m = m | MarkedBy(p, w + 1) | MarkedBy(p, w - 1) | MarkedBy(p, -w - 1) | MarkedBy(p, -w + 1);
    }
    if constexpr (kEight)
        opposite = opposite | OppositeSigns(p[-w - 1], p[w + 1]) | OppositeSigns(p[w - 1], p[-w + 1]);
    return m | ((p[0] == T{0}) & opposite);
}

// The same mark for any pixel of an image of at least two rows and columns (row r, column c,
// `row` its row): each pair counts only where the scatter form visits its first pixel, within
// rows 0 .. h - 2 and columns 0 .. w - 2 (the down-left diagonal from column 1).
template <bool kEight, class T>
bool Crossing(const T* row, std::int64_t w, std::int64_t h, std::int64_t r, std::int64_t c) {
    const T* p = row + c;
    const bool down = r <= h - 2, up = r >= 1, right = c <= w - 2, left = c >= 1;
    bool m = p[0] == T{0} && up && left && down && right &&
             (OppositeSigns(p[-1], p[1]) || OppositeSigns(p[-w], p[w]) ||
              (kEight && (OppositeSigns(p[-w - 1], p[w + 1]) || OppositeSigns(p[w - 1], p[-w + 1]))));
    if (down && right) m = m || MarkedBy(p, 1) || MarkedBy(p, w);
    if (down && left) m = m || MarkedBy(p, -1);
    if (up && right) m = m || MarkedBy(p, -w);
    if constexpr (kEight) {
        if (down && right) m = m || MarkedBy(p, w + 1) || (left && MarkedBy(p, w - 1));
        if (up && left) m = m || MarkedBy(p, -w - 1);
        if (up && c + 1 <= w - 2) m = m || MarkedBy(p, -w + 1);
    }
    return m;
}

// Non-maximum suppression, with every pixel below floor 0 without the rule.
template <class T>
void Suppress(const NumImage<T>& src, NumImage<T>& dest, const NumImage<T>& direction, T dirScale, T floor) {
    static constexpr const char* kName = "NonMaximumSuppression";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (!src.SameHeightWidth(direction)) return RaiseOrDefer(kName, "image and direction should be of same size");
    // dest takes src's shape and settings; every pixel is written below, so the source's pixels
    // are not copied first.
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    dest.SetNrChans(src.GetNrChans());
    if constexpr (std::is_integral_v<T>) {
        auto* to = dynamic_cast<IntImage<T>*>(&dest);
        const auto* from = dynamic_cast<const IntImage<T>*>(&src);
        if (to && from) to->SetConnected(from->GetConnected());
    }
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    T* d = dest.GetFirstPixelPtr();
    if (h <= 2 || w <= 2) {
        std::fill_n(d, h * w, T{0});
        return;
    }

    const T* s = src.GetFirstPixelPtr();
    const T* dir = direction.GetFirstPixelPtr();
    const double scale = static_cast<double>(dirScale);
    // 8- and 16-bit directions take their weights and sectors from the table of their scale.
    std::shared_ptr<const DirectionTable> table;
    if constexpr (kTabledDirections<T>) table = DirectionWeights<T>(scale);
    const double* weights = table ? table->weights.data() : nullptr;
    // Rows apart (dest is neither src nor direction, so the order does not matter), shared out as
    // a 3 x 3 window per pixel is; a column order missed the cache on every pixel of a large image.
    const bool parallel = UseParallel(OpCode::Convolution, src.NrPixels());
    // The outermost rows and columns are 0; the rows between them go through the rule.
    ParallelRanges(parallel, h, [=](std::int64_t firstRow, std::int64_t lastRow) {
        // Zeroes what of row r lies on the image's frame; true when that is the whole row.
        auto frameOnly = [=](std::int64_t r, T* out) {
            if (r == 0 || r == h - 1) {
                std::fill_n(out, w, T{0});
                return true;
            }
            out[0] = out[w - 1] = T{0};
            return false;
        };
        if constexpr (simd::HWY_NAMESPACE::kSuppressionLanes && kTabledDirections<T>) {
            simd::HWY_NAMESPACE::SuppressionLanes<T> lanes(*table, w, scale);
            for (std::int64_t r = firstRow; r < lastRow; ++r) {
                T* out = d + r * w;
                if (frameOnly(r, out)) continue;
                lanes.Row(s + (r - 1) * w, s + r * w, s + (r + 1) * w, dir + r * w, out, w - 1, floor);
            }
            return;
        }
        std::vector<std::uint8_t> open(static_cast<std::size_t>(w));
        std::vector<T> sectorCodes(open.size());
        for (std::int64_t r = firstRow; r < lastRow; ++r) {
            T* out = d + r * w;
            if (frameOnly(r, out)) continue;
            const T* up = s + (r - 1) * w;
            const T* mid = s + r * w;
            const T* down = s + (r + 1) * w;
            const T* angles = dir + r * w;
            auto suppress = [&](std::int64_t c) {
                out[c] = mid[c] < floor || SuppressedByNeighbours(up + c, mid + c, down + c, angles[c], scale, weights)
                             ? T{0}
                             : mid[c];
            };
            if constexpr (std::is_integral_v<T>) {
                // Most pixels are decided without the interpolation, in vector lanes: for an angle
                // within 0 .. pi every weight lies within 0 .. 1 up to rounding, so an
                // interpolation of whole numbers (below 2^32) stays within a fraction of its two
                // ends. A pixel above both ends of both pairs is kept, one below both ends of a
                // pair is cleared, the vertical sector compares directly; the rest are left open
                // for the full rule.
                std::uint8_t* undecided = open.data();
                T* codes = sectorCodes.data();
                // The sector as a count of the bounds the angle is below (4: sector 0 .. 0: sector
                // 4), plus 8 within 0 .. pi; apart from the pixels, in lanes of the pixel width.
#pragma omp simd
                for (std::int64_t c = 1; c < w - 1; ++c) {
                    const double raw = static_cast<double>(static_cast<std::int32_t>(angles[c])) / scale;
                    const double theta = raw < 0 ? raw + kPi : raw;
                    codes[c] = static_cast<T>(
                        static_cast<std::int32_t>(theta < kQuarterPi) + static_cast<std::int32_t>(theta < kBelowHalfPi) +
                        static_cast<std::int32_t>(theta < kAboveHalfPi) +
                        static_cast<std::int32_t>(theta < kThreeQuarterPi) +
                        8 * static_cast<std::int32_t>((theta >= 0.0) & (theta <= kPiBound)));
                }
#pragma omp simd
                for (std::int64_t c = 1; c < w - 1; ++c) {
                    const T code = codes[c], count = static_cast<T>(code & 7);
                    const bool s0 = count >= 4, s1 = count >= 3, s2 = count >= 2, s3 = count >= 1;
                    const bool bounded = code >= 8;
                    const T here = mid[c];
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
                    const bool low = here < floor;
                    const bool clear = low | (vertical ? clearVertical : (bounded & below));
                    const bool decided = low | vertical | (bounded & (above | below));
                    out[c] = clear ? T{0} : here;
                    undecided[c] = static_cast<std::uint8_t>(!decided);
                }
                for (std::int64_t c = 1; c < w - 1; ++c)
                    if (undecided[c]) suppress(c);
            } else {
                for (std::int64_t c = 1; c < w - 1; ++c) suppress(c);
            }
        }
    });
}


}  // namespace

template <class T>
void ZeroCrossingsKernel(const NumImage<T>& src, NumImage<T>& dest, Connected connected) {
    static constexpr const char* kName = "ZeroCrossings";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) return RaiseOrDefer(kName, "src and dest are the same image");
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (!dest.IsInitialised()) return;
    T* d = dest.GetFirstPixelPtr();
    const T* s = src.GetFirstPixelPtr();
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    if (std::is_unsigned_v<T> || h == 1 || w == 1) std::fill_n(d, dest.NrPixels(), T{0});
    if constexpr (std::is_unsigned_v<T>) return;  // nothing is below 0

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
    // Each pixel's mark gathered from the pairs that can set it, so every pixel is written once,
    // the inner columns run in vector lanes and rows can go to several threads (a 3 x 3 window
    // per pixel, shared out as one).
    const bool eight = connected == Connected::EightConnected;
    ParallelRanges(UseParallel(OpCode::Convolution, src.NrPixels()), h, [=](std::int64_t firstRow, std::int64_t lastRow) {
        for (std::int64_t r = firstRow; r < lastRow; ++r) {
            const T* row = s + r * w;
            T* out = d + r * w;
            std::int64_t c = 0;
            auto edge = [&](std::int64_t col) {
                out[col] = T(eight ? Crossing<true>(row, w, h, r, col) : Crossing<false>(row, w, h, r, col));
            };
            if (r == 0 || r == h - 1) {
                for (; c < w; ++c) edge(c);
                continue;
            }
            edge(0);
            if (eight) {
#pragma omp simd
                for (std::int64_t k = 1; k < w - 2; ++k) out[k] = InnerCrossing<true>(row + k, w) ? T{1} : T{0};
                c = std::max<std::int64_t>(1, w - 2);
            } else {
#pragma omp simd
                for (std::int64_t k = 1; k < w - 1; ++k) out[k] = InnerCrossing<false>(row + k, w) ? T{1} : T{0};
                c = w - 1;
            }
            for (; c < w; ++c) edge(c);
        }
    });
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void NonMaximumSuppression(const NumImage<T>& src, NumImage<T>& dest, const NumImage<T>& direction, T dirScale) {
    // The floor that no pixel is below.
    constexpr T kNoFloor = std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity()
                                                                : std::numeric_limits<T>::lowest();
    KORV_DISPATCH(Suppress<T>)(src, dest, direction, dirScale, kNoFloor);
}

template <class T>
void NonMaximumSuppressionAbove(const NumImage<T>& src, NumImage<T>& dest, const NumImage<T>& direction, T dirScale,
                                T floor) {
    KORV_DISPATCH(Suppress<T>)(src, dest, direction, dirScale, floor);
}

template <class T>
void ZeroCrossings(const NumImage<T>& src, NumImage<T>& dest, Connected connected) {
    KORV_DISPATCH(ZeroCrossingsKernel<T>)(src, dest, connected);
}

#define KORV_INSTANTIATE(T)                                                                              \
    template void NonMaximumSuppression(const NumImage<T>&, NumImage<T>&, const NumImage<T>&, T);         \
    template void NonMaximumSuppressionAbove(const NumImage<T>&, NumImage<T>&, const NumImage<T>&, T, T); \
    template void ZeroCrossings(const NumImage<T>&, NumImage<T>&, Connected);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
