/*
 * Checks line parameters, sizes an accumulator of angle rows by distance columns, and fills it
 * with votes. The plain transform collects the pixels of value 1 and lets each vote in every row,
 * through a vector kernel that is compiled once per SIMD target. The fast transform takes Scharr
 * gradients instead and votes only in the rows nearest to a pixel's gradient angle and its
 * opposite. Both run the checks, then the sizing, and only then write params and dest. The sine
 * and cosine tables have one entry per accumulator row.
 */
#include "ops/hough/line_hough.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so the macro must be set
// before that include. Code outside HWY_ONCE is therefore compiled several times and has to stay
// in the per-target namespace.
#define HWY_TARGET_INCLUDE "ops/hough/line_hough.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/hough/hough_votes.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The votes of the voters of src (height x width) into the accumulator acc (size, cleared),
// angle row by angle row. The columns of a block of voters are computed apart from the votes.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void VoteLines(const T* src, std::int32_t height, std::int32_t width, const double* cosPhi, const double* sinPhi,
               const HLParams& params, HeightWidth size, T* acc) {
    // Coordinates are gathered once, already as doubles, so the angle loop neither rescans the
    // image nor converts integers.
    std::vector<double> xs, ys;
    const T* pixel = src;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, ++pixel)
            if (hough_detail::IsVoter(*pixel)) xs.push_back(x), ys.push_back(y);
    const std::size_t voters = xs.size();
    const double minR = params.minR, maxR = params.maxR, deltaR = params.deltaR;
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::ScalableTag<double> d;
    const hn::Rebind<std::int32_t, decltype(d)> di;
    const std::size_t lanes = hn::Lanes(d);
    const auto low = hn::Set(d, minR), high = hn::Set(d, maxR), step = hn::Set(d, deltaR);
    const auto half = hn::Set(d, 0.5), outside = hn::Set(d, -1.0);
    // Without voters the loop is skipped, and the accumulator stays as cleared.
    for (std::int32_t i = 0; i < size.height && voters > 0; ++i) {
        const double c = cosPhi[i], s = sinPhi[i];
        const auto vc = hn::Set(d, c), vs = hn::Set(d, s);
        // The offset is widened first, since i * width can pass 2^31 in a large accumulator.
        T* row = acc + static_cast<std::int64_t>(i) * size.width;
        constexpr std::size_t kBlock = 512;
        std::int32_t cols[kBlock];
        for (std::size_t first = 0; first < voters; first += kBlock) {
            const std::size_t n = std::min(kBlock, voters - first);
            const double* bx = xs.data() + first;
            const double* by = ys.data() + first;
            // The columns in vector lanes (GCC kept this loop scalar), the last few one by one.
            // Inside the range a column is below 2^31, where the conversion truncates as the cast.
            std::size_t k = 0;
            // Lanes outside [minR, maxR] become -1 before the conversion, so no out-of-range
            // double reaches DemoteTo. Inside, adding 0.5 and truncating picks the nearest column:
            // with minR = 0 and deltaR = 2, r = 4.9 gives 2.95 and column 2, r = 5 gives 3.0 and
            // column 3. The scalar tail must keep the same formula.
            for (; k + lanes <= n; k += lanes) {
                const auto r = hn::Add(hn::Mul(hn::LoadU(d, bx + k), vc), hn::Mul(hn::LoadU(d, by + k), vs));
                const auto inside = hn::And(hn::Ge(r, low), hn::Le(r, high));
                const auto col = hn::IfThenElse(inside, hn::Add(hn::Div(hn::Sub(r, low), step), half), outside);
                hn::StoreU(hn::DemoteTo(di, col), di, cols + k);
            }
            for (; k < n; ++k) {
                const double r = bx[k] * c + by[k] * s;
                const bool inside = r >= minR && r <= maxR;
                cols[k] = static_cast<std::int32_t>(inside ? (r - minR) / deltaR + 0.5 : -1.0);
            }
            // Votes are cast one at a time because several voters of a block may share a column,
            // and a vector scatter would lose some of them. The upper bound catches a column that
            // floating-point rounding pushed past the last one.
            for (std::size_t k = 0; k < n; ++k)
                if (cols[k] >= 0 && cols[k] < size.width) hough_detail::Vote(row[cols[k]]);
        }
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

using hough_detail::Vote;

namespace {
constexpr double kSizeLimit = 2147483648.0;  // 2^31

// The steps of a range, as a double (no conversion yet).
double Steps(double low, double high, double delta) { return (high - low + delta) / delta + 0.5; }

// The adjusted record and the accumulator size, or false (reported) when it cannot be held.
bool SetUp(const char* name, const HLParams& params, int pixelSize, HLParams& adjusted, HeightWidth& size) {
    // Changes go into a copy, so the caller's params stay as they were if the size is refused.
    adjusted = params;
    if (adjusted.minR == adjusted.maxR) adjusted.deltaR = 1.0;
    if (adjusted.minPhi == adjusted.maxPhi) adjusted.deltaPhi = 1.0;
    // With minR = 0, maxR = 10 and deltaR = 4 the count is 14 / 4 + 0.5 = 4, for columns at 0, 4,
    // 8 and 12; r = 10 rounds to the last, which lies beyond maxR.
    const double rows = Steps(adjusted.minPhi, adjusted.maxPhi, adjusted.deltaPhi);
    const double cols = Steps(adjusted.minR, adjusted.maxR, adjusted.deltaR);
    // Tested as doubles before any cast, as converting a value of 2^31 or more to int32 is
    // undefined. The negated form also refuses NaN, which an infinite step produces.
    if (!(rows < kSizeLimit) || !(cols < kSizeLimit)) {
        RaiseOrDefer(name, "accumulator too large: reduce the ranges or enlarge the steps");
        return false;
    }
    size = HeightWidth(static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols));
    // Each side can fit an int32 while the image as a whole is still too large for its pixel size.
    if (!ImageSizeAllowed(size.height, size.width, pixelSize)) {
        RaiseOrDefer(name, ImageTooLargeMessage(size.height, size.width));
        return false;
    }
    return true;
}

// The column of distance r, or -1 when r is outside [minR, maxR] (or rounds past the last column).
inline std::int32_t ColumnOf(double r, const HLParams& p, std::int32_t nR) {
    // Written negated so that a NaN distance is refused too; the cast below then sees only values
    // within the checked range.
    if (!(r >= p.minR && r <= p.maxR)) return -1;
    const std::int32_t col = static_cast<std::int32_t>((r - p.minR) / p.deltaR + 0.5);
    return col < nR ? col : -1;
}

struct AngleTables {
    std::vector<double> sinPhi, cosPhi;
};

AngleTables TablesOf(const HLParams& p, std::int32_t nPhi) {
    AngleTables t;
    t.sinPhi.resize(static_cast<std::size_t>(nPhi));
    t.cosPhi.resize(static_cast<std::size_t>(nPhi));
    for (std::int32_t i = 0; i < nPhi; ++i) {
        // Multiplying by i, rather than adding deltaPhi repeatedly, keeps rounding errors from
        // building up over the rows.
        const double phi = i * p.deltaPhi + p.minPhi;
        t.sinPhi[static_cast<std::size_t>(i)] = std::sin(phi);
        t.cosPhi[static_cast<std::size_t>(i)] = std::cos(phi);
    }
    return t;
}

// The checks the transforms share; the accumulator is not touched yet.
template <class T>
bool Checked(const char* name, const NumImage<T>& src, const HLParams& params) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "image is not initialised"), false;
    return CheckHLParams(name, params);
}
}  // namespace

