/*
 * Finds background regions enclosed by objects by labelling the inverted image inside a one-pixel
 * frame, so that whatever background reaches the border joins the frame's region. FindHoles
 * overwrites its image with a 0/1 mask of the holes; FillHoles runs it on a copy and merges that
 * mask into the original.
 */
#include "ops/blobs/holes.h"
#include "core/pixel_type_lists.h"

#include "base/error.h"
#include "core/image_operators.h"
#include "core/image_size.h"
#include "ops/blobs/label_blobs.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

// The connectivity applies to the background: with EightConnected, a zero pixel touching the
// outside only diagonally is no hole.
template <class T>
std::int32_t FindHoles(IntImage<T>& image, Connected connected) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("FindHoles", "image is not initialised");
        return 0;
    }
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    // The inverted image in a frame of background: the frame's region (label 1) is the
    // outside, every further label a hole.
    if (!ImageSizeAllowed(h + std::int64_t{2}, w + std::int64_t{2}, sizeof(T))) {
        RaiseOrDefer("FindHoles", ImageTooLargeMessage(h + std::int64_t{2}, w + std::int64_t{2}));
        return 0;
    }
    IntImage<T> work(h + 2, w + 2);
    if (!work.IsInitialised()) return 0;
    T* framed = work.GetFirstPixelPtr();
    const T* pix = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::FindHoles, work.NrPixels()), h + 2, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            T* row = framed + y * (w + 2);
            // The frame rows have no source row; y - 1 would index outside the image.
            if (y == 0 || y == h + 1) {
                for (std::int32_t x = 0; x < w + 2; ++x) row[x] = T(1);
                continue;
            }
            const T* in = pix + (y - 1) * w;
            row[0] = row[w + 1] = T(1);
            for (std::int32_t x = 0; x < w; ++x) row[x + 1] = in[x] == 0 ? T(1) : T(0);
        }
    });
    // A 3x3 ring around one zero gives label 1 for the frame and 2 for the centre, so n = 2 and
    // one hole is returned.
    const std::int32_t n = LabelBlobs(work, connected);
    if (n == 0) return 0;  // failed inside a parallel region
    T* out = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::Threshold, image.NrPixels()), h, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            const T* row = framed + (y + 1) * (w + 2) + 1;
            T* dest = out + y * w;
            for (std::int32_t x = 0; x < w; ++x) dest[x] = row[x] >= T(2) ? T(1) : T(0);
        }
    });
    return n - 1;
}

template <class T>
std::int32_t FillHoles(IntImage<T>& image, Connected connected) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("FillHoles", "image is not initialised");
        return 0;
    }
    IntImage<T> holes(image);
    const std::int32_t k = FindHoles(holes, connected);
    if (InParallelRegion() && DeferredErrorPending()) return 0;
    // Holes are zero in the image and so become 1, while object pixels are ORed with 0 and keep
    // their values.
    image |= holes;
    return k;
}

#define KORV_INSTANTIATE(T)                                       \
    template std::int32_t FindHoles(IntImage<T>&, Connected);     \
    template std::int32_t FillHoles(IntImage<T>&, Connected);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
