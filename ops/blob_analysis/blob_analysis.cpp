#include "ops/blob_analysis/blob_analysis.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/scratch_memory.h"
#include "parallel/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/blob_bending_pass.h"
#include "ops/blob_analysis/blob_chain_passes.h"
#include "ops/blob_analysis/blob_distance_passes.h"
#include "ops/blob_analysis/blob_hole_passes.h"
#include "ops/blob_analysis/blob_feature_passes.h"
#include "ops/blob_analysis/blob_pixel_passes.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr const char* kAnalysisName = "GrayScaleBlobAnalysis";

// The buffer of the table the last call on this thread replaced, taken by the next call for its
// working table (kept by the scratch owner): records written into fresh memory pay a page fault
// every few records, more than the scan that fills them.
struct SpareTable {
    BlobAnalyseTab table;
    std::size_t Bytes() const { return table.capacity() * sizeof(BlobAnalyseResult); }
};

bool HasAny(const BlobAnalyseSet& set, std::initializer_list<BlobAnalyse> features) {
    for (const BlobAnalyse ba : features) {
        if (set.contains(ba)) return true;
    }
    return false;
}

// Which passes the requested features need.
struct Passes {
    bool moments, hu, extremes, grayStatistics, weighted;
    bool boundingBox, maxCord, polygon, perimeter, formFactor, chains, minCord, inCircle, bending;
    blob_passes::HoleFeatures holes;

    explicit Passes(const BlobAnalyseSet& s) {
        hu = HasAny(s, {BA_Hu1, BA_Hu2, BA_Hu3, BA_Hu4, BA_Hu5, BA_Hu6, BA_Hu7});
        boundingBox = HasAny(s, {BA_Left, BA_Top, BA_Right, BA_Bottom, BA_Length, BA_Breadth, BA_LengthBreadthRatio,
                                 BA_EllipsFit});
        maxCord = HasAny(s, {BA_MaxCord, BA_MaxCordC1, BA_MaxCordC2, BA_ExCircleCentre, BA_ExCircleC1,
                             BA_ExCircleC2, BA_ExCircleR});
        polygon = s.contains(BA_PolygonVertices);
        minCord = HasAny(s, {BA_MinCord, BA_MinCordC1, BA_MinCordC2});
        holes.count = s.contains(BA_NrOfHoles);
        holes.area = HasAny(s, {BA_AreaHoles, BA_AreaHolesRatio});
        holes.perimeter = s.contains(BA_PerimeterHoles);
        inCircle = HasAny(s, {BA_InCircleCentre, BA_InCircleC1, BA_InCircleC2, BA_InCircleR});
        formFactor = s.contains(BA_FormFactor);
        perimeter = formFactor || s.contains(BA_Perimeter);
        bending = HasAny(s, {BA_BendingEnergy, BA_Curvature});
        chains = boundingBox || maxCord || polygon || perimeter || bending;
        moments = hu || boundingBox || HasAny(s, {BA_CentreOfGravity, BA_Eccentricity, BA_Orientation, BA_Moments_xx,
                                   BA_Moments_xy, BA_Moments_yy, BA_MomentsScale_xx, BA_MomentsScale_xy,
                                   BA_MomentsScale_yy, BA_MomentsSR1, BA_MomentsSR2, BA_SumX, BA_SumXX, BA_SumXY,
                                   BA_SumY, BA_SumYY});
        // The chains start at each blob's topMostLeft.
        extremes = chains || HasAny(s, {BA_LeftMostTop, BA_LeftMostBottom, BA_RightMostTop, BA_RightMostBottom,
                                        BA_TopMostLeft, BA_TopMostRight, BA_BottomMostLeft, BA_BottomMostRight});
        grayStatistics = HasAny(s, {BA_MinPixel, BA_MaxPixel, BA_AveragePixel, BA_MedianPixel, BA_ModalPixel,
                                    BA_IsoData, BA_StandardDeviation});
        weighted = HasAny(s, {BA_SumPixels, BA_SumWX, BA_SumWY, BA_WeightedCoG});
    }
};

