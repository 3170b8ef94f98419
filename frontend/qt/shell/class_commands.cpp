// The blob matcher, class set and classifier windows the main window opens: from the File
// menu's create items and from the files it opens, saved through its Save and Save As.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

#include "frontend/core/app/file_menu.h"
#include "frontend/qt/classify/blob_matcher_view.h"
#include "frontend/qt/classify/class_set_editor_view.h"
#include "frontend/qt/classify/classifier_view.h"
#include "frontend/qt/classify/creation_dialog_views.h"
#include "frontend/qt/shell/class_desktop_adapter.h"
#include "frontend/qt/shell/main_window.h"

namespace KorvaneQt {

// Dereferenced without a test, so `classDesktop_` must be set before a class window or creation
// dialog is opened.
Korvane::ClassDesktop& MainWindow::ClassDesktop() { return *classDesktop_; }

// The tool bar is asked through a callback, so its width counts as it stands at each call: the
// full width while visible, 0 when it is hidden or not there. `activated` is set only with
// `disableMenus`; otherwise it stays as ToolPlacement leaves it.
ToolPlacement MainWindow::ClassPlacement(bool disableMenus) {
    ToolPlacement placement;
    placement.mdi = mdi_;
    placement.toolBarShift = [this] { return toolBar_ != nullptr && toolBar_->isVisible() ? toolBar_->width() : 0; };
    if (disableMenus) {
        placement.activated = [this] {
            menuState_->DisableOperatorMenus();
            SyncMenus();
        };
    }
    return placement;
}

// Unlike the other two class windows, this one is placed with `false`, so its placement carries no
// callback that disables the operator menus.
BlobMatcherView* MainWindow::AddBlobMatcherWindow() {
    auto* window = new BlobMatcherView(*classDesktop_, ClassPlacement(false));
    TrackTool(window);
    window->ShowAt(50, 50, ToolsStayOnTop());
    return window;
}

// Makes, tracks and shows the window but puts no data in it. The callers fill its model with
// Created or Opened and then call Refresh to bring the data on screen.
ClassSetEditorView* MainWindow::AddClassSetWindow(bool featureSet) {
    using Kind = Korvane::ClassSetEditor::Kind;
    auto* window = new ClassSetEditorView(*classDesktop_, featureSet ? Kind::Feature : Kind::Image, ClassPlacement(true));
    TrackTool(window);
    window->ShowFirst(ToolsStayOnTop());
    return window;
}

ClassifierView* MainWindow::AddClassifierWindow() {
    auto* window = new ClassifierView(*classDesktop_, ClassPlacement(true));
    TrackTool(window);
    window->ShowAt(100, 0, ToolsStayOnTop());
    return window;
}

// There is one dialog for each kind, slot 1 for feature sets and slot 0 for image sets. It is made
// at the first request and handed out again later, so its callback must work for more than one
// creation.
ClassSetCreationView& MainWindow::ClassSetCreationDialog(bool featureSet) {
    auto& dialog = classSetDialogs_[featureSet ? 1 : 0];
    if (dialog == nullptr) {
        dialog = new ClassSetCreationView(
            *classDesktop_, featureSet,
            [this](const Korvane::ClassSetCreation& made) {
                // The kind comes from the result, not from the dialog's argument.
                // AddClassSetWindow has already shown the window, so Refresh has to follow
                // Created.
                ClassSetEditorView* window = AddClassSetWindow(made.featureSet);
                window->Model().Created(made.caption, made.name, made.info, made.height, made.width);
                window->Refresh();
            },
            this);
    }
    return *dialog;
}

// Kept in two slots like the class set dialogs: feature mode in slot 1, the other mode in slot 0.
ClassifierCreationView& MainWindow::ClassifierCreationDialog(bool featureMode) {
    auto& dialog = classifierDialogs_[featureMode ? 1 : 0];
    if (dialog == nullptr) {
        dialog = new ClassifierCreationView(
            *classDesktop_, featureMode,
            [this](const Korvane::ClassifierCreation& made) {
                ClassifierView* window = AddClassifierWindow();
                window->Model().Created(made);
                window->Refresh();
            },
            this);
    }
    return *dialog;
}

void MainWindow::CreateBlobMatcher() { AddBlobMatcherWindow(); }

void MainWindow::CreateClassSet(bool featureSet) { ClassSetCreationDialog(featureSet).ShowModal(); }

void MainWindow::CreateClassifier(bool featureMode) { ClassifierCreationDialog(featureMode).ShowModal(); }

// Looks in the MDI area first and then at the application's active window, since a class window
// can also stand outside the area. A class window current in the area therefore wins over a
// separate one. The result is null when neither is a class window.
QWidget* MainWindow::ActiveClassWindow() const {
    const auto isClassWindow = [](QWidget* widget) {
        return qobject_cast<BlobMatcherView*>(widget) != nullptr || qobject_cast<ClassSetEditorView*>(widget) != nullptr ||
               qobject_cast<ClassifierView*>(widget) != nullptr;
    };
    if (QMdiSubWindow* sub = mdi_->currentSubWindow(); sub != nullptr && isClassWindow(sub->widget())) {
        return sub->widget();
    }
    QWidget* active = QApplication::activeWindow();
    return active != nullptr && active != this && isClassWindow(active) ? active : nullptr;
}

// True means that a class window took the command, not that a file was written, so the callers
// stop there even if the save came to nothing. With no class window the null pointer fails all
// three casts and the result is false.
bool MainWindow::SaveClassWindow(bool saveAs) {
    QWidget* active = ActiveClassWindow();
    if (auto* matcher = qobject_cast<BlobMatcherView*>(active)) {
        saveAs ? matcher->Model().SaveAs() : matcher->Model().Save();
        matcher->Refresh();
    } else if (auto* set = qobject_cast<ClassSetEditorView*>(active)) {
        saveAs ? set->Model().SaveAs() : set->Model().Save();
        set->Refresh();
    } else if (auto* classifier = qobject_cast<ClassifierView*>(active)) {
        saveAs ? classifier->Model().SaveAs() : classifier->Model().Save();
        classifier->Refresh();
    } else {
        return false;
    }
    return true;
}

}  // namespace KorvaneQt
