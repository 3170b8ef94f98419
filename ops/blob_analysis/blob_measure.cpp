/*
 * Replaces labels by feature values in three steps. The analysis measures the one requested
 * feature for the labels up to the image's maximum, the results go into a table indexed by label,
 * and the pixels are then mapped through that table in place. The checks and everything that can
 * raise an error come before the first pixel is written.
 */
#include "ops/blob_analysis/blob_measure.h"

#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/image_statistics.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kMeasureName = "GrayScaleBlobMeasure";

// The measured value of one record as a pixel value: its low-order bits.
template <class T>
T MeasureValue(const BlobAnalyseResult& r, BlobAnalyse feature, T factor, int useXOrY) {
    const BAR_Conv& conv = GetBARConv();
    std::int32_t value = 0;
    switch (conv.Type(feature)) {
        case BAR_Int: value = conv.ToInt(r, feature); break;
        // With factor 10, a value of 2.46 becomes 24.6 + 0.5 = 25.1 and is stored as 25, so the
        // factor can keep decimals an integer pixel would lose.
        case BAR_Double: value = TruncToInt32(conv.ToDouble(r, feature) * static_cast<double>(factor) + 0.5); break;
        case BAR_XYCoord: {
            const XYCoord c = conv.ToXYCoord(r, feature);
            value = useXOrY == 0 ? c.x : c.y;
            break;
        }
        case BAR_Coord2D: {
            const Coord2D c = conv.ToCoord2D(r, feature);
            value = TruncToInt32((useXOrY == 0 ? c.x : c.y) + 0.5);
            break;
        }
        // If the error is deferred, control goes on with value 0; the caller checks for a pending
        // error before it paints.
        default: RaiseOrDefer(kMeasureName, "unknown blob analyse result code");
    }
    // In an 8-bit type, 300 ends up as 44.
    return static_cast<T>(value);
}
}  // namespace

template <class T>
void GrayScaleBlobMeasure(IntImage<T>& labelledImage, const IntImage<T>& grayImage, BlobAnalyse feature, T factor,
                          int useXOrY, const BlobAnalyseModifier& baMod) {
    if (!labelledImage.IsInitialised()) return RaiseOrDefer(kMeasureName, "labelledImage is not initialised");
    if (!labelledImage.SameHeightWidth(grayImage))
        return RaiseOrDefer(kMeasureName, "labelledImage and grayImage should have same height and width");
    const auto maxLabel = static_cast<std::int32_t>(MaxPixel<T>(labelledImage));

    BlobAnalyseTab tab;
    GrayScaleBlobAnalysis(labelledImage, grayImage, BlobAnalyseSet{feature}, maxLabel, tab, NoSort, BA_Area, useXOrY,
                          baMod);
    if (DeferredErrorPending()) return;
    // This has to precede the table, because a negative maximum would turn into a huge size.
    if (maxLabel <= 0) return;  // no label: the table has no entries besides the background

    // Indexed by the label itself, hence one slot more than the highest label; a slot that no
    // record fills stays 0.
    std::vector<T> lut(static_cast<std::size_t>(maxLabel) + 1, T{0});
    for (const BlobAnalyseResult& r : tab) lut[static_cast<std::size_t>(r.label)] = MeasureValue(r, feature, factor, useXOrY);
    if (DeferredErrorPending()) return;

    T* pixels = labelledImage.GetFirstPixelPtr();
    const T* table = lut.data();
    // Ranges can run in parallel because each pixel depends only on its own old value and on the
    // table, which is no longer changed.
    ParallelRanges(UseParallel(OpCode::LUTVector, labelledImage.NrPixels()), labelledImage.NrPixels(),
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            const auto v = static_cast<std::int32_t>(pixels[i]);
            // A negative value would index before the table; the upper end is covered because
            // maxLabel is the image's maximum.
            if (v >= 0) pixels[i] = table[v];
        }
    });
}

template <class T>
void BlobMeasure(IntImage<T>& labelledImage, BlobAnalyse feature, T factor, int useXOrY,
                 const BlobAnalyseModifier& baMod) {
    // Passing one image in both roles works because the grey values are read during the analysis,
    // before any label is overwritten.
    GrayScaleBlobMeasure(labelledImage, labelledImage, feature, factor, useXOrY, baMod);
}

#define KORV_INSTANTIATE(T)                                                                                   \
    template void GrayScaleBlobMeasure(IntImage<T>&, const IntImage<T>&, BlobAnalyse, T, int,                 \
                                       const BlobAnalyseModifier&);                                           \
    template void BlobMeasure(IntImage<T>&, BlobAnalyse, T, int, const BlobAnalyseModifier&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
