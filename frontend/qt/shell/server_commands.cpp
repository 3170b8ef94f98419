// The Server, Camera, Operator and Help menus of the main window.
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <filesystem>
#include <malloc.h>

#include "frontend/core/app/file_menu.h"
#include "frontend/core/app/menu_commands.h"
#include "frontend/core/app/startup.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/qt/dialogs/options_dialog.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/windows/channel_viewer_window.h"
#include "frontend/qt/windows/small_windows.h"
#include "frontend/qt/windows/viewer_dialogs.h"
#include "frontend/core/app/script_desktop_rules.h"
#include "frontend/core/windows/server_lists.h"
#include "frontend/qt/shell/qt_shell.h"

namespace KorvaneQt {

namespace {

constexpr const char* kLocalHostOnly = "command only available for server on local host";

}  // namespace

void MainWindow::ServerConnect() {
    // The options are passed as a callback, so the core connect function decides when, and
    // whether, they go to the server. Its result becomes the new state of the Server menu.
    SetServerMenu(Korvane::ServerConnect(*shell_, *link_, *ini_, serverMenu_, [this] { ApplyOptionsToServer(); }));
}

void MainWindow::ServerDisconnect() { SetServerMenu(Korvane::ServerDisconnect(*shell_, *link_, *ini_, serverMenu_)); }

void MainWindow::ServerReconnect() {
    ServerDisconnect();
    ServerConnect();
}

void MainWindow::ServerReconnectAndCloseAll() {
    ServerReconnect();
    CloseAll(true);
}

void MainWindow::ServerStop() { SetServerMenu(Korvane::ServerStop(*shell_, *link_, serverMenu_)); }

void MainWindow::ServerSynchronise() {
    SynchroniseImages();
    SynchroniseVars();
}

void MainWindow::ServerOpen() {
    // The host is checked before the file dialog opens, so nobody picks a file that could not be
    // used.
    if (link_->GetHostName() != "localhost") {
        shell_->ShowError(kLocalHostOnly);
        return;
    }
    const auto files = prompt_->OpenFileNames(Korvane::OpenFileFilters());
    if (files.empty()) return;
    // The window is named after the file without its folders: "/data/run/part.tif" offers
    // "part.tif" as the base, and NewImageName turns that base into the name used. The read and
    // the display below must use this same name.
    const std::string name = imageWindows_->NewImageName(std::filesystem::path(files.front()).filename().string());
    // The read comes first because ShowImage is given only the name, and the server must already
    // hold an image under it.
    link_->ReadImage(name, files.front());
    ShowImage(name);
}

void MainWindow::ServerSave() {
    ImageWindowHandle* image = ActiveImageWindow();
    if (image == nullptr) {
        shell_->ShowError("can not save this type of form");
        return;
    }
    if (link_->GetHostName() != "localhost") {
        shell_->ShowError(kLocalHostOnly);
        return;
    }
    Korvane::SaveDialog dialog;
    dialog.filters = Korvane::SaveFileFilters();
    const std::string file = prompt_->SaveFileName(dialog);
    if (file.empty()) return;
    try {
        link_->WriteImage(image->ImageName(), file);
    } catch (const Korvane::ESocketsCom& e) {
        shell_->ShowError(e.what());
    }
    image->RenameUnique(std::filesystem::path(file).filename().string());
}

void MainWindow::ServerList() {
    // The window works on the list by reference, so the list is declared first and is destroyed
    // last. Both are gone when this method returns, so the listing has to be over when ShowList
    // returns.
    Korvane::ImageList list(*shell_, *link_, *this);
    ServerListWindow window(ServerListWindow::Kind::Images, list, this);
    window.ShowList();
}

void MainWindow::ListScripts() {
    Korvane::ScriptList list(*shell_, *link_, *this);
    ServerListWindow window(ServerListWindow::Kind::Scripts, list, this);
    window.ShowList();
}

void MainWindow::ServerCommand() {
    std::string command;
    if (!prompt_->Input("Send command to server", "command =", command)) return;
    std::string answer;
    link_->ExecCmd(command, true, answer);
}

void MainWindow::EchoTest() { link_->EchoTest(); }

void MainWindow::EchoAll() { link_->EchoAllTest(); }

void MainWindow::EchoBig() {
    std::string size;
    if (!prompt_->Input("Big echo test", "size", size)) return;
    const std::int64_t n = Korvane::StrToIntDef(size, 0);
    // The size is kept in 64 bits until it has been checked, so an oversized entry cannot wrap in
    // the cast. An entry of 4096 passes through, while -5 and 3000000000 (above 2147483647) both
    // become 0.
    link_->EchoBigTest(n < 0 || n > INT32_MAX ? 0 : static_cast<int>(n));
}

// Returns the name of the new image, or an empty string when no camera is selected, so a caller
// must test for empty before using it. The name is settled first, put into the request, and then
// used to open the window.
std::string MainWindow::Snapshot(int roi) {
    if (cameraState_.currentCamera.empty()) {
        shell_->ShowError("current camera is not installed or no current camera selected");
        return "";
    }
    Korvane::BusyBracket busy(*shell_, true);
    snapshotCount_ = Korvane::NextSnapshotCount(snapshotCount_);
    // With a count of 7 the base is "snapshot7". NewImageName has the last word, so the name it
    // returns is used from here on rather than the base.
    const std::string name = imageWindows_->NewImageName("snapshot" + std::to_string(snapshotCount_));
    requests_->Ask(Korvane::SnapshotRequest(cameraState_.currentCamera, cameraState_.currentImageType, roi, name));
    ShowImage(name);
    return name;
}

// Works like Snapshot, but sends one request for all regions and opens one window for each. It
// returns the common base name, which is not itself the name of any window opened here.
std::string MainWindow::SnapshotRois() {
    if (cameraState_.currentCamera.empty()) {
        shell_->ShowError("current camera is not installed or no current camera selected");
        return "";
    }
    Korvane::BusyBracket busy(*shell_, true);
    snapshotCount_ = Korvane::NextSnapshotCount(snapshotCount_);
    const std::string base = imageWindows_->NewImageName("snapshot" + std::to_string(snapshotCount_));
    const int rois = cameraState_.nrRois;
    requests_->Ask(Korvane::SnapshotRoisRequest(cameraState_.currentCamera, cameraState_.currentImageType, base, rois));
    // The names are rebuilt here rather than read from an answer, so the suffix must match the one
    // the request produces. With base "snapshot7" and three regions, the windows show
    // "snapshot7_r0", "snapshot7_r1" and "snapshot7_r2". A region count of 0 opens no window.
    for (int i = 0; i < rois; ++i) ShowImage(base + "_r" + std::to_string(i));
    return base;
}

void MainWindow::CameraSnapshot() { SnapshotRois(); }

// Sets the state that Snapshot and SnapshotRois read at their next call. The three values describe
// one camera and must change together, and an empty name makes both methods refuse with an error.
void MainWindow::SetCurrentCamera(const std::string& name, const std::string& imageType, int rois) {
    cameraState_.currentCamera = name;
    cameraState_.currentImageType = imageType;
    cameraState_.nrRois = rois;
}

namespace {

// The loop's view of the main window, its menus, options and Continuous window.
class MainWindowAcquisition : public Korvane::ContinuousAcquisition {
public:
    // The references are not owned, so the window and the options dialog must outlive the adapter.
    // The callbacks let it reach members of the main window without holding the main window
    // itself.
    struct Parts {
        ContinuousWindow& window;
        OptionsDialog& options;
        std::function<void(bool)> lockMenus;
        std::function<void()> snapshot;
        std::function<bool()> imageActive;
    };
    explicit MainWindowAcquisition(Parts parts) : parts_(std::move(parts)) {}
    void ShowWindow() override {
        parts_.window.show();
        parts_.window.raise();
    }
    void HideWindow() override { parts_.window.hide(); }
    void LockMenus() override { parts_.lockMenus(true); }
    void UnlockMenus() override { parts_.lockMenus(false); }
    void Snapshot() override { parts_.snapshot(); }
    int SetImageCreation(int index) override { return parts_.options.SetImageCreation(index); }
    bool ActiveChildIsImage() override { return parts_.imageActive(); }
    int StopRequested() override { return parts_.window.StopRequested(); }
    void PressStop() override { parts_.window.StopButtonClick(); }

private:
    Parts parts_;
};

}  // namespace

void MainWindow::CameraContinuous() {
    // The braces fill Parts by position: window, options, lockMenus, snapshot, imageActive.
    // Reordering the fields means reordering these arguments. The adapter is a local object, so
    // the acquisition loop must not keep it after RunContinuousAcquisition returns.
    MainWindowAcquisition acquisition({*continuous_, *optionsDialog_,
                                       [this](bool lock) {
                                           // Both calls change only the recorded menu state, so
                                           // SyncMenus has to follow in either case.
                                           lock ? menuState_->LockMenus() : menuState_->UnlockMenus();
                                           SyncMenus();
                                       },
                                       [this] { Snapshot(0); }, [this] { return ActiveImageWindow() != nullptr; }});
    Korvane::RunContinuousAcquisition(acquisition);
}

void MainWindow::HelpTopics() {
    // isFile is false for a missing path and for a folder, so both end in the message instead of
    // being passed to the desktop's file opener.
    if (!QFileInfo(QString::fromStdString(helpFile_)).isFile()) {
        shell_->MessageBox(Korvane::MissingHelpFileMessage(helpFile_), "Korvane");
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(helpFile_)));
}

