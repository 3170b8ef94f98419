/*
 * Selects holes of a binary image by the value of one blob feature and either leaves just those
 * holes in the image or fills them in. A hole is found as a blob of the inverted image: the input
 * is framed, inverted and labelled, the labelled regions are measured, and a table indexed by
 * label turns the labels back into 0 and 1. The filling variants run the finding one on a copy and
 * merge the result into the image. The input is written only in the last step, so an earlier
 * failure leaves it as it was.
 */
#include "ops/blob_analysis/specific_holes.h"

#include <vector>

#include "base/error.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/blobs/label_blobs.h"
#include "ops/borders_draw/borders.h"
#include "ops/integer/integer_point_ops.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {

// The hole features are those of the holes' own holes, and the polygon pass is not offered.
bool RefusedFeature(const char* operation, BlobAnalyse feature) {
    // The error may be deferred rather than raised, in which case control comes back here; true
    // tells the caller to return at once.
    if (feature == BA_AreaHoles || feature == BA_NrOfHoles) {
        RaiseOrDefer(operation, "BlobAnalyse BA_NrOfHoles and BA_AreaHoles can not be used");
        return true;
    }
    if (feature == BA_PolygonVertices) {
        RaiseOrDefer(operation, "does NOT support BA_PolygonVertices tool");
        return true;
    }
    return false;
}

// Failed inside a parallel region: the step left its error pending instead of raising.
bool StepFailed() { return InParallelRegion() && DeferredErrorPending(); }

// False covers both a deferred error and a result without pixels, so callers need a single test
// before they read `framed`.
template <class T>
bool Framed(const IntImage<T>& source, IntImage<T>& framed) {
    AddBorder<T>(source, framed, 1, 1, 1, 1, T{0});
    return !StepFailed() && framed.IsInitialised();
}

}  // namespace

template <class T>
std::int32_t FindSpecificGrayScaleHoles(IntImage<T>& image, const IntImage<T>& grayImage, Connected connected,
                                        BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                                        const BlobAnalyseModifier& baMod) {
    static constexpr const char* kName = "FindSpecificGrayScaleHoles";
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return 0;
    }
    if (RefusedFeature(kName, feature)) return 0;
    // The inverted image in a frame of background: the frame's region (label 1) is the outside,
    // every further label a hole.
    IntImage<T> work;
    if (!Framed(image, work)) return 0;
    // Identity is judged by the pixel pointer: an equal copy with its own pixels counts as a
    // separate grey image and gets its own frame, so that its pixels line up with those of `work`.
    const bool ownGray = grayImage.GetFirstPixelPtr() == image.GetFirstPixelPtr();
    IntImage<T> framedGray;
    if (!ownGray && !Framed(grayImage, framedGray)) return 0;
    // The frame has to be there before the inversion: its 0s become foreground and join all
    // background that reaches the image edge into one region. Without it, a background corner cut
    // off by an object would be taken for a hole.
    Not(work);
    // Every value other than EightConnected splits the background as FourConnected does, as for
    // all holes; the analysis needs the working image marked as labelled.
    const std::int32_t n = LabelBlobs(
        work, connected == Connected::EightConnected ? Connected::EightConnected : Connected::FourConnected);
    if (n == 0 || StepFailed()) return 0;

    const int xy = static_cast<int>(useXOrY);
    BlobAnalyseTab tab;
    // No sorting is needed, as the results are matched by their label and not by their position in
    // `tab`.
    GrayScaleBlobAnalysis(work, ownGray ? work : framedGray, BlobAnalyseSet{feature}, n, tab, NoSort, BA_Area, xy,
                          baMod);
    if (StepFailed()) return 0;
    // One entry per label, plus entry 0 for the object pixels. With n = 3, hole areas 3 (label 2)
    // and 10 (label 3) and the range 5 to 20, the table ends as {0, 0, 0, 1} and the count as 1.
    std::vector<T> selected(static_cast<std::size_t>(n) + 1, T{0});
    std::int32_t count = 0;
    for (const BlobAnalyseResult& r : tab) {
        const double v = BlobFieldToDouble(r, feature, xy);
        // Both ends of the range count as inside; with low above high nothing is selected and the
        // image becomes all 0.
        if (r.label != 1 && low <= v && v <= high) {  // NaN is in no range
            selected[static_cast<std::size_t>(r.label)] = T{1};
            ++count;
        }
    }

    // The look-up and the cut out of the frame in one pass.
    const std::int64_t h = image.GetHeight(), w = image.GetWidth();
    const T* labels = work.GetFirstPixelPtr();
    const T* table = selected.data();
    T* out = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::LUTVector, image.NrPixels()), h, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            // Framed rows are w + 2 long, and image pixel (0, 0) sits at (1, 1) in them: for w = 5
            // and y = 0 the row starts at index 1 * 7 + 1 = 8. Each thread writes its own rows and
            // only reads the labels and the table.
            const T* row = labels + (y + 1) * (w + 2) + 1;
            T* dest = out + y * w;
            for (std::int64_t x = 0; x < w; ++x) dest[x] = table[static_cast<std::size_t>(row[x])];
        }
    });
    return count;
}

