// The main window as the desktop of its script windows: the script and variables windows, and
// what script statements ask of the main window.
#include <QLabel>
#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

#include "frontend/core/app/file_menu.h"
#include "frontend/core/app/menu_commands.h"
#include "frontend/core/app/script_desktop_rules.h"
#include "frontend/core/app/startup.h"
#include "frontend/core/image/image_windows.h"
#include "frontend/core/dialogs/param_form.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/script/script_server.h"
#include "frontend/core/shell/prompt.h"
#include "frontend/qt/editor/password_dialog.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/editor/variables_window.h"
#include "frontend/qt/windows/notepad_window.h"
#include "frontend/qt/windows/small_windows.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/operation_views.h"
#include "frontend/qt/shell/qt_shell.h"

namespace KorvaneQt {

namespace {

// The scripts' server is whatever link the main window holds at the time: the server options
// may replace the link while script windows stay open.
class CurrentLinkScriptServer : public Korvane::ScriptServer {
public:
    // The function is called again for each request and must return a live link every time.
    explicit CurrentLinkScriptServer(std::function<Korvane::TServerInterface&()> link) : link_(std::move(link)) {}
    std::string ExecCmd(const std::string& line, bool showTime) override { return Server().ExecCmd(line, showTime); }
    std::string ExecWithText(const std::string& request, const std::string& text) override {
        return Server().ExecWithText(request, text);
    }
    std::string LastAnswer() const override { return Server().LastAnswer(); }
    std::string LastExecTime() const override { return Server().LastExecTime(); }
    void ImageFile(Korvane::LocalImageFile operation, const std::string& image, const std::string& file,
                   const std::string& type) override {
        Server().ImageFile(operation, image, file, type);
    }

private:
    // Built anew for each call, so no wrapper around a replaced link is kept here.
    Korvane::LinkScriptServer Server() const { return Korvane::LinkScriptServer(link_()); }
    std::function<Korvane::TServerInterface&()> link_;
};


}  // namespace

void MainWindow::MakeScriptServer() {
    // The lambda captures the window and dereferences link_ only when a script asks for something.
    // Binding the link itself here would leave the scripts with a dangling reference once it is
    // replaced. link_ must not be null at the time of a request.
    scriptServer_ = std::make_unique<CurrentLinkScriptServer>([this]() -> Korvane::TServerInterface& { return *link_; });
}

ScriptEditor* MainWindow::AddScriptWindow(const std::string& caption, const std::string& text) {
    // The editor receives references to the window's server, shell and shared states, so
    // MakeScriptServer has to run before the first script window is made.
    auto* editor = new ScriptEditor({*this, *scriptServer_, *shell_, scriptRunState_, editorState_});
    QMdiSubWindow* sub = mdi_->addSubWindow(editor);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kKindProperty, "script");
    // With both empty the editor keeps its initial content. NewScript and OpenScript depend on
    // this.
    if (!caption.empty() || !text.empty()) editor->OpenText(caption, text);
    // As wide as its controls need, 480 high.
    sub->resize(std::max(520, sub->sizeHint().width()), 480);
    PlaceNewChild(sub);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    // Called explicitly once the new frame is active, so that the main window's state follows it
    // before the editor is returned.
    ActiveWindowChanged();
    return editor;
}

// The current subwindow stays set while the application itself is inactive, when activeSubWindow
// would give null. A window of another kind fails the cast and also gives null.
ScriptEditor* MainWindow::ActiveScriptWindow() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    return sub == nullptr ? nullptr : qobject_cast<ScriptEditor*>(sub->widget());
}

NotepadWindow* MainWindow::ActiveNotepadWindow() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    return sub == nullptr ? nullptr : qobject_cast<NotepadWindow*>(sub->widget());
}

VariablesWindow* MainWindow::ShowVariablesWindow() {
    // There is one variables window at a time. variables_ is a guarded pointer, so after the
    // window is deleted it reads as null and the next call builds a new one.
    if (variables_ == nullptr) {
        const bool onTop = Korvane::ToolWindowsStayOnTop(*ini_);
        variables_ = new VariablesWindow(*shell_, *scriptServer_, editorState_, mdi_, onTop);
        // The cast succeeds only when the window sits in an MDI frame. A window with no such frame
        // gets neither the delete-on-close attribute nor the kind property here.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(variables_->parentWidget())) {
            frame->setAttribute(Qt::WA_DeleteOnClose);
            frame->setProperty(kKindProperty, "variables");
        }
    }
    // Showing the frame shows the window inside it; a window without a parent is shown directly.
    QWidget* frame = variables_->parentWidget() != nullptr ? variables_->parentWidget() : variables_.data();
    frame->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) mdi_->setActiveSubWindow(sub);
    return variables_;
}

