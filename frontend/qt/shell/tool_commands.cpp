// The windows of the tool dialogs the main window opens: the analyse items' tool windows, the
// hand-made dialogs of the paramform items, and the dialogs that edit a script line again.
#include <QMdiArea>
#include <QToolBar>

#include "frontend/core/app/script_desktop_rules.h"
#include "frontend/core/dialogs/param_form.h"
#include "frontend/qt/masks/binary_mask_dialogs.h"
#include "frontend/qt/masks/convolution_dialog_view.h"
#include "frontend/qt/masks/roi_script_dialog_view.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/operation_views.h"
#include "frontend/qt/shell/qt_shell.h"
#include "frontend/qt/shell/tool_desktop_adapter.h"
#include "frontend/qt/tools/analyse_windows.h"
#include "frontend/qt/tools/blob_analysis_window.h"
#include "frontend/qt/tools/dynamic_tool_window.h"
#include "frontend/qt/tools/lens_tool_window.h"
#include "frontend/qt/tools/pixel_editor_window.h"
#include "frontend/qt/tools/roi_tool_window.h"
#include "frontend/qt/tools/threshold_tool_window.h"

namespace KorvaneQt {

namespace {

// A tool that holds its image window gives it back when its start fails after the lock.
template <class Window, class StartStep>
void StartOrClose(Window* window, StartStep start) {
    try {
        // The step must do its work before it returns, because only exceptions raised during this
        // call close the window. The bare throw below passes the original exception on, so the
        // caller can still report the failure.
        start(*window);
    } catch (...) {
        window->close();
        throw;
    }
}

}  // namespace

Korvane::ToolDesktop& MainWindow::ToolDesktop() { return *toolDesktop_; }

void MainWindow::TrackTool(QWidget* window) {
    // A QPointer turns null when its widget is deleted, so closed tools leave empty entries
    // behind. They are removed only when another tool is added, so code that walks the list
    // between calls must expect nulls.
    std::erase_if(toolWindows_, [](const QPointer<QWidget>& w) { return w == nullptr; });
    toolWindows_.emplace_back(window);
}

ToolPlacement MainWindow::Placement() {
    ToolPlacement placement;
    placement.mdi = mdi_;
    // Evaluated when the tool asks, not when the placement is made, so it follows the tool bar
    // being shown, hidden or resized. A missing or hidden bar gives a shift of 0. The callbacks
    // capture the main window, which must therefore outlive their use.
    placement.toolBarShift = [this] { return toolBar_ != nullptr && toolBar_->isVisible() ? toolBar_->width() : 0; };
    placement.activated = [this] { ToolWindowActivated(); };
    return placement;
}

bool MainWindow::ToolsStayOnTop() const { return Korvane::ToolWindowsStayOnTop(*ini_); }

void MainWindow::ToolWindowActivated() {
    // Reached through the activated callback that Placement hands out. The state is changed first,
    // because SyncMenus then carries it to the menus.
    menuState_->DisableImageMenus();
    SyncMenus();
}

ConvolutionDialogView& MainWindow::ConvolutionDialog() {
    // Created at first use and then kept, so each later call returns the same dialog with whatever
    // its model last held. Callers therefore run Init or SetCmdLine on the model before ShowModal.
    // The binary morphology and rank dialogs follow the same pattern.
    if (convolutionDialog_ == nullptr) convolutionDialog_ = new ConvolutionDialogView(*toolDesktop_, this);
    return *convolutionDialog_;
}

BinMorphDialogView& MainWindow::BinMorphDialog() {
    if (binMorphDialog_ == nullptr) binMorphDialog_ = new BinMorphDialogView(*toolDesktop_, this);
    return *binMorphDialog_;
}

RankDialogView& MainWindow::RankDialog() {
    if (rankDialog_ == nullptr) rankDialog_ = new RankDialogView(*toolDesktop_, this);
    return *rankDialog_;
}

RoiScriptDialogView& MainWindow::RoiScriptDialog() {
    // This dialog gets the initialisation file and not the tool desktop, so OpenDialogItem fetches
    // the finished line and inserts it into the script itself.
    if (roiScriptDialog_ == nullptr) roiScriptDialog_ = new RoiScriptDialogView(*ini_, this);
    return *roiScriptDialog_;
}

LensToolWindow& MainWindow::FishEyeTool() {
    // There is one fish-eye tool, reused while it exists, and it is tracked only on creation so
    // that reuse adds no second entry. The optical correction tool, by contrast, is built anew for
    // each request.
    if (fishEyeTool_ == nullptr) {
        fishEyeTool_ = new LensToolWindow(*toolDesktop_, Korvane::LensKind::FishEye, this);
        TrackTool(fishEyeTool_.data());
    }
    return *fishEyeTool_;
}

void MainWindow::OpenAnalyseWindow(Korvane::AnalyseItem item, ImageWindowHandle* image) {
    using A = Korvane::AnalyseItem;
    // A window may exist without a model, so both cases are folded into one null test. Returning
    // here keeps a tool from being created with nothing to work on.
    Korvane::ImageWindowModel* model = image != nullptr ? image->Model() : nullptr;
    if (model == nullptr) return;
    const bool onTop = ToolsStayOnTop();
    switch (item) {
        case A::Edit: {
            auto* editor = new PixelEditorWindow(*toolDesktop_, Placement());
            TrackTool(editor);
            // A failed transfer leaves the editor open, its grid hidden, holding the image.
            editor->Start(*model, onTop);
            break;
        }
        case A::Histogram:
        case A::HistogramRoi: {
            auto* histogram = new HistogramToolWindow(*toolDesktop_, Placement());
            TrackTool(histogram);
            // Connected before Start, so a window closed during the start is not missed. Naming
            // the histogram as the context ends the connection when the histogram is deleted.
            connect(this, &MainWindow::imageWindowClosed, histogram,
                    [histogram](const std::string& name) { histogram->ImageWindowClosed(name); });
            // The region comes from the image selected in the second role. The plain histogram
            // shares this branch and passes an empty name.
            const std::string roi = item == A::HistogramRoi ? selection_.NameOf(Korvane::ImageRole::Second) : "";
            StartOrClose(histogram, [&](HistogramToolWindow& w) { w.Start(*model, roi, onTop); });
            break;
        }
        case A::Pixels: {
            auto* inspector = new PixelInspectorWindow(*toolDesktop_, Placement());
            TrackTool(inspector);
            StartOrClose(inspector, [&](PixelInspectorWindow& w) { w.Start(*model, onTop); });
            break;
        }
        case A::ThresholdTool: {
            auto* tool = new ThresholdToolWindow(*toolDesktop_, Placement());
            TrackTool(tool);
            StartOrClose(tool, [&](ThresholdToolWindow& w) { w.Start(*model, onTop); });
            break;
        }
        case A::FishEyeTool:
            FishEyeTool().Start(*model);
            break;
        case A::OpticalCorrectionTool: {
            auto* tool = new LensToolWindow(*toolDesktop_, Korvane::LensKind::OpticalCorrection, this);
            TrackTool(tool);
            tool->Start(*model);
            break;
        }
        case A::DynamicTool: {
            auto* tool = new DynamicToolWindow(*toolDesktop_, this);
            TrackTool(tool);
            tool->Start(*model);
            break;
        }
        default:
            break;
    }
}

void MainWindow::OpenDialogItem(Korvane::ParamFormAction action, const std::string& section,
                                const Korvane::ActiveChild& child) {
    using P = Korvane::ParamFormAction;
    const bool onTop = ToolsStayOnTop();
    switch (action) {
        case P::Roi:
            // The kind of the active window picks the form: an image window gets the interactive
            // tool, a script window gets the dialog that writes a command line. With any other
            // kind the item does nothing.
            if (child.kind == Korvane::WindowKind::Image) {
                if (ImageWindowHandle* image = ActiveImageWindow()) image->HideTools();
                auto* tool = new RoiToolWindow(*toolDesktop_, this);
                TrackTool(tool);
                StartOrClose(tool, [](RoiToolWindow& w) { w.Start(); });
            } else if (child.kind == Korvane::WindowKind::Script) {
                RoiScriptDialogView& dialog = RoiScriptDialog();
                dialog.ShowModal();
                const std::string line = dialog.Model().GetNewCmdLine();
                // An empty line from the dialog leaves the script untouched.
                if (!line.empty()) toolDesktop_->InsertCmdLine(line);
            }
            break;
        case P::Convolution:
            // The accessor returns the same dialog both times, so Init prepares exactly the one
            // shown next. Without it the dialog would open with the values of its previous use,
            // perhaps those of a script line edited through EditCommand.
            ConvolutionDialog().Model().Init();
            ConvolutionDialog().ShowModal();
            break;
        case P::BinMorphology:
            BinMorphDialog().Model().Init(section);
            BinMorphDialog().ShowModal();
            break;
        case P::Rank:
            RankDialog().Model().Init(section);
            RankDialog().ShowModal();
            break;
        case P::BlobAnalyse:
        case P::GrayscaleBlobAnalyse: {
            ImageWindowHandle* image = ActiveImageWindow();
            // Tested before the window is built, so that no empty tool window is left behind. It
            // also makes the dereference of the model in the start step valid.
            if (image == nullptr || image->Model() == nullptr) break;
            auto* blobs = new BlobAnalysisToolWindow(*toolDesktop_, Placement());
            TrackTool(blobs);
            const bool gray = action == P::GrayscaleBlobAnalyse;
            StartOrClose(blobs, [&](BlobAnalysisToolWindow& w) { w.Start(*image->Model(), gray, onTop); });
            break;
        }
        default:
            break;
    }
}

// Loads the command into the dialog's model, shows the dialog, and reads the new line back into
// the same string. The parameter form does its own editing and its result is returned directly.
bool MainWindow::EditCommand(Korvane::CommandDialog dialog, const std::string&, std::string& command) {
    using D = Korvane::CommandDialog;
    switch (dialog) {
        case D::ParamForm:
            return Korvane::EditCmdLine(*shell_, *views_, *ini_, command);
        case D::Convolution:
            ConvolutionDialog().Model().SetCmdLine(command);
            ConvolutionDialog().ShowModal();
            command = ConvolutionDialog().Model().GetNewCmdLine();
            break;
        case D::BinaryMorphology:
            BinMorphDialog().Model().SetCmdLine(command);
            BinMorphDialog().ShowModal();
            command = BinMorphDialog().Model().GetNewCmdLine();
            break;
        case D::Rank:
            RankDialog().Model().SetCmdLine(command);
            RankDialog().ShowModal();
            command = RankDialog().Model().GetNewCmdLine();
            break;
        case D::Roi:
            RoiScriptDialog().Model().SetCmdLine(command);
            RoiScriptDialog().ShowModal();
            command = RoiScriptDialog().Model().GetNewCmdLine();
            break;
    }
    // An empty line means there is no new command. The caller's string has been overwritten by
    // then, so after false it no longer holds the old command.
    return !command.empty();
}

}  // namespace KorvaneQt
