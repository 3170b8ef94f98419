/*
 * Lets tools and mask dialogs work with the main window through the ToolDesktop interface, without
 * knowing its class. Most calls are forwarded directly, and image window handles are translated
 * into the models that tools use. Lookups return null when there is no window or no model, while
 * the calls that display or create a window return a reference. The adapter holds only a reference
 * to the main window, which must outlive it.
 */
#include "frontend/qt/shell/tool_desktop_adapter.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "frontend/core/app/menu_commands.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/server/server_log_window.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/qt_shell.h"

namespace KorvaneQt {

Korvane::Shell& MainToolDesktop::GetShell() { return window_.Shell(); }

Korvane::TServerInterface& MainToolDesktop::Link() { return window_.Link(); }

Korvane::TInitFile& MainToolDesktop::Ini() { return window_.Ini(); }

Korvane::ImageWindowModel* MainToolDesktop::ActiveImageWindow() {
    ImageWindowHandle* active = window_.ActiveImageWindow();
    return active != nullptr ? active->Model() : nullptr;
}

bool MainToolDesktop::ScriptWindowActive() { return window_.ActiveScriptWindow() != nullptr; }

void MainToolDesktop::InsertCmdLine(const std::string& line) {
    // With no script window active the line is dropped without a message, so a caller that cares
    // asks ScriptWindowActive first.
    if (ScriptEditor* script = window_.ActiveScriptWindow()) script->InsertCmdLine(line);
}

std::string MainToolDesktop::NewImageName(const std::string& base) { return window_.NewImageName(base); }

std::string MainToolDesktop::SecondImageName() { return window_.SecondImageName(); }

std::string MainToolDesktop::ThirdImageName() { return window_.ThirdImageName(); }

Korvane::ImageWindowModel* MainToolDesktop::FindImageWindow(const std::string& imageName) {
    ImageWindowHandle* image = window_.ImageWindowNamed(imageName);
    return image != nullptr ? image->Model() : nullptr;
}

void MainToolDesktop::Activate(const Korvane::ImageWindowModel& model) {
    for (const auto& [sub, handle] : window_.imageHandles_) {
        // The match is by the model's address, not by image name. If no handle matches, the active
        // window stays as it was, but ActiveWindowChanged below still runs.
        if (handle->Model() == &model) window_.Mdi()->setActiveSubWindow(sub);
    }
    window_.ActiveWindowChanged();
}

// A window that shows the image already is redisplayed (refused while a tool holds it).
Korvane::ImageWindowModel& MainToolDesktop::DisplayImage(const std::string& imageName, bool activate) {
    if (Korvane::ImageWindowModel* shown = FindImageWindow(imageName)) {
        shown->Redisplay();
        if (activate) Activate(*shown);
        return *shown;
    }
    // ShowImage receives the activate flag itself, so Activate is not called on this path.
    ImageWindowHandle* image = window_.ShowImage(imageName, activate);
    return *image->Model();
}

Korvane::ImageWindowModel& MainToolDesktop::NewEmptyImageWindow(const std::string& imageName, std::int32_t height,
                                                                std::int32_t width, std::int32_t reduceFactor) {
    return *window_.AddEmptyImageWindow(imageName, height, width, reduceFactor)->Model();
}

bool MainToolDesktop::Redisplay(Korvane::ImageWindowModel& window, bool activate) {
    const bool shown = window.Redisplay();
    // Activation does not depend on the result: a window that refuses to redisplay is still
    // brought forward, and the caller learns of the refusal from the returned false.
    if (activate) Activate(window);
    return shown;
}

void MainToolDesktop::DisableServerLog() { window_.ServerLog()->Disable(); }

void MainToolDesktop::EnableServerLog() { window_.ServerLog()->Enable(); }

void MainToolDesktop::SetLogModeFromIni() { window_.SetLogModeFromIni(); }

std::string MainToolDesktop::SaveFileName(const Korvane::SaveDialog& dialog) {
    return window_.prompt_->SaveFileName(dialog);
}

}  // namespace KorvaneQt
