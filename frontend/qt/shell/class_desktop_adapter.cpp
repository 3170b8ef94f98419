/*
 * Passes the calls of the classification windows on to the main window and turns its answers into
 * the types they expect. It keeps nothing but a reference to that window, which must outlive it.
 * Image windows are looked up by name at the time of the call, so one closed in the meantime is
 * simply not found.
 */
#include "frontend/qt/shell/class_desktop_adapter.h"

#include <QApplication>

#include "frontend/core/image/image_window_model.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/tools/tool_desktop.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/qt_shell.h"

namespace KorvaneQt {

Korvane::Shell& MainClassDesktop::GetShell() { return window_.Shell(); }

Korvane::RequestLink& MainClassDesktop::Requests() { return *window_.requests_; }

Korvane::TInitFile& MainClassDesktop::Ini() { return window_.Ini(); }

std::string MainClassDesktop::SecondImageName() { return window_.SecondImageName(); }

Korvane::Picture MainClassDesktop::DisplayPicture(const std::string& imageName, std::int32_t height,
                                                  std::int32_t width) {
    // Fetched over the server link itself, not through Requests(), and turned from the link's
    // block into a picture here.
    return Korvane::PictureFromBlock(window_.Link().GetDisplayImageGamma(imageName, height, width, 1.0));
}

void MainClassDesktop::DisplayImage(const std::string& imageName, bool activate) {
    window_.ToolDesktop().DisplayImage(imageName, activate);
}

// 0 stands for no window or no model under this name. It can't be mistaken for a starting factor,
// as new image windows begin with a factor from 1 to 64.
int MainClassDesktop::ReduceFactorOf(const std::string& imageName) {
    ImageWindowHandle* image = window_.ImageWindowNamed(imageName);
    return image != nullptr && image->Model() != nullptr ? image->Model()->GetReduceFactor() : 0;
}

// A name without a window or model is passed over silently, so callers need not check first.
void MainClassDesktop::SetReduceFactor(const std::string& imageName, int reduceFactor) {
    ImageWindowHandle* image = window_.ImageWindowNamed(imageName);
    if (image != nullptr && image->Model() != nullptr) image->Model()->SetReduceFactor(reduceFactor);
}

std::string MainClassDesktop::SaveFileName(const Korvane::SaveDialog& dialog) {
    return window_.prompt_->SaveFileName(dialog);
}

std::vector<std::string> MainClassDesktop::OpenFileNames(const std::vector<Korvane::FileFilter>& filters,
                                                         const std::string& fileName) {
    return window_.prompt_->OpenFileNamesAt(filters, fileName);
}

Korvane::EditorPrompts::Answer MainClassDesktop::Confirm(const std::string& question, bool offerCancel) {
    return window_.Confirm(question, offerCancel);
}

std::string MainClassDesktop::ShownExecTime() { return window_.Shell().ExecTimeText(); }

bool MainClassDesktop::ServerOnThisMachine() {
    // The host text is compared as written: just these two spellings count, and "LOCALHOST" gives
    // false.
    const std::string& host = window_.Link().GetHostName();
    return host == "localhost" || host == "127.0.0.1";
}

// Waiting clicks and key presses are handled inside this call, so another command may run before
// it returns.
void MainClassDesktop::ProcessEvents() { QApplication::processEvents(); }

}  // namespace KorvaneQt
