/*
 * Finds edges by trying a set of masks at each pixel and keeping the largest response and the
 * direction value of the mask that gave it. Kirsch and Robinson supply only eight weights for
 * east; RunCompass turns these into eight masks and a matching list of directions and passes both
 * to TMEdgeDetection. There the source is extended, convolved once per mask into separate images,
 * and only then are the outputs resized and filled. Masks and directions are tied together by
 * index alone, so both lists must keep the same order.
 */
#include "ops/edges/compass_operators.h"

#include <type_traits>

#include "base/error.h"
#include "core/fix_edge.h"
#include "core/pixel_type_lists.h"
#include "ops/borders_draw/borders.h"
#include "ops/edges/edge_pixels.h"
#include "ops/filters/convolution.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr int kNrCompass = 8;
// Angles of the eight compass directions, east first, turning toward north (-y).
constexpr double kCompassAngles[kNrCompass] = {0.0, -0.7853981633974483, -1.5707963267948966, -2.356194490192345,
                                               3.141592653589793, 2.356194490192345, 1.5707963267948966,
                                               0.7853981633974483};

// The east mask's eight neighbours (clockwise from the top-left) turned k steps toward north.
std::vector<Mask<int>> CompassMasks(const int (&east)[8]) {
    // Neighbour cells clockwise from the top-left: (0,0) (0,1) (0,2) (1,2) (2,2) (2,1) (2,0) (1,0).
    static constexpr int kCell[8] = {0, 1, 2, 5, 8, 7, 6, 3};
    std::vector<Mask<int>> masks;
    // Example for k = 1 with Kirsch: the weights 5 at places 2, 3 and 4 (top-right, right,
    // bottom-right) move to places 1, 2 and 3 (top, top-right, right), which is the north-east
    // mask. The centre cell is not in kCell and stays 0.
    for (int k = 0; k < kNrCompass; ++k) {
        std::vector<int> cells(9, 0);
        // Turning toward north moves every weight one place anticlockwise.
        for (int i = 0; i < 8; ++i) cells[kCell[(i + 8 - k) % 8]] = east[i];
        masks.emplace_back(3, 3, 1, 1, std::move(cells));
    }
    return masks;
}

template <class T>
std::vector<T> CompassDirections(T gradientScale) {
    std::vector<T> values(kNrCompass, T(0));
    // Starts at 1 because the entry for east, angle 0, is already 0.
    for (int k = 1; k < kNrCompass; ++k) values[k] = edge_detail::ScaledDirection<T>(kCompassAngles[k], gradientScale);
    return values;
}

template <class T>
void RunCompass(const char* name, const int (&east)[8], const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir,
                Gradient gradient, T gradientScale) {
    // Tested here as well as in TMEdgeDetection so that the error carries the operator's own name.
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised");
    TMEdgeDetection(src, mag, dir, CompassMasks(east), CompassDirections(gradientScale), gradient);
}

// East masks, clockwise from the top-left neighbour.
constexpr int kKirschEast[8] = {-3, -3, 5, 5, 5, -3, -3, -3};
// These weights sum to 0, as do Kirsch's (five times -3 and three times 5), so a flat
// neighbourhood answers 0 to each mask and the tie gives it direction 0.
constexpr int kRobinsonEast[8] = {-1, 0, 1, 2, 1, 0, -1, -2};
}  // namespace

template <class T>
void TMEdgeDetection(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, const std::vector<Mask<int>>& masks,
                     const std::vector<T>& directions, Gradient gradient) {
    static constexpr const char* kName = "TMEdgeDetection";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    // Directions such as -pi/4 are negative and have no unsigned form; the magnitude alone is
    // still allowed.
    if (std::is_same_v<T, unsigned char> && gradient != GradientMagnitude)
        return RaiseOrDefer(kName, "edge detection for direction does not work for images with unsigned pixels");
    // The winning mask's index is used on directions without a further test, so a shorter list
    // would be read past its end. Surplus entries are ignored.
    if (masks.empty() || directions.size() < masks.size()) return RaiseOrDefer(kName, "no masks");
    for (const Mask<int>& m : masks) {
        if (m.size == 0) return RaiseOrDefer(kName, "mask.size == 0");
        if (m.height != masks[0].height || m.width != masks[0].width)
            return RaiseOrDefer(kName, "masks should be of same sizes");
    }

    NumImage<T> extended;
    // One extension serves all masks, which is why their sizes must agree. The loop below reads
    // src.NrPixels() values from each response, so the border added here has to match what
    // EdgeRemove takes off.
    ExtendBorder(src, extended, masks[0]);
    if (!extended.IsInitialised()) return;
    // All responses are held at once, so Kirsch and Robinson need eight images of working memory.
    std::vector<NumImage<T>> responses(masks.size());
    for (std::size_t k = 0; k < masks.size(); ++k) {
        Convolution(extended, responses[k], 1, EdgeRemove, masks[k]);
        if (!responses[k].IsInitialised()) return;
    }

    const bool writeMag = gradient != GradientDirection;
    const bool writeDir = gradient != GradientMagnitude;
    // From here on src is asked only for its size, so overwriting it as an output does no harm.
    // The contents may start uninitialised because the loop writes each pixel.
    if (writeMag) mag.ResizeUninitialised(src.GetHeightWidth());
    if (writeDir) dir.ResizeUninitialised(src.GetHeightWidth());
    if ((writeMag && !mag.IsInitialised()) || (writeDir && !dir.IsInitialised())) return;
    std::vector<const T*> cursors;
    for (const NumImage<T>& r : responses) cursors.push_back(r.GetFirstPixelPtr());
    T* m = writeMag ? mag.GetFirstPixelPtr() : nullptr;
    T* d = writeDir ? dir.GetFirstPixelPtr() : nullptr;
    const std::size_t nrMasks = masks.size();
    const std::int64_t n = src.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) {
        // Starts from the first response, not from 0, so that a pixel with only negative responses
        // still gets its true maximum: -4, -2, -7 gives -2 and mask 1. The comparison is signed,
        // so a strong negative response does not win.
        T best = cursors[0][i];
        std::size_t winner = 0;
        for (std::size_t k = 1; k < nrMasks; ++k)
            if (cursors[k][i] > best) {
                best = cursors[k][i];
                winner = k;
            }
        if (m) m[i] = best;
        if (d) d[i] = directions[winner];
    }
}

template <class T>
void Kirsch(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale) {
    RunCompass("Kirsch", kKirschEast, src, mag, dir, gradient, gradientScale);
}

template <class T>
void Robinson(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale) {
    RunCompass("Robinson", kRobinsonEast, src, mag, dir, gradient, gradientScale);
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template void TMEdgeDetection(const NumImage<T>&, NumImage<T>&, NumImage<T>&, const std::vector<Mask<int>>&, \
                                  const std::vector<T>&, Gradient);                                          \
    template void Kirsch(const NumImage<T>&, NumImage<T>&, NumImage<T>&, Gradient, T);                       \
    template void Robinson(const NumImage<T>&, NumImage<T>&, NumImage<T>&, Gradient, T);
// The template bodies are in this source file, so a pixel type outside this list compiles for a
// caller but does not link.
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