// The checks are repeated here ahead of the copy, so that their errors carry this function's name.
template <class T>
std::int32_t FillSpecificGrayScaleHoles(IntImage<T>& image, const IntImage<T>& grayImage, Connected connected,
                                        BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                                        const BlobAnalyseModifier& baMod) {
    static constexpr const char* kName = "FillSpecificGrayScaleHoles";
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return 0;
    }
    if (RefusedFeature(kName, feature)) return 0;
    IntImage<T> holes(image);
    // The image as its own grey image stays so for the copy: grey values are the hole labels.
    const bool ownGray = grayImage.GetFirstPixelPtr() == image.GetFirstPixelPtr();
    // Passing `holes` as both arguments keeps the two pixel pointers equal, which is what the
    // callee tests.
    const std::int32_t k = FindSpecificGrayScaleHoles(holes, ownGray ? holes : grayImage, connected, feature, low,
                                                      high, useXOrY, baMod);
    if (StepFailed()) return 0;
    // Selected hole pixels are 0 in the image and 1 in `holes`, so the OR sets them and leaves the
    // others alone.
    image |= holes;
    return k;
}

template <class T>
std::int32_t FindSpecificHoles(IntImage<T>& image, Connected connected, BlobAnalyse feature, double low, double high,
                               UseXOrY useXOrY, const BlobAnalyseModifier& baMod) {
    return FindSpecificGrayScaleHoles(image, image, connected, feature, low, high, useXOrY, baMod);
}

template <class T>
std::int32_t FillSpecificHoles(IntImage<T>& image, Connected connected, BlobAnalyse feature, double low, double high,
                               UseXOrY useXOrY, const BlobAnalyseModifier& baMod) {
    return FillSpecificGrayScaleHoles(image, image, connected, feature, low, high, useXOrY, baMod);
}

// The template bodies are in this source file, so each pixel type needs its explicit
// instantiations here.
#define KORV_INSTANTIATE(T)                                                                                    \
    template std::int32_t FindSpecificGrayScaleHoles(IntImage<T>&, const IntImage<T>&, Connected, BlobAnalyse, \
                                                     double, double, UseXOrY, const BlobAnalyseModifier&);    \
    template std::int32_t FillSpecificGrayScaleHoles(IntImage<T>&, const IntImage<T>&, Connected, BlobAnalyse, \
                                                     double, double, UseXOrY, const BlobAnalyseModifier&);    \
    template std::int32_t FindSpecificHoles(IntImage<T>&, Connected, BlobAnalyse, double, double, UseXOrY,     \
                                            const BlobAnalyseModifier&);                                       \
    template std::int32_t FillSpecificHoles(IntImage<T>&, Connected, BlobAnalyse, double, double, UseXOrY,     \
                                            const BlobAnalyseModifier&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
