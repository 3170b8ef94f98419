/*
 * Deletes blobs or labels from an integer image in place, by two routes. The border functions
 * build a 0/1 mask of the chosen sides, reduce a copy of the image to what touches that mask and
 * subtract the copy. The feature functions measure a labelled image, turn one decision per record
 * into a table indexed by label, and only then rewrite the pixels through the table. Blob forms
 * label the image first, while label forms take the pixel values as labels. Measuring has to
 * finish before the rewrite, because the grey image may be the image itself.
 */
#include "ops/blob_analysis/blob_removal.h"

#include <algorithm>
#include <vector>

#include "base/error.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/blob_expression.h"
#include "ops/blobs/label_blobs.h"
#include "ops/blobs/mask_combination.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/borders_draw/set_borders.h"
#include "ops/ordinal/image_statistics.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {

// A 0/1 image of the image's size with the chosen sides set.
template <class T>
IntImage<T> BorderMask(const IntImage<T>& image, Border border) {
    // The border call sets only the chosen sides, so the fill with 0 is what gives the interior
    // its value.
    IntImage<T> mask(image.GetHeightWidth());
    SetAllPixels<T>(mask, T{0});
    SetBorders<T>(mask, T{1}, border);
    return mask;
}

// What a kept label becomes in the table.
enum class KeepAs { One, Label };

// Measures `set` for the labels 1 .. n and turns the decisions removeIf(record) into a table
// indexed by label: 0 for a removed label and the background, 1 or the label itself for the
// others. The table reaches the largest label that has a record: every positive pixel value
// has one. Returns false when a step failed inside a parallel region.
template <class T, class RemoveIf>
bool Decisions(const IntImage<T>& labelled, const IntImage<T>& grayImage, std::int32_t n, const BlobAnalyseSet& set,
               int useXOrY, const BlobAnalyseModifier& baMod, KeepAs keep, std::vector<T>& table,
               std::int32_t& removed, RemoveIf&& removeIf) {
    BlobAnalyseTab tab;
    GrayScaleBlobAnalysis(labelled, grayImage, set, n, tab, NoSort, BA_Area, useXOrY, baMod);
    if (DeferredErrorPending()) return false;
    // Entries are found by r.label and not by position, so the order of the records does not
    // matter. Records 1, 2 and 3 with 2 removed give {0, 1, 0, 1} for KeepAs::One and {0, 1, 0, 3}
    // for KeepAs::Label.
    std::int32_t largest = 0;
    for (const BlobAnalyseResult& r : tab) largest = std::max(largest, r.label);
    // The one extra entry is for value 0, the background. Without records the table is empty,
    // which ApplyDecisions takes as nothing to do.
    table.assign(tab.empty() ? 0 : static_cast<std::size_t>(largest) + 1, T{0});
    removed = 0;
    for (const BlobAnalyseResult& r : tab) {
        const bool remove = removeIf(r);
        // removeIf can leave a deferred error behind, as a failing expression does, and its answer
        // then means nothing. The table is only partly filled at this point, so callers must not
        // apply it after false.
        if (InParallelRegion() && DeferredErrorPending()) return false;
        if (remove) ++removed;
        table[static_cast<std::size_t>(r.label)] =
            remove ? T{0} : keep == KeepAs::Label ? static_cast<T>(r.label) : T{1};
    }
    return true;
}

// One feature in [low, high] (NaN is in no range).
template <class T>
bool RangeDecisions(const IntImage<T>& labelled, const IntImage<T>& grayImage, std::int32_t n, BlobAnalyse feature,
                    double low, double high, UseXOrY useXOrY, const BlobAnalyseModifier& baMod, KeepAs keep,
                    std::vector<T>& table, std::int32_t& removed) {
    // The same coordinate choice goes to the measurement and to the reading of the field below;
    // the two have to agree.
    const int xy = static_cast<int>(useXOrY);
    return Decisions(labelled, grayImage, n, BlobAnalyseSet{feature}, xy, baMod, keep, table, removed,
                     [&](const BlobAnalyseResult& r) {
        // Both ends belong to the range: with low 10 and high 20, the values 10 and 20 are removed
        // and 20.5 stays. With low above high nothing is removed.
        const double v = BlobFieldToDouble(r, feature, xy);
        return low <= v && v <= high;
    });
}