void MainWindow::ShowAbout() { about_->exec(); }

// CheckAnalyseItem first decides whether the item may open, and it also yields the channels the
// multi-channel viewer needs. The viewers are then started here, while the remaining items go on
// to OpenAnalyseWindow.
void MainWindow::Analyse(Korvane::AnalyseItem item) {
    ImageWindowHandle* image = ActiveImageWindow();
    // The callback lets the check put away the image's tools at a moment of its own choosing. It
    // tests for null because the check also runs when no image window is active.
    const auto check = Korvane::CheckAnalyseItem(*shell_, *requests_, item, ActiveChildInfo(),
                                                 selection_.NameOf(Korvane::ImageRole::Second), [image] {
                                                     if (image != nullptr) image->HideTools();
                                                 });
    if (!check.open) return;
    const std::string active = image != nullptr ? image->ImageName() : "";
    switch (item) {
        case Korvane::AnalyseItem::Attributes:
            if (image != nullptr) image->OpenAttributes();
            break;
        case Korvane::AnalyseItem::MCViewer:
            // Capturing by reference is sound here because ShowChannelViewer calls the function
            // before it returns. Storing it for later would leave it pointing at dead locals.
            ShowChannelViewer([&](ChannelViewerWindow& viewer) { viewer.StartMCViewer(active, check.channels); });
            break;
        case Korvane::AnalyseItem::BandViewer: {
            // The dialog chooses the array and calls back with its name. The viewer's parent is
            // the MDI area, not the dialog, so it stays open after this local dialog is destroyed.
            BandViewerDialog dialog(*ini_, [this](const std::string& arrayName) {
                ShowChannelViewer([&](ChannelViewerWindow& viewer) { viewer.StartBandViewer(arrayName); });
            }, this);
            dialog.exec();
            break;
        }
        case Korvane::AnalyseItem::MosaicViewer: {
            MosaicViewerDialog dialog(*shell_, *link_, *ini_, active, [this](const std::string& name, int h, int v) {
                ShowChannelViewer([&](ChannelViewerWindow& viewer) { viewer.StartMosaicViewer(name, h, v); });
            }, this);
            dialog.exec();
            break;
        }
        default:
            OpenAnalyseWindow(item, image);
            break;
    }
}

