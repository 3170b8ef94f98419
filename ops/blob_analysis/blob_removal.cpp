#include "ops/blob_analysis/blob_removal.h"

#include <vector>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/blobs/label_blobs.h"
#include "ops/blobs/mask_combination.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/borders_draw/set_borders.h"
#include "ops/ordinal/image_statistics.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {

// A 0/1 image of the image's size with the chosen sides set.
template <class T>
IntImage<T> BorderMask(const IntImage<T>& image, Border border) {
    IntImage<T> mask(image.GetHeightWidth());
    SetAllPixels<T>(mask, T{0});
    SetBorders<T>(mask, T{1}, border);
    return mask;
}

// Measures one feature for the labels 1 .. n and turns the decisions into a table indexed by
// label: 0 for a removed label and the background, `keep` or the label itself for the others.
// Returns false when the measurement failed inside a parallel region.
template <class T>
bool RangeDecisions(const IntImage<T>& labelled, const IntImage<T>& grayImage, std::int32_t n, BlobAnalyse feature,
                    double low, double high, UseXOrY useXOrY, const BlobAnalyseModifier& baMod, bool keepLabel,
                    std::vector<T>& table, std::int32_t& removed) {
    const int xy = static_cast<int>(useXOrY);
    BlobAnalyseTab tab;
    GrayScaleBlobAnalysis(labelled, grayImage, BlobAnalyseSet{feature}, n, tab, NoSort, BA_Area, xy, baMod);
    if (DeferredErrorPending()) return false;
    table.assign(n > 0 ? static_cast<std::size_t>(n) + 1 : 0, T{0});
    removed = 0;
    for (const BlobAnalyseResult& r : tab) {
        const double v = BlobFieldToDouble(r, feature, xy);
        const bool inRange = low <= v && v <= high;  // NaN is in no range
        if (inRange) ++removed;
        table[static_cast<std::size_t>(r.label)] = inRange ? T{0} : keepLabel ? static_cast<T>(r.label) : T{1};
    }
    return true;
}

// Every pixel 0 .. table size - 1 becomes its entry; negative pixels carry no label and stay.
template <class T>
void ApplyDecisions(IntImage<T>& image, const std::vector<T>& table) {
    if (table.empty()) return;
    T* pixels = image.GetFirstPixelPtr();
    const T* entries = table.data();
    ParallelRanges(UseParallel(OpCode::LUTVector, image.NrPixels()), image.NrPixels(),
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            const auto v = static_cast<std::int32_t>(pixels[i]);
            if (v >= 0) pixels[i] = entries[v];
        }
    });
}

}  // namespace

template <class T>
void RemoveBorderBlobs(IntImage<T>& image, Connected connected, Border border) {
    if (!image.IsInitialised()) return RaiseOrDefer("RemoveBorderBlobs", "image is not initialised");
    const IntImage<T> mask = BorderMask(image, border);
    IntImage<T> touching(image);
    BlobAnd(touching, mask, connected);
    if (InParallelRegion() && DeferredErrorPending()) return;
    image -= touching;
}

template <class T>
void RemoveBorderLabels(IntImage<T>& image, Border border) {
    if (!image.IsInitialised()) return RaiseOrDefer("RemoveBorderLabels", "image is not initialised");
    const IntImage<T> mask = BorderMask(image, border);
    IntImage<T> touching(image);
    LabelAnd(touching, mask);
    if (InParallelRegion() && DeferredErrorPending()) return;
    image -= touching;
}

template <class T>
std::int32_t RemoveGrayScaleBlobs(IntImage<T>& image, const IntImage<T>& grayImage, Connected connected,
                                  BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                                  const BlobAnalyseModifier& baMod) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("RemoveGrayScaleBlobs", "image is not initialised");
        return 0;
    }
    // The measurement would refuse the image the labelling marks NotConnected; refusing first
    // leaves the image as it was.
    if (connected != Connected::EightConnected && connected != Connected::FourConnected) {
        RaiseOrDefer("GrayScaleBlobAnalysis", "labelledImage is not labeled");
        return 0;
    }
    const std::int32_t n = LabelBlobs(image, connected);
    if (DeferredErrorPending()) return 0;
    std::vector<T> table;
    std::int32_t removed = 0;
    if (!RangeDecisions(image, grayImage, n, feature, low, high, useXOrY, baMod, false, table, removed)) return 0;
    ApplyDecisions(image, table);
    image.SetConnected(Connected::NotConnected);
    return removed;
}

template <class T>
std::int32_t RemoveBlobs(IntImage<T>& image, Connected connected, BlobAnalyse feature, double low, double high,
                         UseXOrY useXOrY, const BlobAnalyseModifier& baMod) {
    return RemoveGrayScaleBlobs(image, image, connected, feature, low, high, useXOrY, baMod);
}

template <class T>
std::int32_t RemoveGrayScaleLabels(IntImage<T>& image, const IntImage<T>& grayImage, BlobAnalyse feature,
                                   double low, double high, UseXOrY useXOrY, const BlobAnalyseModifier& baMod) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("RemoveGrayScaleLabels", "image is not initialised");
        return 0;
    }
    const auto n = static_cast<std::int32_t>(MaxPixel<T>(image));
    std::vector<T> table;
    std::int32_t removed = 0;
    if (!RangeDecisions(image, grayImage, n, feature, low, high, useXOrY, baMod, true, table, removed)) return 0;
    ApplyDecisions(image, table);
    return removed;
}

template <class T>
std::int32_t RemoveLabels(IntImage<T>& image, BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                          const BlobAnalyseModifier& baMod) {
    return RemoveGrayScaleLabels(image, image, feature, low, high, useXOrY, baMod);
}

#define KORV_INSTANTIATE(T)                                                                                      \
    template void RemoveBorderBlobs(IntImage<T>&, Connected, Border);                                            \
    template void RemoveBorderLabels(IntImage<T>&, Border);                                                      \
    template std::int32_t RemoveGrayScaleBlobs(IntImage<T>&, const IntImage<T>&, Connected, BlobAnalyse, double, \
                                               double, UseXOrY, const BlobAnalyseModifier&);                     \
    template std::int32_t RemoveBlobs(IntImage<T>&, Connected, BlobAnalyse, double, double, UseXOrY,             \
                                      const BlobAnalyseModifier&);                                               \
    template std::int32_t RemoveGrayScaleLabels(IntImage<T>&, const IntImage<T>&, BlobAnalyse, double, double,   \
                                                UseXOrY, const BlobAnalyseModifier&);                            \
    template std::int32_t RemoveLabels(IntImage<T>&, BlobAnalyse, double, double, UseXOrY,                      \
                                       const BlobAnalyseModifier&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
