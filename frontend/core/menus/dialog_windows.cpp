/*
 * Maps menu items to the windows they open, by paramform word for operation items and by enum
 * value for fixed ones. The menu code passes the result to WindowBuilt to decide whether an item
 * may be enabled at all.
 */
#include "frontend/core/menus/dialog_windows.h"

namespace Korvane {

// A const at namespace scope is local to its source file unless declared extern, so the header's
// declaration has to be seen first.
const char* const kWindowNotBuiltTip = "not available yet: the window of this item is still to come";

DialogWindow WindowOfParamForm(const std::string& paramForm) {
    struct Entry {
        const char* word;
        DialogWindow window;
    };
    static constexpr Entry entries[] = {{"roi", DialogWindow::Roi},
                                        {"convolution", DialogWindow::Convolution},
                                        {"binmorphology", DialogWindow::BinaryMorphology},
                                        {"rank", DialogWindow::Ranking},
                                        {"blobanalyse", DialogWindow::BlobAnalysis},
                                        {"grayscaleblobanalyse", DialogWindow::GreyScaleBlobAnalysis}};
    for (const auto& entry : entries) {
        // The comparison is exact and case matters. An unknown word ends as None, which
        // WindowBuilt reports as true, so such an item stays available.
        if (paramForm == entry.word) return entry.window;
    }
    return DialogWindow::None;
}

DialogWindow WindowOfFixedItem(FixedItem item) {
    switch (item) {
        case FixedItem::Histogram: return DialogWindow::Histogram;
        case FixedItem::HistogramRoi: return DialogWindow::HistogramRoi;
        case FixedItem::Pixels: return DialogWindow::Pixels;
        case FixedItem::Edit: return DialogWindow::Edit;
        case FixedItem::ThresholdTool: return DialogWindow::ThresholdTool;
        case FixedItem::OpticalCorrectionTool: return DialogWindow::OpticalCorrectionTool;
        case FixedItem::FishEyeTool: return DialogWindow::FishEyeTool;
        default: return DialogWindow::None;
    }
}

}  // namespace Korvane
