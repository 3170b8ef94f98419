// The File menu of the main window.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <algorithm>
#include <filesystem>

#include "frontend/core/app/file_menu.h"
#include "frontend/core/app/menu_commands.h"
#include "frontend/core/config/controls.h"
#include "frontend/core/dialogs/param_form.h"
#include "frontend/core/link/local_file_cmds.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/text_files.h"
#include "frontend/core/util/words.h"
#include "frontend/qt/classify/blob_matcher_view.h"
#include "frontend/qt/classify/class_set_editor_view.h"
#include "frontend/qt/classify/classifier_view.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/windows/notepad_window.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/operation_views.h"
#include "frontend/qt/shell/qt_shell.h"

namespace KorvaneQt {

namespace {

// Keeps the last part of the path with its extension: "scans/cell.bmp" gives "cell.bmp".
std::string WithoutFolder(const std::string& fileName) {
    return std::filesystem::path(fileName).filename().string();
}

// Close All over the MDI area.
class MdiCloseAll : public Korvane::CloseAllViews {
public:
    // `closingAll` is bound as a reference, so SetClosingAll changes the caller's own flag. That
    // flag and the MDI area must outlive this object. The callbacks give it the image handles and
    // menus it can't reach itself.
    MdiCloseAll(QMdiArea& mdi, bool& closingAll, std::function<bool(QMdiSubWindow*)> isImage,
                std::function<void(QMdiSubWindow*)> closeDetached, std::function<void()> disableMenus)
        : mdi_(mdi), closingAll_(closingAll), isImage_(std::move(isImage)), closeDetached_(std::move(closeDetached)),
          disableMenus_(std::move(disableMenus)) {}
    bool ContinuousSnapshotting() const override { return false; }
    // Counts every window in the area, also the server log, which CloseFirstOtherWindow leaves
    // open. The count therefore need not reach 0.
    int ChildWindowCount() const override { return static_cast<int>(mdi_.subWindowList().size()); }
    void SetClosingAll(bool closing) override { closingAll_ = closing; }
    // Each window closes through its own close handling: a changed script or notepad asks.
    Closed CloseFirstOtherWindow() override {
        // One window is closed per call, and the caller repeats until NoneLeft. The loop never
        // goes on after a deletion, so it can't meet a pointer to a deleted window.
        for (QMdiSubWindow* sub : mdi_.subWindowList()) {
            // Image windows have their own way of closing below, and the server log stays.
            // NoneLeft thus means that no other kind is left, not that the area is empty.
            if (isImage_(sub) || sub->property("korvaneKind").toString() == "serverlog") continue;
            auto* script = qobject_cast<ScriptEditor*>(sub->widget());
            // A script in a debug level ends the search before anything is closed, even if windows
            // after it in the list could still be closed.
            if (script != nullptr && script->Executor().DebugDepth() > 0) return Closed::DebugScript;
            // close() gives false when the window's close handling turns it down. The window is
            // then kept and the refusal reported.
            if (!sub->close()) return Closed::Refused;
            // Gone at once, so the next search does not find it again.
            delete sub;
            return Closed::Closed;
        }
        return Closed::NoneLeft;
    }
    // True means that one image window was closed and the call can be repeated. `closeDetached_`
    // must take the window out of the set `isImage_` looks in, or the same window would be found
    // again.
    bool CloseFirstImageWindowDetached() override {
        for (QMdiSubWindow* sub : mdi_.subWindowList()) {
            if (!isImage_(sub)) continue;
            closeDetached_(sub);
            return true;
        }
        return false;
    }
    void ProcessEvents() override { QApplication::processEvents(); }
    void DisableOperatorMenus() override { disableMenus_(); }

private:
    QMdiArea& mdi_;
    bool& closingAll_;
    std::function<bool(QMdiSubWindow*)> isImage_;
    std::function<void(QMdiSubWindow*)> closeDetached_;
    std::function<void()> disableMenus_;
};

}  // namespace

void MainWindow::FileOpen() {
    for (const auto& name : prompt_->OpenFileNames(Korvane::OpenFileFilters())) OpenFile(name);
}

void MainWindow::OpenFile(const std::string& file) {
    using K = Korvane::FileKind;
    Run(nullptr, [&] {
        // The server-side name is built from the file name without its folder and is settled
        // before the kind is known. Only the image kinds use it.
        const std::string name = imageWindows_->NewImageName(WithoutFolder(file));
        switch (Korvane::FileKindOf(file)) {
            case K::Bitmap:
                // The image kinds share this order: read the file under the new name first, then
                // show that name. If the read throws, ShowImage is not reached and no window opens
                // for a missing image.
                Korvane::LReadBMP(*link_, file, name);
                ShowImage(name);
                break;
            case K::Jpeg:
                Korvane::LReadJPG(*link_, file, name);
                ShowImage(name);
                break;
            case K::Text:
                AddNotepadWindow(file);
                break;
            case K::Script:
                AddScriptWindow(file, Korvane::ReadFileToString(*shell_, file));
                break;
            case K::EncryptedScript: {
                const std::string encrypted = Korvane::ReadFileToString(*shell_, file);
                // The editor opens with the encrypted text before the password is asked. Without a
                // password, or when decryption throws, the window stays open with that text.
                ScriptEditor* editor = AddScriptWindow(file, encrypted);
                std::string password;
                if (!AskPassword(password)) break;
                std::string plain;
                {
                    // The inner block ends the busy state before the editor is filled, and also
                    // when the request throws.
                    Korvane::BusyBracket busy(*shell_, false);
                    try {
                        plain = requests_->Ask(Korvane::DecryptScriptRequest(password, encrypted));
                    } catch (...) {
                        // The password is overwritten with blanks of the same length on both ways
                        // out: here before the error goes on, and below after an answer.
                        password.assign(password.size(), ' ');
                        throw;
                    }
                    password.assign(password.size(), ' ');
                }
                editor->SetText(plain);
                break;
            }
            case K::Envi:
                Korvane::LMCReadENVI(*link_, file, name);
                ShowImage(name);
                break;
            case K::Png:
                Korvane::LReadPNG(*link_, file, name);
                ShowImage(name);
                break;
            case K::NumPy: {
                // The list and the last choice come from the initialisation file, so the dialog
                // starts with the type used before.
                Korvane::ComboBoxModel types;
                ini_->ReadComboBox(types, "readnumpyimagetype", "imagetype");
                std::string type = types.text;
                // Cancelled: no image is made and nothing is sent.
                if (!prompt_->Choose("Read NumPy", "ImageType", types.items, type)) break;
                types.text = type;
                // The dialog gives back text, so its position is looked up again: "b" in the list
                // "a", "b", "c" gives 1, and a text not in the list gives -1.
                const auto at = std::find(types.items.begin(), types.items.end(), type);
                types.itemIndex = at == types.items.end() ? -1 : static_cast<int>(at - types.items.begin());
                // Stored before the file is read, so the choice is remembered even if the read
                // fails.
                ini_->WriteComboBox(types, "readnumpyimagetype", "imagetype");
                Korvane::LReadNumPy(*link_, file, name, type);
                ShowImage(name);
                break;
            }
            case K::Ascii:
                // With the host named localhost the path goes out as an argument, and the quotes
                // keep a path with blanks in one piece. For other hosts LReadAscii gets the plain
                // file name. The two calls do not take the same form of name.
                if (link_->GetHostName() == "localhost") {
                    link_->ReadAscii(name, "\"" + file + "\"");
                } else {
                    link_->LReadAscii(name, file);
                }
                ShowImage(name);
                break;
            case K::ClassFeatureSet: {
                // The set is loaded before its window is made, so a failed load leaves no empty
                // editor behind. The other class set and the classifier keep the same order.
                const auto set = Korvane::LoadClassFeatureSet(*requests_, file);
                ClassSetEditorView* window = AddClassSetWindow(true);
                window->Model().Opened(set);
                window->Refresh();
                break;
            }
            case K::ClassImageSet: {
                const auto set = Korvane::LoadClassImageSet(*requests_, file);
                ClassSetEditorView* window = AddClassSetWindow(false);
                window->Model().Opened(set);
                window->Refresh();
                break;
            }
            case K::Classifier: {
                const auto bpn = Korvane::LoadClassifier(*requests_, file);
                ClassifierView* window = AddClassifierWindow();
                window->Model().Opened(bpn);
                window->Refresh();
                break;
            }
            case K::BlobMatcher: {
                // Here the window comes first, since its model does the reading. If ReadFromFile
                // throws, the window is already open.
                BlobMatcherView* window = AddBlobMatcherWindow();
                window->Model().ReadFromFile(file);
                window->Refresh();
                break;
            }
            case K::Image:
                link_->LRead(name, file);
                ShowImage(name);
                break;
        }
    });
}

// Save and Save As by the kind of the active window.
void MainWindow::FileSave() {
    // The first window kind that takes the command ends it. An image window is not among these, so
    // Save on an image goes on to FileSaveAs and asks for a file name.
    if (SaveClassWindow(false)) return;
    if (ScriptEditor* script = ActiveScriptWindow()) {
        script->Save();
        return;
    }
    if (NotepadWindow* pad = ActiveNotepadWindow()) {
        pad->Save();
        return;
    }
    FileSaveAs();
}

void MainWindow::FileSaveAs() {
    if (SaveClassWindow(true)) return;
    if (ImageWindowHandle* image = ActiveImageWindow()) {
        const std::string file = prompt_->SaveFileName(Korvane::ImageSaveDialog(image->ImageName()));
        // An empty name means that no file was chosen, and the command ends without an error.
        if (!file.empty()) image->SaveAs(file);
        return;
    }
    if (ScriptEditor* script = ActiveScriptWindow()) {
        script->SaveAs();
        return;
    }
    if (NotepadWindow* pad = ActiveNotepadWindow()) {
        pad->SaveAs();
        return;
    }
    shell_->ShowError("can not save this type of form");
}

void MainWindow::CloseActive() {
    // Notepads and other kinds are left open, but the menu update below runs for them too.
    const auto kind = ActiveChildInfo().kind;
    if (kind == Korvane::WindowKind::Image || kind == Korvane::WindowKind::Script ||
        kind == Korvane::WindowKind::ServerLog) {
        mdi_->currentSubWindow()->close();
    }
    menuState_->DisableOperatorMenus();
    SyncMenus();
    // Lets the events posted by the closing be handled before the command returns.
    QApplication::processEvents();
}

// With `closeOthers` false only the image windows are meant to go. The order of closing and the
// questions come from Korvane::CloseAll, which works through the views object.
bool MainWindow::CloseAll(bool closeOthers) {
    MdiCloseAll views(
        *mdi_, closingAll_, [this](QMdiSubWindow* sub) { return imageHandles_.contains(sub); },
        [this](QMdiSubWindow* sub) {
            // The handle is moved out first, so it survives the erase and can still be detached
            // and forgotten by the selection. `sub` is deleted last, when neither the map nor
            // `lastActiveChild_` refers to it. Only then does the handle itself go.
            auto handle = std::move(imageHandles_[sub]);
            imageHandles_.erase(sub);
            handle->Detach();
            selection_.Forget(handle.get());
            if (lastActiveChild_ == sub) lastActiveChild_ = nullptr;
            delete sub;
        },
        [this] {
            menuState_->DisableOperatorMenus();
            SyncMenus();
        });
    return Korvane::CloseAll(*shell_, *prompt_, *requests_, views, closeOthers);
}

void MainWindow::CloseAllItem() { CloseAll(true); }

void MainWindow::CloseAllImagesItem() { CloseAll(false); }

void MainWindow::FromClipboard() {
    // A clipboard without an image gives a null picture, which stays null through the conversion
    // and ends the command. The fixed format makes each pixel one 32-bit value for the loop below.
    const QImage picture = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) return;
    const std::string name = imageWindows_->NewImageName("clipboard");
    std::vector<std::int32_t> pixels;
    // Both sides are widened before multiplying, so the product of a very large picture does not
    // overflow an int.
    pixels.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // Pixels go row by row from the top. The mask drops the highest byte, so opaque red
        // 0xFFFF0000 becomes 0x00FF0000, or 16711680, and no value turns negative.
        for (int x = 0; x < picture.width(); ++x) pixels.push_back(static_cast<std::int32_t>(row[x] & 0xFFFFFFu));
    }
    link_->SetRGB888Image(name, name, picture.height(), picture.width(), pixels);
    ShowImage(name);
}