// The first broken rule wins, so the order of the chain decides the message. Most tests are
// negated to make NaN fail them; a NaN maxPhi passes the comparison with pi and is caught by the
// next rule, as maxPhi < minPhi.
bool CheckHLParams(const std::string& opName, const HLParams& p) {
    const char* message = nullptr;
    if (!(p.minR >= 0)) message = "InvalidOperand minR";
    else if (!(p.minR <= p.maxR)) message = "InvalidOperand maxR < minR";
    else if (!(p.deltaR > 0)) message = "InvalidOperand deltaR <= 0";
    else if (!(p.minPhi >= -std::numbers::pi / 2)) message = "InvalidOperand minPhi < -M_PI_2";
    else if (p.maxPhi > std::numbers::pi) message = "InvalidOperand maxPhi > M_PI";
    else if (!(p.minPhi <= p.maxPhi)) message = "InvalidOperand maxPhi < minPhi";
    else if (!(p.deltaPhi > 0)) message = "InvalidOperand deltaPhi <= 0";
    if (message == nullptr) return true;
    RaiseOrDefer(opName, message);
    return false;
}

// Needs no step adjustment: a range of one value gives delta / delta + 0.5 = 1.5, hence one row or
// column, whatever its finite step.
HeightWidth LineAccumulatorSize(const HLParams& p) {
    return HeightWidth(TruncToInt32(Steps(p.minPhi, p.maxPhi, p.deltaPhi)), TruncToInt32(Steps(p.minR, p.maxR, p.deltaR)));
}