// A viewer is started before it is shown; it lives in the MDI area unless tool windows stay on
// top, and its frame goes with it.
void MainWindow::ShowChannelViewer(const std::function<void(ChannelViewerWindow&)>& start) {
    auto* viewer = new ChannelViewerWindow(*shell_, *link_, *ini_, *this, mdi_);
    QMdiSubWindow* frame = mdi_->addSubWindow(viewer);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // When the viewer is destroyed on its own, this closes the frame that would otherwise stay
    // behind empty, and WA_DeleteOnClose then deletes the frame too.
    connect(viewer, &QObject::destroyed, frame, [frame] { frame->close(); });
    start(*viewer);
    frame->show();
    if (Korvane::ToolWindowsStayOnTop(*ini_)) viewer->SetStayOnTop(true);
}

void MainWindow::Select(Korvane::ImageRole role) { selection_.Select(*shell_, role, ActiveImageWindow()); }

bool MainWindow::WidgetToolAllowed() {
    const auto child = ActiveChildInfo();
    // The order matters: the test for an image window comes first and short-circuits, so the
    // existence request is made only with the name of a real image window. Both helpers receive
    // the shell, and this method adds no message for them; only the lock test below reports its
    // own error.
    if (!Korvane::IsImageWindowActive(*shell_, child) || !Korvane::ImageExists(*shell_, *requests_, child.imageName)) {
        return false;
    }
    if (child.locked) {
        shell_->ShowError("image is locked by an another operation");
        return false;
    }
    return true;
}

void MainWindow::HeapInfo() {
    // arena counts the heap obtained by extending it, and hblkhd the blocks mapped separately.
    // uordblks and fordblks split arena alone, so hblkhd is added to both the total and the
    // allocated figure. With arena 10, hblkhd 4, uordblks 7 and fordblks 3, the box shows 14, 11
    // and 3, and the last two add up to the first.
    const struct mallinfo2 info = mallinfo2();
    shell_->MessageBox("total address space: " + std::to_string(info.arena + info.hblkhd) +
                           "\ntotal allocated       : " + std::to_string(info.uordblks + info.hblkhd) +
                           "\ntotal free               : " + std::to_string(info.fordblks),
                       "Korvane");
}

}  // namespace KorvaneQt
