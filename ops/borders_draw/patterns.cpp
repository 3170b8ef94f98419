/*
 * Draws grids of filled blocks or of full-length lines straight into the image's pixel array. Both
 * functions check their arguments, call ClearFirst, turn each repeat into a step with StepOf, then
 * walk the rows from the top. Covered decides whether a row belongs to the pattern, so overlapping
 * blocks do not cause a row to be written twice.
 */
#include "ops/borders_draw/patterns.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/error.h"
#include "ops/borders_draw/clear_first.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kNegativeRepeat = "repeatX or repeatY < 0";

// The distance between two blocks or lines; 0 repeats past the image's edge.
std::int64_t StepOf(int repeat, std::int64_t size) { return repeat == 0 ? size : repeat; }

// Whether position p lies in one of the runs [s, s + length) with s = start + j * step < size:
// the last run starting at or before p reaches farthest.
bool Covered(std::int64_t p, std::int64_t start, std::int64_t step, std::int64_t length) {
    // Needed because % keeps the sign of a negative dividend: with p 1, start 3 and step 5 the
    // remainder is -2, which would pass the test below.
    if (p < start) return false;
    // The remainder is the distance from the nearest run start at or before p. The step must be
    // above 0, which the callers ensure by refusing negative repeats and replacing 0 by the image
    // size.
    return (p - start) % step < length;
}
}  // namespace

template <class T>
void BlockPattern(NumImage<T>& image, const XYCoord& leftTop, int height, int width, const T& value, int repeatX,
                  int repeatY, ZeroOrOriginal zeroOrOriginal) {
    static constexpr const char* kName = "BlockPattern";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (leftTop.x < 0 || leftTop.y < 0) return RaiseOrDefer(kName, "leftTop.x or leftTop.y < 0");
    if (repeatX < 0 || repeatY < 0) return RaiseOrDefer(kName, kNegativeRepeat);
    ClearFirst(image, zeroOrOriginal);
    // An empty block draws nothing, but ClearFirst has already run by then.
    if (height <= 0 || width <= 0) return;
    const std::int64_t imageWidth = image.GetWidth(), imageHeight = image.GetHeight();
    const std::int64_t stepX = StepOf(repeatX, imageWidth), stepY = StepOf(repeatY, imageHeight);
    // The column runs of one block row, overlapping blocks merged.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    for (std::int64_t bx = leftTop.x; bx < imageWidth; bx += stepX) {
        const std::int64_t end = std::min(bx + width, imageWidth);
        // Block starts ascend, so only the last run can overlap or touch the new block. With
        // leftTop.x 0, width 5, repeatX 3 and an image 10 wide, the blocks at 0, 3, 6 and 9 merge
        // into the single run [0, 10).
        if (!runs.empty() && bx <= runs.back().second) runs.back().second = std::max(runs.back().second, end);
        else runs.emplace_back(bx, end);
    }
    T* pixels = image.GetFirstPixelPtr();
    const T v = value;
    for (std::int64_t y = leftTop.y; y < imageHeight; ++y) {
        // With leftTop.y 1, height 2 and repeatY 4 this keeps rows 1, 2, 5, 6 and so on; a height
        // of at least the step keeps each row from leftTop.y down.
        if (!Covered(y, leftTop.y, stepY, height)) continue;
        T* row = pixels + y * imageWidth;
        for (const auto& [begin, end] : runs) std::fill(row + begin, row + end, v);
    }
}

template <class T>
void LinePattern(NumImage<T>& image, int startX, int startY, const T& value, int repeatX, int repeatY,
                 ZeroOrOriginal zeroOrOriginal) {
    static constexpr const char* kName = "LinePattern";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (startX < 0 || startY < 0) return RaiseOrDefer(kName, "startx or starty < 0");
    if (repeatX < 0 || repeatY < 0) return RaiseOrDefer(kName, kNegativeRepeat);
    ClearFirst(image, zeroOrOriginal);
    const std::int64_t width = image.GetWidth(), height = image.GetHeight();
    const std::int64_t stepX = StepOf(repeatX, width), stepY = StepOf(repeatY, height);
    T* pixels = image.GetFirstPixelPtr();
    const T v = value;
    for (std::int64_t y = 0; y < height; ++y) {
        T* row = pixels + y * width;
        // A line is a run of length 1. The row is filled whole, so its column pixels need no
        // separate stores.
        if (Covered(y, startY, stepY, 1)) {
            std::fill(row, row + width, v);
            continue;
        }
        for (std::int64_t x = startX; x < width; x += stepX) row[x] = v;
    }
}

#define KORV_INSTANTIATE(T)                                                                                     \
    template void BlockPattern(NumImage<T>&, const XYCoord&, int, int, const T&, int, int, ZeroOrOriginal);    \
    template void LinePattern(NumImage<T>&, int, int, const T&, int, int, ZeroOrOriginal);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
