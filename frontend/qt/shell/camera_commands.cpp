// The camera menu's dialogs (set-up, recorder, file-drop camera, calibration, pixel to world),
// the server menu's multi-core processing dialog, and the main window as their host.
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>

#include "frontend/core/image/image_window_model.h"
#include "frontend/core/link/local_file_cmds.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/qt/cameras/calibration_windows.h"
#include "frontend/qt/cameras/camera_setup_dialog.h"
#include "frontend/qt/cameras/file_drop_window.h"
#include "frontend/qt/cameras/recorder_window.h"
#include "frontend/qt/dialogs/options_dialog.h"
#include "frontend/qt/multicore/mcp_window.h"
#include "frontend/qt/shell/camera_hosts.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/menu_operations.h"
#include "frontend/qt/shell/qt_shell.h"
#include "frontend/qt/shell/tool_desktop_adapter.h"

namespace KorvaneQt {

// --- The set-up dialog's host

Korvane::Shell& MainCameraHost::GetShell() { return window_.Shell(); }
Korvane::TInitFile& MainCameraHost::Ini() { return window_.Ini(); }
Korvane::RequestLink& MainCameraHost::Requests() { return *window_.requests_; }
Korvane::Prompt& MainCameraHost::Questions() { return *window_.prompt_; }

Korvane::HistogramData MainCameraHost::Histogram(const std::string& image) {
    return window_.Link().GetHistogram(image, "", "HistogramFrequency");
}

// The action is switched directly, then the tool buttons and menus are brought into line. A
// missing action is skipped, but the updates still run.
void MainCameraHost::SetupItemEnabled(bool enabled) {
    if (QAction* setup = window_.Action("CameraSetup")) setup->setEnabled(enabled);
    window_.State().UpdateToolButtons();
    window_.SyncMenus();
}

// Sets the three actions alone; unlike SetupItemEnabled, it refreshes neither tool buttons nor
// menus.
void MainCameraHost::CameraItemsEnabled(bool enabled) {
    for (const char* name : {"CameraSnapshot", "CameraContinuous", "RecorderItem"}) {
        if (QAction* item = window_.Action(name)) item->setEnabled(enabled);
    }
}

void MainCameraHost::SnapshotRois() { window_.SnapshotRois(); }

// On false both output strings keep their previous contents, so the caller must test the result
// before using them.
bool MainCameraHost::ActiveImage(std::string& name, std::string& type) {
    ImageWindowHandle* image = window_.ActiveImageWindow();
    if (image == nullptr) return false;
    name = image->ImageName();
    type = image->ImageType();
    return true;
}

void MainCameraHost::DisplayImage(const std::string& name) {
    // A window made for the image becomes the active child, as every new child does: the
    // continuous rounds take the histogram of the active image window. One there is stays
    // where it is.
    const bool made = window_.ImageWindowNamed(name) == nullptr;
    // made has to be worked out before this call, which can create the window. Showing the same
    // name again while its window exists passes false.
    window_.ToolDesktop().DisplayImage(name, made);
}

// The state changes first and the menus are synced after it, so the sync works from the new state.
// The next two methods keep the same order.
void MainCameraHost::LockMenus() {
    window_.State().LockMenus();
    window_.SyncMenus();
}

void MainCameraHost::UnlockMenus() {
    window_.State().UnlockMenus();
    window_.SyncMenus();
}

void MainCameraHost::EnableAllMenus() {
    window_.State().EnableAllMenus();
    window_.SyncMenus();
}

// Takes the same route as the activation of a tool window, so the two cases cannot drift apart.
void MainCameraHost::DisableImageMenus() { window_.ToolWindowActivated(); }

int MainCameraHost::SetImageCreation(int index) { return window_.Options()->SetImageCreation(index); }

std::string MainCameraHost::ExecTimeText() { return window_.ExecTimePanel()->text().toStdString(); }

// Pending events are handled inside this call: a window may close or a menu command run before it
// returns. Callers must not rely on window pointers obtained earlier.
void MainCameraHost::ProcessMessages() { QApplication::processEvents(); }

bool MainCameraHost::ToolsStayOnTop() { return window_.ToolsStayOnTop(); }

// --- The file-drop camera's host

Korvane::Shell& MainFileDropHost::GetShell() { return window_.Shell(); }
Korvane::TInitFile& MainFileDropHost::Ini() { return window_.Ini(); }

void MainFileDropHost::ReadImage(const std::string& extension, const std::string& fileName, const std::string& image) {
    Korvane::TServerInterface& link = window_.Link();
    // The comparison is exact and in lower case. A "raw" file is read as ENVI, and whatever is not
    // bmp, raw or png goes to the JPEG reader.
    if (extension == "bmp") {
        Korvane::LReadBMP(link, fileName, image);
    } else if (extension == "raw") {
        Korvane::LMCReadENVI(link, fileName, image);
    } else if (extension == "png") {
        Korvane::LReadPNG(link, fileName, image);
    } else {
        Korvane::LReadJPG(link, fileName, image);
    }
}

bool MainFileDropHost::ImageWindowExists(const std::string& image) { return window_.ImageWindowNamed(image) != nullptr; }

// Nothing happens when no window has the old name or when its handle has no model. The rename goes
// through the model, not the handle.
void MainFileDropHost::ChangeImageName(const std::string& oldName, const std::string& newName) {
    if (ImageWindowHandle* image = window_.ImageWindowNamed(oldName)) {
        if (Korvane::ImageWindowModel* model = image->Model()) model->ChangeImageName(newName);
    }
}

void MainFileDropHost::ShowScriptImage(const std::string& image) {
    ImageWindowHandle* shown = window_.ShowImage(image, true);
    // An image that already has the script role is not selected again, so showing it repeatedly
    // does not repeat the selection. A null result leaves the current script image in place.
    if (shown != nullptr && window_.Selection().Get(Korvane::ImageRole::Script) != shown) {
        window_.Selection().Select(window_.Shell(), Korvane::ImageRole::Script, shown);
    }
}

void MainFileDropHost::RunScript(const Korvane::ScriptFileRun& run) {
    // The opener lives only for this call, while the run state belongs to the main window and
    // carries over from one run to the next.
    MenuScriptOpener opener(window_, [this](const std::string& caption) { return window_.AddDebugScriptWindow(caption); });
    Korvane::RunScriptFile(opener, window_.scriptRunState_, run);
}

void MainFileDropHost::SynchroniseImages() { window_.SynchroniseImages(); }

void MainFileDropHost::ProcessMessages() { QApplication::processEvents(); }

// --- The menu items

int MainWindow::CameraSetupLeft(int dialogWidth) const {
    // Places the dialog near the right edge. A main window 1200 wide, a dialog of 400 and a frame
    // width of 4 give 776; a visible tool bar 100 wide makes it 676. A result below zero becomes
    // 0, so the dialog never starts left of the window.
    int left = width() - (dialogWidth + style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth)) - 20;
    if (toolBar_ != nullptr && toolBar_->isVisible()) left -= toolBar_->width();
    return std::max(0, left);
}