// A working table this large (in records) is made only for labels that are there: a few pixels
// of large values would otherwise size it by the largest value.
constexpr std::int64_t kCompactFromRecords = (std::int64_t{16} << 20) / sizeof(BlobAnalyseResult);

// When fewer than half the labels 1 .. nrBlobs have pixels: `compact` becomes the labelling with
// those labels numbered 1 .. K in their order, `originals` their values. Every other value stays
// distinct and in order (0 and below kept, above nrBlobs moved down to above K), so what a pass
// compares comes out the same. False when the labels are dense enough as they are.
template <class T>
bool CompactLabels(const IntImage<T>& labelled, std::int32_t nrBlobs, IntImage<T>& compact,
                   std::vector<std::int32_t>& originals) {
    const T* pixels = labelled.GetFirstPixelPtr();
    const std::int64_t n = labelled.NrPixels();
    std::vector<std::int32_t> newLabel(static_cast<std::size_t>(nrBlobs) + 1, 0);
    for (std::int64_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::int64_t>(pixels[i]);
        if (v >= 1 && v <= nrBlobs) newLabel[static_cast<std::size_t>(v)] = 1;
    }
    originals.clear();
    for (std::int32_t v = 1; v <= nrBlobs; ++v) {
        if (newLabel[static_cast<std::size_t>(v)] == 0) continue;
        originals.push_back(v);
        newLabel[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(originals.size());
    }
    const auto present = static_cast<std::int64_t>(originals.size());
    if (2 * present >= nrBlobs) return false;
    compact = labelled;  // size and connectivity
    T* to = compact.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::int64_t>(pixels[i]);
        if (v >= 1 && v <= nrBlobs) to[i] = static_cast<T>(newLabel[static_cast<std::size_t>(v)]);
        else if (v > nrBlobs) to[i] = static_cast<T>(v - nrBlobs + present);
    }
    return true;
}

}  // namespace