void MainWindow::NewScript() { AddScriptWindow("", ""); }

NotepadWindow* MainWindow::AddNotepadWindow(const std::string& fileName) {
    auto* pad = new NotepadWindow(*shell_, notepadCounter_);
    // Closing questions offer no Cancel while the main window closes all.
    pad->SetAsk([this](const std::string& question, bool withCancel) {
        // Cancel is offered only if the notepad asks for it and the main window is not closing
        // everything. withCancel true with closingAll_ true therefore gives a Yes/No box.
        switch (Confirm(question, withCancel && !closingAll_)) {
            case Answer::Yes: return Korvane::Notepad::CloseAnswer::Yes;
            case Answer::No: return Korvane::Notepad::CloseAnswer::No;
            case Answer::Cancel: break;
        }
        // Reached only for Cancel, since the other two answers return from the switch.
        return Korvane::Notepad::CloseAnswer::Cancel;
    });
    // The notepad gets an empty name when the user cancels the dialog.
    pad->SetChooseFile([this](const std::string& proposed) {
        return prompt_->SaveFileName(Korvane::NotepadSaveDialog(proposed));
    });
    QMdiSubWindow* sub = mdi_->addSubWindow(pad);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kKindProperty, "notepad");
    if (!fileName.empty()) pad->LoadFile(fileName);
    sub->resize(480, 360);
    PlaceNewChild(sub);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    ActiveWindowChanged();
    return pad;
}

void MainWindow::NewNotepad() { AddNotepadWindow(""); }

void MainWindow::OpenScript(const std::string& scriptName, const std::string& text) {
    // The window is opened empty first, so the script goes through LoadScript and not through the
    // OpenText call in AddScriptWindow.
    AddScriptWindow("", "")->LoadScript(scriptName, text);
}

void MainWindow::ExamineVariables() { ShowVariablesWindow(); }

// A prompt given from outside answers in place of the dialog.
bool MainWindow::AskPassword(std::string& password) {
    if (options_.prompt != nullptr) return options_.prompt->Password(password);
    PasswordDialog dialog(*shell_, this);
    return dialog.Ask(password);
}

// The caller's fileName is overwritten even on cancel, when it becomes empty and the result is
// false.
bool MainWindow::AskScriptFileName(const std::string& proposed, std::string& fileName) {
    fileName = prompt_->SaveFileName(Korvane::ScriptSaveDialog(proposed));
    return !fileName.empty();
}

// Translates the prompt's reply into the editor's answer type. QtPrompt turns a closed box into No
// when Cancel was not offered, so with it Cancel comes back only if offerCancel is true.
Korvane::EditorPrompts::Answer MainWindow::Confirm(const std::string& question, bool offerCancel) {
    switch (prompt_->AskYesNo(question, "Korvane", offerCancel)) {
        case Korvane::Prompt::Reply::Yes: return Answer::Yes;
        case Korvane::Prompt::Reply::No: return Answer::No;
        case Korvane::Prompt::Reply::Cancel: break;
    }
    return Answer::Cancel;
}

// The three names are read from the selection at each call, so a script sees the choice as it
// stands when it asks.
std::string MainWindow::ScriptImageName() { return selection_.NameOf(Korvane::ImageRole::Script); }
std::string MainWindow::SecondImageName() { return selection_.NameOf(Korvane::ImageRole::Second); }
std::string MainWindow::ThirdImageName() { return selection_.NameOf(Korvane::ImageRole::Third); }

