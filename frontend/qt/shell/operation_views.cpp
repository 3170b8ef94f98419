/*
 * Puts the results of an operation on the screen: a line of text, an image, a drawing or a list.
 * Images and lists leave their MDI frame in shown_, a guarded pointer that a later call to
 * ActivateShown uses up. A drawing goes over the active image and is cleared by a refresh unless
 * the image is still locked.
 */
#include "frontend/qt/shell/operation_views.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/overlay/window_tools.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/qt_shell.h"
#include "frontend/qt/windows/small_windows.h"

namespace KorvaneQt {

// A script window gets the line first, then a plain text editor in the active subwindow. With
// neither, the line is dropped.
void QtOperationViews::InsertCmdLine(const std::string& line) {
    if (ScriptEditor* script = window_.ActiveScriptWindow()) {
        script->InsertCmdLine(line);
        return;
    }
    QMdiSubWindow* active = window_.Mdi()->activeSubWindow();
    auto* editor = active == nullptr ? nullptr : qobject_cast<QPlainTextEdit*>(active->widget());
    if (editor != nullptr) editor->appendPlainText(QString::fromStdString(line));
}

void QtOperationViews::ShowImage(const std::string&, const std::string& name) {
    ImageWindowHandle* image = window_.ShowImage(name);
    // The map goes from frame to handle, so finding the frame of a given handle takes a search
    // through the entries.
    for (const auto& [sub, handle] : window_.imageHandles_) {
        if (handle.get() == image) shown_ = sub;
    }
}

void QtOperationViews::ShowDrawing(const std::vector<Korvane::DrawnShape>& shapes) {
    ImageWindowHandle* handle = window_.ActiveImageWindow();
    // Guarded, because the window may be destroyed while the drawing is shown. That is why it is
    // tested again before the refresh.
    QPointer<ImageWindow> image = handle == nullptr ? nullptr : qobject_cast<ImageWindow*>(handle->Widget());
    if (image == nullptr) return;
    // The tools come off first, so the lock keeps the bare picture to put back.
    if (Korvane::TAvailableTools* tools = WidgetToolsOf(*image).Tools()) tools->HideAll();
    Korvane::ShowDrawingOn(window_.Shell(), image->Model(), *this, shapes);
    // Redisplayed from the server, which also takes the drawing away; the status keeps the answer.
    if (image != nullptr && !image->Model().IsLocked()) {
        const std::string status = window_.Shell().StatusText();
        image->Refresh();
        window_.Shell().ShowStatus(status);
    }
}

void QtOperationViews::ShowStringList(const std::string& caption, const std::vector<std::string>& lines) {
    auto* result = new ResultWindow(caption, lines);
    result->setObjectName("StringListResult");
    QMdiSubWindow* sub = window_.Mdi()->addSubWindow(result);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty("korvaneKind", "stringlist");
    // Done closes the window with its frame.
    QObject::connect(result->DoneButton(), &QPushButton::clicked, sub, &QMdiSubWindow::close);
    sub->adjustSize();
    window_.PlaceNewChild(sub);
    sub->show();
    shown_ = sub;
}

void QtOperationViews::ActivateShown() {
    // Null when nothing was shown or the window has closed since. Passing null on would make the
    // MDI area deactivate its current window.
    if (shown_ == nullptr) return;
    window_.Mdi()->setActiveSubWindow(shown_);
    // Each shown window is activated once; a second call finds null and returns.
    shown_ = nullptr;
    window_.ActiveWindowChanged();
}

}  // namespace KorvaneQt
