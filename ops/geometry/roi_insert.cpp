/*
 * Copies clipped rectangles of pixels between images, cutting one out or pasting one in. Both
 * directions check their arguments, clip the rectangle to the image it lies in, work out the
 * address of its first pixel and leave the copying to one shared row loop. Cutting out resizes its
 * destination and may split the rows over threads; pasting keeps the target's size and runs on the
 * calling thread.
 */
#include "ops/geometry/roi_insert.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "core/image_classes.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {
// The connectivity travels with a cut-out integer image.
template <class T>
void TakeConnected(const NumImage<T>& src, NumImage<T>& dest) {
    // Does nothing for non-integer pixels, or when either image is not an IntImage at run time.
    if constexpr (std::is_integral_v<T>) {
        const auto* intSrc = dynamic_cast<const IntImage<T>*>(&src);
        auto* intDest = dynamic_cast<IntImage<T>*>(&dest);
        if (intSrc != nullptr && intDest != nullptr) intDest->SetConnected(intSrc->GetConnected());
    }
}

// Copies `rows` rows of `cols` pixels; row r of `from` (row length fromWidth) lands on row r of
// `to` (row length toWidth).
template <class T>
void CopyRows(const T* from, std::int64_t fromWidth, T* to, std::int64_t toWidth, std::int64_t rows,
              std::int64_t cols) {
    // Does no clipping of its own: callers must pass rows and cols that fit both images.
    for (std::int64_t r = 0; r < rows; ++r) std::copy_n(from + r * fromWidth, cols, to + r * toWidth);
}
}  // namespace

template <class T>
void ROI(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& topLeft, const HeightWidth& size) {
    static constexpr const char* kName = "ROI";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    // Resizing dest below would disturb the pixels still to be read.
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (topLeft.x < 0 || topLeft.y < 0) return RaiseOrDefer(kName, "top or left < 0");
    if (size.height < 1 || size.width < 1) return RaiseOrDefer(kName, "height or width <= 0");
    const std::int32_t srcHeight = src.GetHeight(), srcWidth = src.GetWidth();
    if (topLeft.x >= srcWidth || topLeft.y >= srcHeight) return RaiseOrDefer(kName, "topLeft outside image");

    // topLeft lies inside src by now, so the differences are at least 1 and fit 32 bits. A width
    // of 20 at column 90 of a 100-wide source gives 10.
    const auto width = static_cast<std::int32_t>(std::min<std::int64_t>(size.width, srcWidth - topLeft.x));
    const auto height = static_cast<std::int32_t>(std::min<std::int64_t>(size.height, srcHeight - topLeft.y));
    if (height < 1 || width < 1) return RaiseOrDefer(kName, "resulting ROI image with width or height of zero");

    dest.Resize(HeightWidth(height, width));
    TakeConnected(src, dest);
    if (!dest.IsInitialised()) return;  // allocation failure, already reported

    // Widened to 64 bits before the multiplication, which could overflow 32 bits in a large image.
    const T* from = src.GetFirstPixelPtr() + static_cast<std::int64_t>(topLeft.y) * srcWidth + topLeft.x;
    T* to = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::ROI, dest.NrPixels()), height, [&](std::int64_t begin, std::int64_t end) {
        // Works for any split of the rows, since both pointers are moved on to row begin, each by
        // its own row length.
        CopyRows(from + begin * srcWidth, srcWidth, to + begin * width, width, end - begin, width);
    });
}

template <class T>
void Insert(NumImage<T>& image, const NumImage<T>& insertImage, XYCoord topLeft) {
    static constexpr const char* kName = "Insert";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    if (topLeft.x < 0 || topLeft.x >= width || topLeft.y < 0 || topLeft.y >= height)
        return RaiseOrDefer(kName, "topLeft is outside image");
    // Comes after the position check, so a topLeft outside image is reported even when there is
    // nothing to insert.
    if (!insertImage.IsInitialised()) return;

    const std::int64_t insertWidth = insertImage.GetWidth();
    const std::int64_t rows = std::min<std::int64_t>(height - topLeft.y, insertImage.GetHeight());
    const std::int64_t cols = std::min<std::int64_t>(width - topLeft.x, insertWidth);
    T* to = image.GetFirstPixelPtr() + static_cast<std::int64_t>(topLeft.y) * width + topLeft.x;
    if (insertImage.GetFirstPixelPtr() == image.GetFirstPixelPtr()) {
        // Source and target rows overlap: copy from the image as it was.
        const NumImage<T> before(insertImage);
        CopyRows(before.GetFirstPixelPtr(), insertWidth, to, width, rows, cols);
        return;
    }
    CopyRows(insertImage.GetFirstPixelPtr(), insertWidth, to, width, rows, cols);
}

#define KORV_INSTANTIATE(T)                                                                                   \
    template void ROI(const NumImage<T>&, NumImage<T>&, const XYCoord&, const HeightWidth&); \
    template void Insert(NumImage<T>&, const NumImage<T>&, XYCoord);
// The templates are defined in this file, so other files can link only the pixel types
// instantiated here.
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