template <class T>
void GrayScaleBlobAnalysis(const IntImage<T>& labelledImage, const IntImage<T>& grayImage, const BlobAnalyseSet& set,
                           std::int32_t nrBlobs, BlobAnalyseTab& tab, SortOrder sortOrder, BlobAnalyse sortBA,
                           int useXOrY, const BlobAnalyseModifier& baMod) {
    if (!labelledImage.IsInitialised()) return RaiseOrDefer(kAnalysisName, "labelledImage is not initialised");
    if (!labelledImage.SameHeightWidth(grayImage))
        return RaiseOrDefer(kAnalysisName, "grayImage and labelledImage should have same height end width");
    const Connected connected = labelledImage.GetConnected();
    if (connected != Connected::EightConnected && connected != Connected::FourConnected)
        return RaiseOrDefer(kAnalysisName, "labelledImage is not labeled");
    if (sortOrder != NoSort && !set.contains(sortBA))
        return RaiseOrDefer(kAnalysisName, "sort criteria not in BlobAnalyse set");
    if (nrBlobs <= 0) {
        tab.clear();
        return;
    }
    // No labelled image holds more labels than pixels; a larger count can only come from a
    // single large pixel value, whose working table is refused rather than allocated.
    constexpr std::int32_t kAlwaysAllowed = 1 << 16;
    if (nrBlobs > kAlwaysAllowed && nrBlobs > labelledImage.NrPixels())
        return RaiseOrDefer(kAnalysisName, "nrBlobs larger than the number of pixels");
    if (nrBlobs > kCompactFromRecords) {
        IntImage<T> compact;
        std::vector<std::int32_t> originals;
        if (CompactLabels(labelledImage, nrBlobs, compact, originals)) {
            GrayScaleBlobAnalysis(compact, grayImage, set, static_cast<std::int32_t>(originals.size()), tab, sortOrder,
                                  sortBA, useXOrY, baMod);
            if (DeferredErrorPending()) return;
            for (BlobAnalyseResult& r : tab) r.label = originals[static_cast<std::size_t>(r.label) - 1];
            return;
        }
    }

    const Passes passes(set);
    const OpCode scanOp = passes.extremes ? OpCode::BACalcBasicExtremes : OpCode::BACalcBasic;
    // The table's records, the scans and their merges: loops one after another.
    ParallelSteps<struct BlobAnalysisSteps> steps(UseParallel(scanOp, labelledImage.NrPixels()),
                                                  labelledImage.NrPixels());
    // The records start over in the spare buffer, on the team when the scans run there: a
    // table of many blobs takes as long to write as a scan of the image. A piece of fewer
    // records than kRecordsPerPiece would cost less than handing it over.
    constexpr std::int64_t kRecordsPerPiece = 4096;
    const ScratchLease<SpareTable> spare;
    BlobAnalyseTab work = std::exchange(spare->table, BlobAnalyseTab{});
    work.resize(static_cast<std::size_t>(nrBlobs));
    ParallelRanges(UseParallel(scanOp, labelledImage.NrPixels()), nrBlobs, kRecordsPerPiece,
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t k = begin; k < end; ++k) {
            BlobAnalyseResult& r = work[static_cast<std::size_t>(k)];
            r = BlobAnalyseResult(static_cast<std::int32_t>(k) + 1);
            r.leftMostTop = r.rightMostTop = BlobAnalyseResult::kMaxInt;
            r.leftMostBottom = r.rightMostBottom = 0;
        }
    });

    blob_passes::CalcBasic(labelledImage, {passes.extremes, passes.moments, passes.hu}, work);
    std::vector<ChainCode> chains;
    if (passes.chains) blob_passes::CalcChainCodes(labelledImage, work, chains);
    if (passes.holes.count || passes.holes.area || passes.holes.perimeter)
        blob_passes::CalcHoles(labelledImage, passes.holes, work);
    if (passes.perimeter) blob_passes::CalcPerimeter(chains, passes.formFactor, work);
    if (passes.hu) blob_passes::CalcHuMoments(work);
    if (passes.boundingBox) blob_passes::CalcBoundingBox(chains, work);
    if (passes.polygon) blob_passes::CalcPolygonVertices(chains, baMod.approxPolygonMinDistance, work);
    if (passes.maxCord) blob_passes::CalcMaxCord(chains, work);
    if (passes.minCord) blob_passes::CalcMinCord(labelledImage, baMod.minMinCord, work);
    if (passes.inCircle) blob_passes::CalcInCircle(labelledImage, work);
    if (passes.grayStatistics) blob_passes::CalcGrayStatistics(labelledImage, grayImage, work);
    if (passes.weighted) blob_passes::WeightedCoG(labelledImage, grayImage, work);
    if (passes.bending) blob_passes::CalcBendingEnergy(grayImage, chains, baMod.bendingEnergyMaxEdgeDiff, work);
    // A pass inside an enclosing region leaves its error pending: the result stays as it was.
    if (DeferredErrorPending()) return;

    // The records of the labels present, in label order: the working table itself, compacted.
    std::erase_if(work, [](const BlobAnalyseResult& r) { return r.area < 1; });
    SortBlobAnalyseTab(work, sortOrder, sortBA, useXOrY);
    if (DeferredErrorPending()) return;
    tab.swap(work);
    spare->table = std::move(work);
}

template <class T>
void BlobAnalysis(const IntImage<T>& labelledImage, const BlobAnalyseSet& set, std::int32_t nrBlobs,
                  BlobAnalyseTab& tab, SortOrder sortOrder, BlobAnalyse sortBA, int useXOrY,
                  const BlobAnalyseModifier& baMod) {
    GrayScaleBlobAnalysis(labelledImage, labelledImage, set, nrBlobs, tab, sortOrder, sortBA, useXOrY, baMod);
}

#define KORV_INSTANTIATE(T)                                                                                       \
    template void GrayScaleBlobAnalysis(const IntImage<T>&, const IntImage<T>&, const BlobAnalyseSet&, std::int32_t, \
                                        BlobAnalyseTab&, SortOrder, BlobAnalyse, int, const BlobAnalyseModifier&);   \
    template void BlobAnalysis(const IntImage<T>&, const BlobAnalyseSet&, std::int32_t, BlobAnalyseTab&, SortOrder,  \
                               BlobAnalyse, int, const BlobAnalyseModifier&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