template <class T>
void HoughLineT(const NumImage<T>& src, HLParams& params, NumImage<T>& dest) {
    static constexpr const char* kName = "HoughLineT";
    if (!Checked(kName, src, params)) return;
    HLParams p;
    HeightWidth size;
    if (!SetUp(kName, params, sizeof(T), p, size)) return;
    params = p;
    if (!hough_detail::ClearedAccumulator(dest, size)) return;

    const AngleTables t = TablesOf(p, size.height);
    KORV_DISPATCH(VoteLines<T>)(src.GetFirstPixelPtr(), src.GetHeight(), src.GetWidth(), t.cosPhi.data(),
                                t.sinPhi.data(), p, size, dest.GetFirstPixelPtr());
}

template <class T>
void FastHoughLineT(const NumImage<T>& src, HLParams& params, T edgeMin, NumImage<T>& dest) {
    static constexpr const char* kName = "FastHoughLineT";
    if (!Checked(kName, src, params)) return;
    // Decided at compile time, because HoughGradients has no instantiation for unsigned char and
    // the other branch would not link.
    if constexpr (std::is_same_v<T, unsigned char>) {
        return RaiseOrDefer(kName, "operator is not supported for ByteImages");
    } else {
        HLParams p;
        HeightWidth size;
        // Sized before the gradients are computed, so an oversized accumulator is refused without
        // that work.
        if (!SetUp(kName, params, sizeof(T), p, size)) return;
        NumImage<T> magnitude, direction;
        hough_detail::HoughGradients(src, magnitude, direction, edgeMin);
        if (!magnitude.IsInitialised() || !direction.IsInitialised()) return;
        params = p;
        if (!hough_detail::ClearedAccumulator(dest, size)) return;

        const AngleTables t = TablesOf(p, size.height);
        const double scale = static_cast<double>(hough_detail::kAngleScale<T>);
        // The row is the one nearest to theta, but the distance uses that row's tabulated angle:
        // with minPhi = 0 and deltaPhi = 0.1, theta = 0.26 votes in row 3 at angle 0.3. This keeps
        // the column consistent with the angle the row stands for.
        auto vote = [&](std::int32_t x, std::int32_t y, double theta) {
            if (!(theta >= p.minPhi && theta <= p.maxPhi)) return;
            const std::int32_t row = static_cast<std::int32_t>((theta - p.minPhi) / p.deltaPhi + 0.5);
            if (row >= size.height) return;
            const std::size_t i = static_cast<std::size_t>(row);
            const std::int32_t col = ColumnOf(x * t.cosPhi[i] + y * t.sinPhi[i], p, size.width);
            if (col >= 0) Vote(dest.PixelAt(col, row));
        };
        const T* mag = magnitude.GetFirstPixelPtr();
        const T* dir = direction.GetFirstPixelPtr();
        for (std::int32_t y = 0; y < src.GetHeight(); ++y) {
            for (std::int32_t x = 0; x < src.GetWidth(); ++x, ++mag, ++dir) {
                if (!(*mag >= edgeMin)) continue;
                // Undoes kAngleScale: with a scale of 10000, a stored 15000 is 1.5 radians.
                const double theta = static_cast<double>(*dir) / scale;
                vote(x, y, theta);
                // The opposite angle describes the same line with r negated, and since minR is at
                // least 0, a negative r gets no vote. Trying both angles thus finds the one with a
                // usable distance: theta = 2.0 is also tried as about -1.14, and -1.0 as about
                // 2.14.
                vote(x, y, theta > std::numbers::pi / 2 ? theta - std::numbers::pi : theta + std::numbers::pi);
            }
        }
    }
}

// Kept inside HWY_ONCE, so the instantiations are emitted in one pass only and not once per
// target.
#define KORV_INSTANTIATE(T)                                                      \
    template void HoughLineT(const NumImage<T>&, HLParams&, NumImage<T>&); \
    template void FastHoughLineT(const NumImage<T>&, HLParams&, T, NumImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