// The expression true.
template <class T>
bool ExpressionDecisions(const IntImage<T>& labelled, const IntImage<T>& grayImage, std::int32_t n,
                         const BlobAnalyseSet& set, const blob_expression::TokenList& tokens,
                         const BlobAnalyseModifier& baMod, std::vector<T>& table, std::int32_t& removed) {
    // Evaluate sees only the measured record, so `set` must hold the features that `tokens` refers
    // to. Parse fills the two together, and they should be passed on as a pair.
    return Decisions(labelled, grayImage, n, set, 0, baMod, KeepAs::One, table, removed,
                     [&](const BlobAnalyseResult& r) { return blob_expression::Evaluate(r, tokens); });
}

// Every labelled pixel becomes its entry; negative pixels carry no label and stay.
template <class T>
void ApplyDecisions(IntImage<T>& image, const std::vector<T>& table) {
    if (table.empty()) return;
    T* pixels = image.GetFirstPixelPtr();
    const T* entries = table.data();
    const auto size = static_cast<std::uint32_t>(table.size());
    // A pixel's new value depends only on its own old value and on the table, which is not written
    // here, so the ranges can run in any order.
    ParallelRanges(UseParallel(OpCode::LUTVector, image.NrPixels()), image.NrPixels(),
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            // A negative value wraps to a very large unsigned one, -1 to 4294967295, so the single
            // comparison below rejects negatives and values past the table alike. Background
            // pixels read entry 0 and stay 0.
            const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(pixels[i]));
            if (v < size) pixels[i] = entries[v];
        }
    });
}

// Removes from the labelled image the labels whose features the expression selects; the number
// removed. The image is no longer a labelling afterwards.
template <class T>
std::int32_t RemoveByExpression(IntImage<T>& image, const IntImage<T>& grayImage, std::int32_t n,
                                const BlobAnalyseSet& set, const blob_expression::TokenList& tokens,
                                const BlobAnalyseModifier& baMod) {
    std::vector<T> table;
    std::int32_t removed = 0;
    // The image has only been read so far, so on failure it goes back exactly as this function
    // received it, labelled if the caller labelled it.
    if (!ExpressionDecisions(image, grayImage, n, set, tokens, baMod, table, removed)) return 0;
    ApplyDecisions(image, table);
    // The kept labels have all become 1, so their values no longer tell blobs apart. The mark is
    // set even when nothing was removed, because the relabelling to 1 happens in that case too.
    image.SetConnected(Connected::NotConnected);
    return removed;
}

}  // namespace

// Works on a 0/1 image. With the left side chosen, the row 1 1 0 1 0 gives the touching part 1 1 0
// 0 0, and the subtraction leaves 0 0 0 1 0.
template <class T>
void RemoveBorderBlobs(IntImage<T>& image, Connected connected, Border border) {
    if (!image.IsInitialised()) return RaiseOrDefer("RemoveBorderBlobs", "image is not initialised");
    const IntImage<T> mask = BorderMask(image, border);
    // BlobAnd overwrites its first argument, so it gets a copy; the subtraction still needs the
    // original pixels.
    IntImage<T> touching(image);
    BlobAnd(touching, mask, connected);
    // After a deferred error the contents of `touching` cannot be relied on, so the subtraction is
    // skipped and the image stays as it was.
    if (InParallelRegion() && DeferredErrorPending()) return;
    image -= touching;
}

// The copy keeps the label values themselves instead of ones, so subtracting cancels them to 0.
// With the left side chosen, the row 3 3 0 5 becomes 0 0 0 5. Pixels of value 3 elsewhere go too,
// connected to the side or not.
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
    // From here on the image holds labels in place of its original pixels, and a later error does
    // not undo that.
    const std::int32_t n = LabelBlobs(image, connected);
    if (DeferredErrorPending()) return 0;
    std::vector<T> table;
    std::int32_t removed = 0;
    // Suppose labels 1 and 2 have areas 20 and 80 and the range is 1 to 50. The table becomes {0,
    // 0, 1}: the pixels of label 1 turn 0, those of label 2 turn 1, and the result is 1.
    if (!RangeDecisions(image, grayImage, n, feature, low, high, useXOrY, baMod, KeepAs::One, table, removed)) return 0;
    ApplyDecisions(image, table);
    image.SetConnected(Connected::NotConnected);
    return removed;
}