CameraSetupDialog* MainWindow::CameraSetupWindow() const { return cameraSetup_; }

void MainWindow::CameraSetup() {
    // Each call makes a new dialog, but they share cameraState_, which therefore outlives any one
    // of them.
    auto* dialog = new CameraSetupDialog(*cameraHost_, cameraState_, Placement());
    cameraSetup_ = dialog;
    TrackTool(dialog);
    // The dialog has not been laid out on screen yet, so its size hint stands in for its width. It
    // is recorded and tracked before it opens.
    dialog->Open(CameraSetupLeft(dialog->sizeHint().width()));
}

void MainWindow::Recorder() { RecorderDialog().ShowRecorder(); }

RecorderWindow& MainWindow::RecorderDialog() {
    // Made on first use and then reused; the main window is its parent and deletes it. The
    // calibration and pixel to world windows below work the same way.
    if (recorder_ == nullptr) recorder_ = new RecorderWindow(*shell_, *ini_, *requests_, cameraState_, this);
    return *recorder_;
}

// Every call opens a further camera window in its own MDI frame, unlike the windows that are made
// once and reused.
FileDropWindow* MainWindow::FileDropCamera() {
    auto* window = new FileDropWindow(*fileDropHost_);
    QMdiSubWindow* frame = mdi_->addSubWindow(window);
    // Closing the frame deletes it together with the camera window inside.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // The opposite direction: when the camera window is destroyed on its own, its empty frame
    // closes too.
    connect(window, &QObject::destroyed, frame, [frame] { frame->close(); });
    TrackTool(window);
    window->ShowSettings();
    // Left, top, width and height within the MDI area, set before showing so that the frame does
    // not appear elsewhere first.
    frame->setGeometry(500, 10, 445, 310);
    frame->show();
    return window;
}

CamCalibWindow& MainWindow::CameraCalibration() {
    if (camCalib_ == nullptr) camCalib_ = new CamCalibWindow(*shell_, *ini_, *requests_, *prompt_, this);
    return *camCalib_;
}

PixelToWorldWindow& MainWindow::PixelToWorld() {
    if (pixelToWorld_ == nullptr) pixelToWorld_ = new PixelToWorldWindow(*shell_, *ini_, *requests_, *prompt_, this);
    return *pixelToWorld_;
}

void MainWindow::ShowCameraCalibration() {
    CamCalibWindow& window = CameraCalibration();
    // The window is reused, so its contents are brought up to date before it is shown again.
    // ShowPixelToWorld has no such step.
    window.Refresh();
    window.show();
    window.raise();
}

void MainWindow::ShowPixelToWorld() {
    PixelToWorldWindow& window = PixelToWorld();
    window.show();
    window.raise();
}

McpWindow& MainWindow::MultiCoreProcessing() {
    // One dialog at most: a second choice shows the one there is.
    if (mcp_ != nullptr) {
        // The dialog is either a window of its own or sits inside an MDI frame. In the second case
        // the parent has to be shown and raised, since showing the contents alone would not bring
        // back a hidden frame.
        QWidget* frame = mcp_->isWindow() ? static_cast<QWidget*>(mcp_) : mcp_->parentWidget();
        frame->show();
        // Only an MDI frame can be made the active child; a free window is just raised.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) mdi_->setActiveSubWindow(sub);
        frame->raise();
        return *mcp_;
    }
    // mcp_ decides between reuse and creation, so it must be null again once the dialog is gone.
    mcp_ = new McpWindow(*shell_, *ini_, *requests_, *prompt_, Placement());
    TrackTool(mcp_);
    mcp_->Open(ToolsStayOnTop());
    return *mcp_;
}

void MainWindow::AbortCameraContinuous() { cameraState_.AbortContinuous(); }

}  // namespace KorvaneQt