void MainWindow::ToClipboard() {
    // Must stay ahead of the next line, which uses ActiveImageWindow without a null test of its
    // own.
    if (!Korvane::IsImageWindowActive(*shell_, ActiveChildInfo())) return;
    QApplication::clipboard()->setImage(ActiveImageWindow()->Picture());
}

void MainWindow::RepeatLastCommand() {
    // Does nothing until a menu item has been recorded.
    if (lastMenuItem_) lastMenuItem_->trigger();
}

// Offers the command with the words used last time, lets the user edit the line, and stores the
// words again without the command. For example, "texttologfile run 3" stores "run 3", which the
// next call offers. If the edit is given up, nothing is stored or logged. `kind` must be the
// number of a LogEntryKind.
void MainWindow::LogFileEntry(const std::string& section, const std::string& command, int kind) {
    std::string line = command + " " + ini_->ReadString(section, "lastline");
    if (!Korvane::EditCmdLine(*shell_, *views_, *ini_, line)) return;
    std::string words = line;
    Korvane::RemoveFirstWord(words);
    words = Korvane::Trim(words);
    ini_->WriteString(section, "lastline", words);
    std::string entry;
    // The call returns the file to write to and puts the text in `entry`. The namespace is needed
    // because this method has the same name and would hide the function.
    const std::string file = Korvane::LogFileEntry(*shell_, static_cast<Korvane::LogEntryKind>(kind), words,
                                                   link_->GetLastAnswer(), link_->GetLastExecTime(), entry);
    Korvane::AppendToFile(file, entry);
}

