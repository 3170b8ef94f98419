/*
 * Opens script windows for scripts to run in, frees them again, and reads tool values from the
 * active image. The opener stores each executor beside the widget that carries it on the screen,
 * because the later request to free a window names only the executor. The main window has a
 * matching method that builds such an editor in its MDI area.
 */
#include "frontend/qt/shell/menu_operations.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "frontend/core/script/script_server.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/overlay/window_tools.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/qt_shell.h"

namespace KorvaneQt {

Korvane::ScriptExecutor& MenuScriptOpener::OpenDebugWindow(const std::string& caption) {
    ScriptEditor* editor = makeWindow_(caption);
    // An editor placed in the MDI area has its frame as parent, and deleting the frame takes the
    // editor along. Without a parent, the editor itself is recorded.
    QWidget* frame = editor->parentWidget() != nullptr ? editor->parentWidget() : editor;
    windows_.push_back({&editor->Executor(), frame});
    return editor->Executor();
}

void MenuScriptOpener::FreeDebugWindow(Korvane::ScriptExecutor& window) {
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const Opened& opened) { return opened.executor == &window; });
    // An executor that was not opened here, or was freed before, is ignored.
    if (found == windows_.end()) return;
    // Copied before the erase, which invalidates found. If the frame is already gone the guarded
    // pointer is null, and deleting null does nothing.
    QPointer<QWidget> frame = found->frame;
    windows_.erase(found);
    delete frame;
}

ScriptEditor* MainWindow::AddDebugScriptWindow(const std::string& caption) {
    auto* editor = new ScriptEditor({*this, *scriptServer_, *shell_, scriptRunState_, editorState_});
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    QMdiSubWindow* sub = mdi_->addSubWindow(editor);
    sub->setProperty("korvaneKind", "script");
    editor->MakeDebugWindow(caption);
    sub->resize(520, 400);
    PlaceNewChild(sub);
    sub->show();
    // Showing marks the caption unchanged; the debug caption stays.
    editor->MakeDebugWindow(caption);
    mdi_->setActiveSubWindow(sub);
    return editor;
}

std::string MainWindow::LocatorValue(const std::string& locator) {
    ImageWindowHandle* handle = ActiveImageWindow();
    auto* image = handle == nullptr ? nullptr : qobject_cast<ImageWindow*>(handle->Widget());
    Korvane::TAvailableTools* tools = image == nullptr ? nullptr : WidgetToolsOf(*image).Tools();
    // An empty string also stands for no active image window, a handle whose widget is of another
    // type, or a window without tools.
    return tools == nullptr ? std::string() : tools->GetValue(locator);
}

}  // namespace KorvaneQt