// Trailing slashes are removed so that callers can append one themselves: "/opt/app//" becomes
// "/opt/app". The size test keeps the root folder "/" whole, and an empty folder stays empty.
std::string MainWindow::StartupFolder() {
    std::string folder = options_.programFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool MainWindow::SynchroniseScripts() { return Korvane::SynchroniseScriptsSetting(*ini_); }

// The image windows as the core's list, in the area's creation order.
class MainWindow::ImageWindowsOfArea : public Korvane::ImageWindowList {
public:
    explicit ImageWindowsOfArea(MainWindow& window) : window_(window) {}
    // Collects the models afresh at each call. Frames that are not in the handle map, such as
    // script windows, and handles without a model are left out.
    std::vector<Korvane::ImageWindowModel*> ImageWindows() override {
        std::vector<Korvane::ImageWindowModel*> models;
        for (QMdiSubWindow* sub : window_.mdi_->subWindowList(QMdiArea::CreationOrder)) {
            const auto found = window_.imageHandles_.find(sub);
            if (found != window_.imageHandles_.end() && found->second->Model() != nullptr) {
                models.push_back(found->second->Model());
            }
        }
        return models;
    }
    Korvane::ImageWindowModel* ActiveImageWindow() override {
        ImageWindowHandle* active = window_.ActiveImageWindow();
        return active != nullptr ? active->Model() : nullptr;
    }
    Korvane::ImageWindowModel& NewImageWindow() override {
        auto handle = window_.imageWindows_->Create("");
        // The model pointer is taken before the handle is moved away. It stays usable because the
        // model belongs to the window and not to the local handle variable.
        Korvane::ImageWindowModel* model = handle->Model();
        window_.AddImageWindow(std::move(handle));
        return *model;
    }
    void CloseImageWindow(Korvane::ImageWindowModel& model) override {
        for (const auto& [sub, handle] : window_.imageHandles_) {
            if (handle->Model() == &model) {
                sub->close();
                // Returns straight after the close, because closing may change the handle map and
                // the loop must not step on from a removed entry.
                return;
            }
        }
    }

private:
    MainWindow& window_;
};

// The status texts stay as they were; the error panel gets its text back without colour or beep.
void MainWindow::SynchroniseImages() {
    // Copied before the redisplay, which may write to the same three panels. The copies hold the
    // full texts, not the single lines on show.
    const std::string time = shell_->ExecTimeText(), status = shell_->StatusText(), error = shell_->ErrorText();
    ImageWindowsOfArea windows(*this);
    Korvane::RedisplayAll(*link_, windows);
    shell_->ShowExecTime(time);
    shell_->ShowStatus(status);
    shell_->PutBackError(error);
}

void MainWindow::SynchroniseVars() {
    // Synchronising never opens the window; with none open there is nothing to refresh.
    if (variables_ == nullptr) return;
    // Saved and put back as in SynchroniseImages, so a refresh between script statements does not
    // wipe the result of the last one.
    const std::string time = shell_->ExecTimeText(), status = shell_->StatusText(), error = shell_->ErrorText();
    variables_->Refresh();
    shell_->ShowExecTime(time);
    shell_->ShowStatus(status);
    shell_->PutBackError(error);
}

void MainWindow::SetLogModeFromIni() { Korvane::SetLogModeFromIni(*link_, *ini_); }

void MainWindow::DisplayImage(const std::string& image) { ShowImage(image); }

bool MainWindow::HasImageWindow(const std::string& image) { return ImageWindowNamed(image) != nullptr; }

void MainWindow::MoveImageWindow(const std::string& image, int top, int left) {
    for (const auto& [sub, handle] : imageHandles_) {
        // QWidget::move takes x before y, so the arguments are swapped: top 10 and left 200 become
        // move(200, 10). Positions are relative to the MDI area. The loop goes on after a match,
        // so each window with this name moves.
        if (handle->ImageName() == image) sub->move(left, top);
    }
}

void MainWindow::RenameImageWindow(const std::string& oldName, const std::string& newName) {
    // A name without a window is ignored.
    if (ImageWindowHandle* image = ImageWindowNamed(oldName)) image->RenameUnique(newName);
}

void MainWindow::CloseImageWindow(const std::string& image) {
    for (const auto& [sub, handle] : imageHandles_) {
        if (handle->ImageName() == image) {
            sub->close();
            // Only the first match is closed. The loop ends here because the close may remove the
            // entry it stands on.
            return;
        }
    }
}

void MainWindow::WriteDisplayBMP(const std::string& file, const std::string& image) {
    ImageWindowHandle* window = ImageWindowNamed(image);
    // The picture is taken from a window, so an image that has none is displayed first. That
    // window stays open after the file is written.
    if (window == nullptr) window = ShowImage(image);
    window->Picture().save(QString::fromStdString(file), "BMP");
}

std::string MainWindow::ShowDialogFromText(const std::string& description) {
    // The description is turned into a dialog through the window's parameter views, and the result
    // goes back to the script as a string.
    return Korvane::ShowDialogFromText(*paramViews_, description);
}

bool MainWindow::ConfirmServerFileWord(const std::string& statement, const std::string& file) {
    // False on Cancel or when the box is closed, so the statement needs an explicit OK.
    return prompt_->Confirm(Korvane::ServerFileWordQuestion(statement, file), "Korvane");
}

void MainWindow::ScriptWindowActivated() {
    // The menu state has to change before SyncMenus carries it over to the menus.
    menuState_->ActivateScriptWindow();
    SyncMenus();
}

}  // namespace KorvaneQt