void MainWindow::TextToLogFile() {
    LogFileEntry("texttologfile", "texttologfile", static_cast<int>(Korvane::LogEntryKind::Text));
}

void MainWindow::LastAnswerToLogFile() {
    LogFileEntry("lastanswertologfile", "lastanswertologfile", static_cast<int>(Korvane::LogEntryKind::LastAnswer));
}

void MainWindow::LastTimeToLogFile() {
    LogFileEntry("lastanswertologfile", "lastanswertologfile", static_cast<int>(Korvane::LogEntryKind::LastTime));
}

void MainWindow::AbortScripts() {
    // An active script window is aborted alone. Without one, the shared flag is set for the
    // running scripts to see. Continuous modes are stopped in both cases.
    if (ScriptEditor* script = ActiveScriptWindow()) {
        script->AbortClicked();
    } else {
        scriptRunState_.abortScripts = true;
    }
    shell_->StopContinuousMode();
    // The camera set-up dialog's continuous mode ends at its next round.
    AbortCameraContinuous();
}

void MainWindow::ExecuteScript() {
    if (ScriptEditor* script = ActiveScriptWindow()) {
        script->ExecuteClicked();
        return;
    }
    shell_->ShowError("no script selected to execute");
}

void MainWindow::CreateImage() { DynamicMenuItemClick("create"); }

void MainWindow::PrintImage() {
    if (ImageWindowHandle* image = ActiveImageWindow()) {
        image->Print();
        return;
    }
    shell_->ShowError("object is not printable");
}

// The page of the printer the image windows print on.
void MainWindow::PrintSetup() {
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.setObjectName("PrintSetupDialog");
    dialog.exec();
}

void MainWindow::SaveIniFile() { ini_->Save(); }

// Goes through the window's close event, so the close handling can still refuse the exit.
void MainWindow::FileExit() { close(); }

}  // namespace KorvaneQt
