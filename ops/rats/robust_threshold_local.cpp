/*
 * Builds a threshold per pixel from a pyramid of tile sums. The finest tiles are summed first,
 * JoinLevels adds them up to the root, and AssignThresholds then walks back down, so that a tile
 * with too few edges inherits from its parent. The finest thresholds become a small image that is
 * zoomed to full size. The order matters: the root must hold its sums and pass the edge test
 * before thresholds are assigned, because its mean is divided by its edge sum.
 */
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "core/transform_options.h"
#include "ops/geometry/bilinear.h"
#include "ops/ordinal/thresholds.h"
#include "ops/rats/rats_byte_sums.h"
#include "ops/rats/rats_edges.h"
#include "ops/rats/robust_threshold.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

using rats_detail::EdgeImage;
using rats_detail::ErrorRecorded;

namespace {
// Beyond this depth no image has a pixel per finest tile (a side of 2^16 squared is 2^32 pixels).
constexpr int kMaxLevels = 15;

// The two sums are filled on the way up the pyramid, the threshold on the way down. Brace
// initialisation depends on this member order.
struct Tile {
    double edgeSum = 0.0;
    double weightedSum = 0.0;
    double threshold = 0.0;
};

// The checks of the arguments, in their order; the first failure's message, or nullptr.
template <class T>
const char* RefusalOf(const OrdImage<T>& image, T minEdge, double minAvgEdges, int nrLevels) {
    if (!image.IsInitialised()) return "image is not initialised";
    // Written as a negated comparison so that a NaN is refused too; the next check does the same.
    if (!(minEdge > T(0))) return "minEdge <= 0";
    if (!(minAvgEdges >= 0.0)) return "minAvgEdges < 0";
    if (nrLevels < 1) return " nrLevels < 1";
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    // Must come before the shift below, which would overflow for large nrLevels.
    if (nrLevels > kMaxLevels) return "to many nrLevels, area == 0";
    const std::int32_t n = std::int32_t{1} << nrLevels;
    // Catches sides shorter than the tile count. If just one side is too short, as in 8 x 4 with n
    // = 8, the next check refuses it.
    if (height / n == 0 && width / n == 0) return "to many nrLevels, area == 0";
    // Past this point every level divides the side exactly and a finest tile is at least one pixel
    // wide.
    if (height % n != 0 || width % n != 0 || height != width)
        return "only square images and (height % 2**nrLevels) must be zero";
    return nullptr;
}

// The finest level: per tile the sum of the magnitudes and of pixel x magnitude, both in double
// and in the tile's row order, so every split of the tiles among threads gives the same sums.
template <class T>
void FinestTiles(const OrdImage<T>& image, const OrdImage<T>& edges, std::int32_t tilesPerSide,
                 std::vector<Tile>& tiles) {
    const std::int32_t side = image.GetHeight() / tilesPerSide;
    const std::int32_t width = image.GetWidth();
    const T* pixels = image.GetFirstPixelPtr();
    const T* magnitudes = edges.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::SumFloatPixels, image.NrPixels()), static_cast<std::int64_t>(tiles.size()),
                [&](std::int64_t k) {
        // Tile number to top left pixel: with 4 tiles per side of 8 pixels each, k = 6 gives top =
        // 6 / 4 * 8 = 8 and left = 6 % 4 * 8 = 16.
        const std::int64_t top = k / tilesPerSide * side, left = k % tilesPerSide * side;
        double edgeSum = 0.0, weighted = 0.0;
        for (std::int64_t y = top; y < top + side; ++y) {
            const T* p = pixels + y * width + left;
            const T* e = magnitudes + y * width + left;
            for (std::int32_t x = 0; x < side; ++x) {
                const double m = static_cast<double>(e[x]);
                edgeSum += m;
                weighted += static_cast<double>(p[x]) * m;
            }
        }
        // Each k writes its own element, so the threads need no lock.
        tiles[static_cast<std::size_t>(k)] = Tile{edgeSum, weighted, 0.0};
    });
}

// Each coarser level from its four children, added in the order (2r, 2c+1), (2r, 2c),
// (2r+1, 2c), (2r+1, 2c+1).
void JoinLevels(std::vector<std::vector<Tile>>& levels) {
    // The decrement happens in the test, so the body runs from the second finest level down to 0
    // without the unsigned index wrapping inside it.
    for (std::size_t level = levels.size() - 1; level-- > 0;) {
        const std::int64_t a = std::int64_t{1} << level, b = a * 2;
        const std::vector<Tile>& children = levels[level + 1];
        for (std::int64_t k = 0; k < a * a; ++k) {
            // Index of the upper left child. For a = 2, b = 4, k = 3 it is 2 * (4 * 1 + 1) = 10,
            // row 2 and column 2 of the 4 x 4 level; the others are 11, 14 and 15.
            const std::int64_t c00 = 2 * (b * (k / a) + k % a);
            const Tile& t01 = children[c00 + 1];
            const Tile& t00 = children[c00];
            const Tile& t10 = children[c00 + b];
            const Tile& t11 = children[c00 + b + 1];
            Tile& parent = levels[level][k];
            // Floating-point addition is not associative, so another order could change the last
            // bits for the wider pixel types.
            parent.edgeSum = t01.edgeSum + t00.edgeSum + t10.edgeSum + t11.edgeSum;
            parent.weightedSum = t01.weightedSum + t00.weightedSum + t10.weightedSum + t11.weightedSum;
        }
    }
}

