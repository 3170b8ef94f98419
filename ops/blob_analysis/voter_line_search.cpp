#include "ops/blob_analysis/voter_line_search.h"

#include <cmath>
#include <cstdint>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

template <class T>
std::vector<HTLineResult> FindBestLinesOfVoters(const LineVoters& voters, HLParams& params, int nrLines,
                                                double minRDistance, double minPhiDistance, int minHits) {
    constexpr const char* kTransform = "HoughLineT";
    if (!CheckHLParams(kTransform, params)) return {};
    HLParams p = params;
    if (p.minR == p.maxR) p.deltaR = 1.0;
    if (p.minPhi == p.maxPhi) p.deltaPhi = 1.0;
    const double rows = (p.maxPhi - p.minPhi + p.deltaPhi) / p.deltaPhi + 0.5;
    const double cols = (p.maxR - p.minR + p.deltaR) / p.deltaR + 0.5;
    if (!(rows < 2147483648.0) || !(cols < 2147483648.0)) {
        RaiseOrDefer(kTransform, "accumulator too large: reduce the ranges or enlarge the steps");
        return {};
    }
    const std::int32_t nPhi = static_cast<std::int32_t>(rows), nR = static_cast<std::int32_t>(cols);
    if (!ImageSizeAllowed(nPhi, nR, sizeof(T))) {
        RaiseOrDefer(kTransform, ImageTooLargeMessage(nPhi, nR));
        return {};
    }
    params = p;
    NumImage<T> accumulator(nPhi, nR);
    if (!accumulator.IsInitialised()) return {};

    // Each angle's row of votes is its own: rows are shared out among the threads.
    ParallelRanges(UseParallel(OpCode::FindCornersRectangle, std::int64_t{nPhi} * static_cast<std::int64_t>(voters.xs.size())),
                   nPhi, [&](std::int64_t rowBegin, std::int64_t rowEnd) {
        const std::size_t n = voters.xs.size();
        const double* xs = voters.xs.data();
        const double* ys = voters.ys.data();
        std::vector<std::int32_t> columns(n);
        std::int32_t* col = columns.data();
        const double minR = p.minR, maxR = p.maxR, deltaR = p.deltaR, minPhi = p.minPhi, deltaPhi = p.deltaPhi;
        const std::int32_t width = nR;
        for (std::int64_t i = rowBegin; i < rowEnd; ++i) {
            const double phi = static_cast<std::int32_t>(i) * deltaPhi + minPhi;
            const double c = std::cos(phi), s = std::sin(phi);
            T* row = accumulator.GetFirstPixelPtr() + i * width;
            // The columns apart from the votes, so that this loop vectorises.
#pragma omp simd
            for (std::size_t k = 0; k < n; ++k) {
                const double r = xs[k] * c + ys[k] * s;
                const bool inside = r >= minR && r <= maxR;
                col[k] = static_cast<std::int32_t>(inside ? (r - minR) / deltaR + 0.5 : -1.0);
            }
            for (std::size_t k = 0; k < n; ++k)
                if (col[k] >= 0 && col[k] < width) row[col[k]] = static_cast<T>(row[col[k]] + T(1));
        }
    });
    if (DeferredErrorPending()) return {};
    return HTBestLines(accumulator, params, nrLines, minRDistance, minPhiDistance, minHits);
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template std::vector<HTLineResult> FindBestLinesOfVoters<T>(const LineVoters&, HLParams&, int, double, double, \
                                                             int);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
