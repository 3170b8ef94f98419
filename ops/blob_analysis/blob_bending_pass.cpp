/*
 * Measures how often and how strongly the grey-value edge direction jumps along traced blob
 * boundaries. The loop decodes a record's chain into image points, cuts the grey image at the
 * record's bounding box, takes the Scharr direction of that cut and compares it from point to
 * point. Areas, boxes and chains must be ready before, with chain i belonging to record i. Each
 * iteration builds its own images and writes only its own record.
 */
#include "ops/blob_analysis/blob_bending_pass.h"

#include <cstdlib>

#include "core/pixel_type_lists.h"
#include "ops/edges/gradient_operators.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::blob_passes {

namespace {
constexpr std::int32_t kDirectionScale = 1000;
constexpr std::int32_t kHalfTurn = 3141;  // pi in thousandths of a radian, truncated
}  // namespace

template <class T>
void CalcBendingEnergy(const IntImage<T>& gray, const std::vector<ChainCode>& chains, std::int32_t maxEdgeDiff,
                       BlobAnalyseTab& W) {
    ParallelFor(true, static_cast<std::int64_t>(W.size()), [&](std::int64_t i) {
        BlobAnalyseResult& r = W[static_cast<std::size_t>(i)];
        if (r.area < 2) return;
        XYCoordTab points;
        ChainCodeToXYCoordTab(chains[static_cast<std::size_t>(i)], points);
        // A label split under the image's connectivity traces no boundary: it bends nowhere.
        if (points.size() < 2) return;
        const std::int32_t h = r.bottom - r.top + 1, w = r.right - r.left + 1;
        IntImage<std::int32_t> cut(h, w);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                cut.PixelAt(x, y) = static_cast<std::int32_t>(gray.PixelAt(r.left + x, r.top + y));
        IntImage<std::int32_t> unusedMagnitude, direction;
        Scharr<std::int32_t>(cut, unusedMagnitude, direction, GradientDirection, kDirectionScale, 0);
        if (!direction.IsInitialised()) return;  // failed inside the region: raised after the loop
        // Boundary points are in image coordinates, the direction image starts at the box corner:
        // with left 10 and top 20, point (12, 21) reads pixel (2, 1).
        auto at = [&](const XYCoord& p) { return direction.PixelAt(p.x - r.left, p.y - r.top); };
        double sum = 0.0;
        std::int32_t count = 0;
        std::int32_t previous = at(points.back());
        // The last point against the first, then each point against the next, up to the
        // next-to-last point.
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            const std::int32_t current = at(points[k]);
            // The 64-bit difference cannot overflow, and the remainder stays below 3141, so it
            // fits 32 bits again. Directions 1600 and -1600 differ by 3200, which folds to 59.
            const std::int32_t change = static_cast<std::int32_t>(std::abs(std::int64_t{previous} - current) % kHalfTurn);
            if (change > maxEdgeDiff) {
                ++count;
                // Back to radians before squaring: a change of 700 adds 0.7 * 0.7 = 0.49.
                const double radians = static_cast<double>(change) / kDirectionScale;
                sum += radians * radians;
            }
            previous = current;
        }
        r.bendingEnergy = sum;
        r.curvature = count;
    });
}

#define KORV_INSTANTIATE(T)                                                                                 \
    template void CalcBendingEnergy(const IntImage<T>&, const std::vector<ChainCode>&, std::int32_t, \
                                    BlobAnalyseTab&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::blob_passes
