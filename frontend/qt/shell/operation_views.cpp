#include "frontend/qt/shell/operation_views.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include "frontend/core/shell/prompt.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"

namespace KorvaneQt {

void QtOperationViews::InsertCmdLine(const std::string& line) {
    if (ScriptEditor* script = window_.ActiveScriptWindow()) {
        script->InsertCmdLine(line);
        return;
    }
    QMdiSubWindow* active = window_.Mdi()->activeSubWindow();
    auto* editor = active == nullptr ? nullptr : qobject_cast<QPlainTextEdit*>(active->widget());
    if (editor != nullptr) editor->appendPlainText(QString::fromStdString(line));
}

void QtOperationViews::ShowImage(const std::string&, const std::string& name) { window_.ShowImage(name); }

void QtOperationViews::ShowDrawing(const std::vector<Korvane::DrawnShape>&) {
    // The shapes are the status text's; the window is redisplayed once the user has seen them.
    ImageWindowHandle* image = window_.ActiveImageWindow();
    if (image != nullptr) image->HideTools();
    window_.prompt_->Tell("Did you see the result ?", "Korvane");
    if (image != nullptr) image->Refresh();
}

void QtOperationViews::ShowStringList(const std::string& caption, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    window_.AddTextWindow(caption, text, "stringlist");
}

}  // namespace KorvaneQt
