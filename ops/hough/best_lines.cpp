/*
 * Reads lines out of a Hough accumulator whose columns are steps of r and whose rows are steps of
 * phi. Both searches first check that the accumulator's size fits the HLParams, then turn peak
 * positions into r, phi and hits through LineAt. HTBestLine takes the overall maximum; HTBestLines
 * sorts the local peaks by hits and accepts them greedily, skipping those close to a line already
 * taken.
 */
#include "ops/hough/best_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/hough/best_circles.h"
#include "ops/hough/peak_candidates.h"

namespace QZ_Korvcore_V3 {

namespace {
// The parameters are checked before LineAccumulatorSize derives the expected size from them.
template <class T>
bool AccumulatorValid(const char* name, const NumImage<T>& src, const HLParams& params) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "image src is not initialised"), false;
    if (!CheckHLParams(name, params)) return false;
    const HeightWidth size = LineAccumulatorSize(params);
    if (src.SameHeightWidth(size.height, size.width)) return true;
    RaiseOrDefer(name, "height and/width of src do not match with HLParams");
    return false;
}

// The refined column and row scale to r and phi: column 120.5 with deltaR 0.5 and minR -100 gives
// r = -39.75. Hits come from the unrefined peak pixel.
template <class T>
HTLineResult LineAt(const NumImage<T>& src, const XYCoord& position, const HLParams& p) {
    const Coord2D refined = CentreOfGravity3x3(src, position);
    return {refined.x * p.deltaR + p.minR, refined.y * p.deltaPhi + p.minPhi,
            CastToInt<int>(src.PixelAt(position.x, position.y))};
}
}  // namespace

template <class T>
HTLineResult HTBestLine(const NumImage<T>& src, const HLParams& params) {
    if (!AccumulatorValid("HTBestLine", src, params)) return {};
    const T* p = src.GetFirstPixelPtr();
    T best{};
    std::int64_t at = -1;
    // The strict comparison keeps the first of equal maxima and ignores values of 0 or below,
    // which leaves at = -1.
    for (std::int64_t k = 0; k < src.NrPixels(); ++k)
        if (p[k] > best) best = p[k], at = k;
    if (at < 0) return {};
    const XYCoord position{static_cast<std::int32_t>(at % src.GetWidth()), static_cast<std::int32_t>(at / src.GetWidth())};
    return LineAt(src, position, params);
}

template <class T>
std::vector<HTLineResult> HTBestLines(const NumImage<T>& src, const HLParams& params, int nrLines,
                                      double minRDistance, double minPhiDistance, int minHits) {
    if (!AccumulatorValid("HTBestLines", src, params)) return {};
    std::vector<HTLineResult> candidates;
    // EdgeExtend lets border pixels be peaks; CentreOfGravity3x3 returns those unrefined.
    for (const XYCoord& pos : hough_detail::PeakPositions(src, EdgeExtend, minHits))
        candidates.push_back(LineAt(src, pos, params));
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const HTLineResult& a, const HTLineResult& b) { return a.hits > b.hits; });

    std::vector<HTLineResult> accepted;
    // Two lines are close when near in r and near in phi, or near a half turn apart in phi.
    auto close = [&](const HTLineResult& q, const HTLineResult& p) {
        const double dPhi = std::fabs(q.phi - p.phi);
        // With minPhiDistance 0.05, phi 0.02 and 3.13 differ by 3.11, above pi - 0.05 (about
        // 3.09), so they count as near. Both tests are strict: a minRDistance of 0 makes no two
        // lines close.
        return std::fabs(q.r - p.r) < minRDistance &&
               (dPhi < minPhiDistance || dPhi > std::numbers::pi - minPhiDistance);
    };
    for (const HTLineResult& c : candidates) {
        // The first candidate is taken whatever nrLines is.
        if (!accepted.empty() && static_cast<int>(accepted.size()) >= nrLines) break;
        if (std::none_of(accepted.begin(), accepted.end(), [&](const HTLineResult& q) { return close(q, c); }))
            accepted.push_back(c);
    }
    return accepted;
}

#define KORV_INSTANTIATE(T)                                                   \
    template HTLineResult HTBestLine(const NumImage<T>&, const HLParams&); \
    template std::vector<HTLineResult> HTBestLines(const NumImage<T>&, const HLParams&, int, double, double, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
