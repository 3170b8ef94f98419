#pragma once
// The windows of the tool dialogs that menu items open. An item whose window is not built yet is
// not offered: it stays disabled whatever the menu state says, and tells why in the status bar.
// WindowBuilt is the one switch per window; the issue that builds a window turns its line on.

#include <string>

#include "frontend/core/menus/menu_state.h"

namespace Korvane {

enum class DialogWindow {
    None,  // the item opens no such window
    Roi, Convolution, BinaryMorphology, Ranking, BlobAnalysis, GreyScaleBlobAnalysis,
    Histogram, HistogramRoi, Pixels, Edit, ThresholdTool, OpticalCorrectionTool, FishEyeTool,
    CameraSetup, CameraCalibration, PixelToWorld, FileDropCamera, MultiCoreProcessing
};

constexpr bool WindowBuilt(DialogWindow window) {
    switch (window) {
        case DialogWindow::None: return true;
        case DialogWindow::Roi: return true;
        case DialogWindow::Convolution: return true;
        case DialogWindow::BinaryMorphology: return true;
        case DialogWindow::Ranking: return true;
        case DialogWindow::BlobAnalysis: return true;
        case DialogWindow::GreyScaleBlobAnalysis: return true;
        case DialogWindow::Histogram: return true;
        case DialogWindow::HistogramRoi: return true;
        case DialogWindow::Pixels: return true;
        case DialogWindow::Edit: return true;
        case DialogWindow::ThresholdTool: return true;
        case DialogWindow::OpticalCorrectionTool: return true;
        case DialogWindow::FishEyeTool: return true;
        case DialogWindow::CameraSetup: return true;
        case DialogWindow::CameraCalibration: return true;
        case DialogWindow::PixelToWorld: return true;
        case DialogWindow::FileDropCamera: return true;
        case DialogWindow::MultiCoreProcessing: return true;
    }
    return true;
}

// The window of an operation section's paramform word ("roi", "convolution", "binmorphology",
// "rank", "blobanalyse", "grayscaleblobanalyse"); None for every other word.
DialogWindow WindowOfParamForm(const std::string& paramForm);
// The window a fixed item of the Analyse menu opens; None for the others.
DialogWindow WindowOfFixedItem(FixedItem item);

// What the status bar says of an item whose window is not built yet.
extern const char* const kWindowNotBuiltTip;

}  // namespace Korvane