// Level by level from the root: a tile with edges enough has its own weighted mean, any other
// its parent's threshold.
void AssignThresholds(std::vector<std::vector<Tile>>& levels, std::int32_t height, std::int32_t width,
                      double minAvgEdges) {
    // The caller has already checked that the root's edge sum is above 0, so this division is
    // defined.
    Tile& root = levels[0][0];
    root.threshold = root.weightedSum / root.edgeSum;
    for (std::size_t level = 1; level < levels.size(); ++level) {
        const std::int64_t perSide = std::int64_t{1} << level;
        // Pixels per tile times minAvgEdges: a 64 x 64 image at level 2 has 16 x 16 tiles, so
        // minAvgEdges = 2 asks for 512.
        const double least = static_cast<double>(height / perSide) * minAvgEdges * static_cast<double>(width / perSide);
        const std::vector<Tile>& parents = levels[level - 1];
        for (std::int64_t k = 0; k < perSide * perSide; ++k) {
            Tile& tile = levels[level][k];
            const std::int64_t r = k / perSide, c = k % perSide;
            // With minAvgEdges = 0 the first test passes for an empty tile; the second keeps it
            // from dividing by zero. In the other branch, row 3, column 2 of a 4 x 4 level reads
            // parent 1 * 2 + 1 = 3.
            if (tile.edgeSum >= least && tile.edgeSum > 0.0)
                tile.threshold = tile.weightedSum / tile.edgeSum;
            else
                tile.threshold = parents[(r / 2) * (perSide / 2) + c / 2].threshold;
        }
    }
}
}  // namespace

template <class T>
double RATSLocal(const OrdImage<T>& image, OrdImage<T>& thresholdImage, T minEdge, double minAvgEdges,
                 int nrLevels) {
    static constexpr const char* kName = "RATSLocal";
    if (const char* refusal = RefusalOf(image, minEdge, minAvgEdges, nrLevels)) {
        RaiseOrDefer(kName, refusal);
        return 0.0;
    }
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    const std::int32_t tilesPerSide = std::int32_t{1} << nrLevels;
    // The weighted sums read the source, which may be the threshold image itself: resizing to its
    // own size keeps its pixels.
    thresholdImage.Resize(HeightWidth(height, width));

    // Level L holds 4^L tiles in row order, from the single root to the finest level at the back.
    std::vector<std::vector<Tile>> levels(static_cast<std::size_t>(nrLevels) + 1);
    for (int level = 0; level <= nrLevels; ++level)
        levels[static_cast<std::size_t>(level)].resize(std::size_t{1} << (2 * level));
    if constexpr (sizeof(T) == 1) {
        // Integer sums: the double sums of any order.
        const std::vector<rats_detail::EdgeSums> sums = rats_detail::ByteTileSums(image, minEdge, tilesPerSide);
        // EdgeSums and Tile list their two sums in opposite order, hence the swap.
        for (std::size_t k = 0; k < sums.size(); ++k)
            levels.back()[k] = Tile{static_cast<double>(sums[k].edges), static_cast<double>(sums[k].weighted), 0.0};
    } else {
        OrdImage<T> edges;
        // The error is already recorded, so nothing more is raised.
        if (!EdgeImage(image, nullptr, minEdge, edges)) return 0.0;
        FinestTiles(image, edges, tilesPerSide, levels.back());
    }
    JoinLevels(levels);

    const Tile& root = levels[0][0];
    // Tests the whole image as one tile: 64 x 64 pixels with minAvgEdges = 2 need an edge sum of
    // 8192. On failure thresholdImage has been resized but holds no thresholds.
    if (!(root.edgeSum > 0.0) || root.edgeSum < static_cast<double>(image.NrPixels()) * minAvgEdges) {
        RaiseOrDefer(kName, "can not find specified edges");
        return 0.0;
    }
    AssignThresholds(levels, height, width, minAvgEdges);

    // One pixel per finest tile, in the same row order as the tiles. The source is no longer read
    // from here on, so Zoom may overwrite it when it is also thresholdImage.
    OrdImage<T> small(tilesPerSide, tilesPerSide);
    const std::vector<Tile>& finest = levels.back();
    for (std::size_t k = 0; k < finest.size(); ++k) small.GetFirstPixelPtr()[k] = NumericCast<T>(finest[k].threshold);
    const double factor = static_cast<double>(height / tilesPerSide);
    Zoom(small, thresholdImage, factor, factor, PixelInterpolation::BilinearPixelInterpolation);
    return root.edgeSum;
}

template <class T>
double ThresholdRATSLocal(OrdImage<T>& image, T minEdge, double minAvgEdges, int nrLevels,
                          ObjectBrightness brightness) {
    // Checked here as well so that the error carries this operation's name rather than
    // RATSLocal's.
    if (!image.IsInitialised()) {
        RaiseOrDefer("ThresholdRATSLocal", "image is not initialised");
        return 0.0;
    }
    // A separate image keeps the source pixels intact for the comparison in ThresholdLocal.
    OrdImage<T> thresholds;
    const double edgeSum = RATSLocal(image, thresholds, minEdge, minAvgEdges, nrLevels);
    // Inside a parallel region a failure returns normally, so it has to be caught before image is
    // changed.
    if (ErrorRecorded()) return 0.0;
    ThresholdLocal(image, thresholds, brightness);
    return edgeSum;
}

#define KORV_INSTANTIATE(T)                                                                      \
    template double RATSLocal(const OrdImage<T>&, OrdImage<T>&, T, double, int);                 \
    template double ThresholdRATSLocal(OrdImage<T>&, T, double, int, ObjectBrightness);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