// The labelling runs before the measurement reads the grey values, so grey features see label
// numbers and not the pixels passed in. In a blob labelled 4 every grey value is 4.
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
    // The largest value serves as the label count, so gaps in the numbering are allowed.
    const auto n = static_cast<std::int32_t>(MaxPixel<T>(image));
    std::vector<T> table;
    std::int32_t removed = 0;
    // KeepAs::Label lets survivors keep their numbers. Removing 2 from 1, 2, 3 leaves 1 and 3
    // without renumbering, so the result is still a labelling and `Connected` needs no change.
    if (!RangeDecisions(image, grayImage, n, feature, low, high, useXOrY, baMod, KeepAs::Label, table, removed))
        return 0;
    ApplyDecisions(image, table);
    return removed;
}

template <class T>
std::int32_t RemoveLabels(IntImage<T>& image, BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                          const BlobAnalyseModifier& baMod) {
    return RemoveGrayScaleLabels(image, image, feature, low, high, useXOrY, baMod);
}

template <class T>
std::int32_t RemoveGrayScaleBlobsExp(IntImage<T>& image, const IntImage<T>& grayImage, Connected connected,
                                     const std::string& exp, const BlobAnalyseModifier& baMod) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("RemoveGrayScaleBlobsExp", "image is not initialised");
        return 0;
    }
    // The expression is parsed before anything touches the image, so a syntax error cannot leave
    // it labelled. Parsing also yields the feature set that limits what is measured.
    BlobAnalyseSet set;
    blob_expression::TokenList tokens;
    blob_expression::Parse(exp, set, tokens);
    if (DeferredErrorPending()) return 0;
    // As in the range form: refused before the labelling, which would mark the image NotConnected.
    if (connected != Connected::EightConnected && connected != Connected::FourConnected) {
        RaiseOrDefer("GrayScaleBlobAnalysis", "labelledImage is not labeled");
        return 0;
    }
    const std::int32_t n = LabelBlobs(image, connected);
    if (DeferredErrorPending()) return 0;
    // The shared last step also serves the label form; this caller differs only in having labelled
    // the image itself.
    return RemoveByExpression(image, grayImage, n, set, tokens, baMod);
}

template <class T>
std::int32_t RemoveBlobsExp(IntImage<T>& image, Connected connected, const std::string& exp,
                            const BlobAnalyseModifier& baMod) {
    return RemoveGrayScaleBlobsExp(image, image, connected, exp, baMod);
}

// Unlike the range form for labels, survivors do not keep their numbers: they all become 1 and the
// image ends up NotConnected. A caller that needs the labels afterwards must keep a copy.
template <class T>
std::int32_t RemoveGrayScaleLabelsExp(IntImage<T>& image, const IntImage<T>& grayImage, const std::string& exp,
                                      const BlobAnalyseModifier& baMod) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("RemoveGrayScaleLabelsExp", "image is not initialised");
        return 0;
    }
    const auto n = static_cast<std::int32_t>(MaxPixel<T>(image));
    BlobAnalyseSet set;
    blob_expression::TokenList tokens;
    blob_expression::Parse(exp, set, tokens);
    if (DeferredErrorPending()) return 0;
    return RemoveByExpression(image, grayImage, n, set, tokens, baMod);
}

template <class T>
std::int32_t RemoveLabelsExp(IntImage<T>& image, const std::string& exp, const BlobAnalyseModifier& baMod) {
    return RemoveGrayScaleLabelsExp(image, image, exp, baMod);
}

// The template bodies live in this source file, so other files can link only against the pixel
// types instantiated here. A changed signature has to be changed in this list, in the definition
// and in the header together.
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
                                       const BlobAnalyseModifier&);                                              \
    template std::int32_t RemoveGrayScaleBlobsExp(IntImage<T>&, const IntImage<T>&, Connected, const std::string&,  \
                                                  const BlobAnalyseModifier&);                                    \
    template std::int32_t RemoveBlobsExp(IntImage<T>&, Connected, const std::string&, const BlobAnalyseModifier&);  \
    template std::int32_t RemoveGrayScaleLabelsExp(IntImage<T>&, const IntImage<T>&, const std::string&,           \
                                                   const BlobAnalyseModifier&);                                   \
    template std::int32_t RemoveLabelsExp(IntImage<T>&, const std::string&, const BlobAnalyseModifier&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
