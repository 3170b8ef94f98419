#pragma once
// Korvane's main window: the MDI area the image and tool windows live in, the tool bar, the
// status bar with its three panels, the fixed menus and the operation menus built from the
// initialisation file. Rules, texts and command lines come from the core; this class wires
// them to widgets.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "frontend/core/app/image_selection.h"
#include "frontend/core/app/operation.h"
#include "frontend/core/app/startup.h"
#include "frontend/core/app/window_checks.h"
#include "frontend/core/cameras/camera_state.h"
#include "frontend/core/editor/editor_state.h"
#include "frontend/core/editor/script_desktop.h"
#include "frontend/core/menus/menu_state.h"
#include "frontend/core/script/script_state.h"
#include "frontend/core/util/child_placement.h"
#include "frontend/core/windows/notepad.h"
#include "frontend/core/windows/window_opener.h"

class QAction;
class QLabel;
class QLockFile;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QTimer;
class QToolBar;

namespace Korvane {
class ClassDesktop;
class OptionsModel;
class ToolDesktop;
class ParamViews;
struct ServerSettings;
class Prompt;
class RequestLink;
class ScriptServer;
class TInitFile;
class TServerInterface;
}  // namespace Korvane

namespace KorvaneQt {

class AboutWindow;
class BinMorphDialogView;
class CamCalibWindow;
class CameraSetupDialog;
class FileDropWindow;
class MainCameraHost;
class MainFileDropHost;
class McpWindow;
class PixelToWorldWindow;
class RecorderWindow;
class BlobMatcherView;
class ClassSetCreationView;
class ClassSetEditorView;
class ClassifierCreationView;
class ClassifierView;
class MainClassDesktop;
class ChannelViewerWindow;
class ConvolutionDialogView;
class LensToolWindow;
class MainToolDesktop;
class RankDialogView;
class RoiScriptDialogView;
struct ToolPlacement;
class ContinuousWindow;
class ImageWindowFactory;
class ImageWindowHandle;
class LocalServerDialog;
class OptionsDialog;
class QtOperationViews;
class NotepadWindow;
class QtShell;
class ScriptEditor;
class VariablesWindow;
class ServerLogWindow;

struct MainWindowOptions {
    std::string iniFolder;               // ending in "/"
    std::string iniName = "Korvane.ini";
    std::string programFolder;           // where a local server's bare name is looked for first
    Korvane::Prompt* prompt = nullptr;   // none: Qt dialogs
    Korvane::ParamViews* paramViews = nullptr;        // none: the parameter dialog
    ImageWindowFactory* imageWindows = nullptr;       // none: the image window
    std::string lockFolder;              // the single-instance lock; none: the runtime folder
};

class MainWindow : public QMainWindow, public Korvane::ScriptDesktop, public Korvane::WindowOpener {
    Q_OBJECT
signals:
    // An image window closes (its image named as it was then).
    void imageWindowClosed(const std::string& imageName);

public:
    // Reads the initialisation file, makes the link (not connected) and builds the menus; a
    // missing initialisation file raises std::system_error.
    explicit MainWindow(MainWindowOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Another instance holds the lock while only one may run: the window is not to be shown.
    bool Refused() const { return refused_; }
    // Connects (or starts the local server) as the window is first shown.
    void Start();

    QMdiArea* Mdi() const { return mdi_; }
    QLabel* ExecTimePanel() const { return execTime_; }
    QLabel* StatusPanel() const { return status_; }
    QLabel* ErrorPanel() const { return error_; }
    QToolBar* ToolBar() const { return toolBar_; }
    ServerLogWindow* ServerLog() const { return serverLog_; }
    OptionsDialog* Options() const { return optionsDialog_; }
    QtShell& Shell() { return *shell_; }
    Korvane::TServerInterface& Link() { return *link_; }
    Korvane::TInitFile& Ini() { return *ini_; }
    Korvane::MenuModel& Menus() { return *menuModel_; }
    Korvane::MenuState& State() { return *menuState_; }
    Korvane::ImageSelection& Selection() { return selection_; }
    // The server menu as shown: Connect is offered whenever the link is not connected.
    Korvane::ServerMenuState ServerMenu() const;
    // The menu of a name the initialisation file may use ("FilterMenu", ...), or none.
    QMenu* MenuNamed(const std::string& name) const;
    // The action of a fixed item or of an operation section, by its object name.
    QAction* Action(const QString& objectName) const;

    // The active child as the checks see it, and its image window if it is one.
    Korvane::ActiveChild ActiveChildInfo() const;
    ImageWindowHandle* ActiveImageWindow() const;
    ImageWindowHandle* ImageWindowNamed(const std::string& name) const;
    // A window for the image (a new one when none shows it), refreshed from the server; made
    // the active child when asked.
    ImageWindowHandle* ShowImage(const std::string& name, bool activate = true);
    // A new image window holding an empty placeholder of height x width at the reduce factor.
    ImageWindowHandle* AddEmptyImageWindow(const std::string& name, int height, int width, int reduceFactor);
    // A new image name made from a base name, unique for this run.
    std::string NewImageName(const std::string& base);
    // What the tool windows and the mask dialogs ask of the main window.
    Korvane::ToolDesktop& ToolDesktop();
    // The reused dialogs of the mask operations and the fish-eye tool.
    ConvolutionDialogView& ConvolutionDialog();
    BinMorphDialogView& BinMorphDialog();
    RankDialogView& RankDialog();
    RoiScriptDialogView& RoiScriptDialog();
    LensToolWindow& FishEyeTool();
    // A tool window staying on top became active: the image menus go off.
    void ToolWindowActivated();
    // The menus follow the active child.
    void ActiveWindowChanged();

    void OpenFile(const std::string& fileName);
    bool CloseAll(bool closeOthers);
    // A plain text window in the MDI area, used for file contents and lists.
    QMdiSubWindow* AddTextWindow(const std::string& caption, const std::string& text, const char* kind);
    void DynamicMenuItemClick(const std::string& section);

    // A new script window in the MDI area, captioned `caption` and holding `text`.
    ScriptEditor* AddScriptWindow(const std::string& caption, const std::string& text);
    ScriptEditor* ActiveScriptWindow() const;
    NotepadWindow* ActiveNotepadWindow() const;
    // A notepad window holding the file, or empty when no file is named.
    NotepadWindow* AddNotepadWindow(const std::string& fileName);
    // The variables window, made when it does not exist yet.
    VariablesWindow* ShowVariablesWindow();

    // --- Korvane::ScriptDesktop
    bool AskPassword(std::string& password) override;
    bool AskScriptFileName(const std::string& proposed, std::string& fileName) override;
    Answer Confirm(const std::string& question, bool offerCancel) override;
    std::string ScriptImageName() override;
    std::string SecondImageName() override;
    std::string ThirdImageName() override;
    std::string StartupFolder() override;
    bool SynchroniseScripts() override;
    void SynchroniseImages() override;
    void SynchroniseVars() override;
    void SetLogModeFromIni() override;
    void DisplayImage(const std::string& image) override;
    bool HasImageWindow(const std::string& image) override;
    void MoveImageWindow(const std::string& image, int top, int left) override;
    void RenameImageWindow(const std::string& oldName, const std::string& newName) override;
    void CloseImageWindow(const std::string& image) override;
    void WriteDisplayBMP(const std::string& file, const std::string& image) override;
    std::string ShowDialogFromText(const std::string& description) override;
    bool ConfirmServerFileWord(const std::string& statement, const std::string& file) override;
    bool ClosingAll() override { return closingAll_; }
    const Korvane::TInitFile& IniFile() override { return *ini_; }
    bool EditCommand(Korvane::CommandDialog dialog, const std::string& section, std::string& command) override;
    void ScriptWindowActivated() override;

    // --- Korvane::WindowOpener (DisplayImage above serves both)
    void OpenScript(const std::string& scriptName, const std::string& text) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class QtOperationViews;
    friend class MainToolDesktop;
    friend class MainCameraHost;
    friend class MainFileDropHost;
    friend class MainClassDesktop;
    class ImageWindowsOfArea;
    // The property that tells the kinds of MDI children apart (image, script, server log...).
    static constexpr const char* kKindProperty = "korvaneKind";
    void BuildFixedMenus();
    void BuildOperationMenus();
    void BuildToolBar();
    void BuildWidgetToolsMenu();
    QAction* AddCommand(QMenu* menu, const char* name, const char* caption, void (MainWindow::*handler)(),
                        const QKeySequence& shortcut = {});
    // Runs a menu handler: stores it as the last command and shows server errors.
    void Run(QAction* action, const std::function<void()>& work);
    void SyncMenus();
    void SetServerMenu(const Korvane::ServerMenuState& state);
    // The server menu's items from the last command's state and the link's real one.
    void ShowServerMenu();
    // A new child window of the area, sized (within the area) and placed on the cascade.
    void PlaceNewChild(QMdiSubWindow* sub);
    void ApplyOptionsToServer();
    void OnConnected();
    void AddImageWindow(std::unique_ptr<ImageWindowHandle> handle);
    bool AcquireInstanceLock();
    void ShutDown();
    void MakeImageWindows();
    void MakeScriptServer();
    // A link to other settings in place of the current one; the image windows of the old
    // server are closed without deleting their images.
    Korvane::TServerInterface& ReplaceLink(const Korvane::ServerSettings& settings);
    void ShowServerOptions();
    void ShowLocalServer();
    void ShowOptions();
    void ClearServerLog();

    // File menu.
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void CloseActive();
    void CloseAllItem();
    void CloseAllImagesItem();
    void FromClipboard();
    void ToClipboard();
    void RepeatLastCommand();
    void LogFileEntry(const std::string& section, const std::string& command, int kind);
    void TextToLogFile();
    void LastAnswerToLogFile();
    void LastTimeToLogFile();
    void AbortScripts();
    void ExecuteScript();
    void NewScript();
    void NewNotepad();
    void ExamineVariables();
    void CreateImage();
    void PrintImage();
    void SaveIniFile();
    void FileExit();
    // Server menu.
    void ServerConnect();
    void ServerDisconnect();
    void ServerReconnect();
    void ServerReconnectAndCloseAll();
    void ServerStop();
    void ServerSynchronise();
    void ServerOpen();
    void ServerSave();
    void ServerList();
    void ListScripts();
    void ServerCommand();
    void EchoTest();
    void EchoAll();
    void EchoBig();
    // Camera menu.
    std::string Snapshot(int roi);
    std::string SnapshotRois();
    void CameraSnapshot();
    void CameraContinuous();
    // Operator menu.
    void Analyse(Korvane::AnalyseItem item);
    // The windows the analyse items and the paramform items open.
    void OpenAnalyseWindow(Korvane::AnalyseItem item, ImageWindowHandle* image);
    void OpenDialogItem(Korvane::ParamFormAction action, const std::string& section, const Korvane::ActiveChild& child);
    ToolPlacement Placement();
    void TrackTool(QWidget* window);
    bool ToolsStayOnTop() const;
    void ShowChannelViewer(const std::function<void(ChannelViewerWindow&)>& start);
    void Select(Korvane::ImageRole role);
    // The checks before a widget tool shows on the active image window.
    bool WidgetToolAllowed();
    void HeapInfo();
    void ShowAbout();

    MainWindowOptions options_;
    QMdiArea* mdi_;
    QLabel* execTime_;
    QLabel* status_;
    QLabel* error_;
    QToolBar* toolBar_ = nullptr;
    QTimer* activeTimer_;
    std::unique_ptr<Korvane::Prompt> ownPrompt_;
    Korvane::Prompt* prompt_;
    std::unique_ptr<QtShell> shell_;
    std::unique_ptr<Korvane::TInitFile> ini_;
    std::unique_ptr<Korvane::TServerInterface> link_;
    std::unique_ptr<Korvane::RequestLink> requests_;
    std::unique_ptr<Korvane::MenuModel> menuModel_;
    std::unique_ptr<Korvane::MenuState> menuState_;
    QPointer<QWidget> paramDialog_;
    std::unique_ptr<ImageWindowFactory> ownImageWindows_;
    ImageWindowFactory* imageWindows_;
    std::unique_ptr<QtOperationViews> views_;
    Korvane::ParamViews* paramViews_ = nullptr;
    // Follows the link when the server settings replace it.
    std::unique_ptr<Korvane::ScriptServer> scriptServer_;
    Korvane::ScriptRunState scriptRunState_;
    Korvane::EditorState editorState_;
    Korvane::NotepadCounter notepadCounter_;
    QPointer<VariablesWindow> variables_;
    std::unique_ptr<QLockFile> instanceLock_;
    std::unique_ptr<Korvane::OptionsModel> optionsModel_;
    OptionsDialog* optionsDialog_ = nullptr;
    ServerLogWindow* serverLog_ = nullptr;
    LocalServerDialog* localServer_ = nullptr;
    Korvane::ImageSelection selection_;
    Korvane::ServerMenuState serverMenu_;
    std::map<QString, QMenu*> menus_;
    std::map<const Korvane::MenuItemState*, QAction*> itemActions_;
    std::map<Korvane::FixedItem, QAction*> fixedActions_;
    std::vector<QAction*> toolActions_;
    std::map<QMdiSubWindow*, std::unique_ptr<ImageWindowHandle>> imageHandles_;
    QPointer<QAction> lastMenuItem_;
    QMdiSubWindow* lastActiveChild_ = nullptr;
    Korvane::Cascade cascade_{24};
    // Connect, Disconnect, Start local server and Stop server, set after every exchange.
    std::array<QAction*, 4> serverActions_{};
    bool refused_ = false;
    bool startupDone_ = false;
    bool shownOnce_ = false;
    bool closingAll_ = false;
    bool shutDown_ = false;
    std::int32_t snapshotCount_ = 0;
    // The camera made current by the camera set-up dialog, kept for the whole run.
    Korvane::CameraState cameraState_;
    std::unique_ptr<MainToolDesktop> toolDesktop_;
    // Every tool window opened, closed before the windows and the link they use go.
    std::vector<QPointer<QWidget>> toolWindows_;
    QPointer<ConvolutionDialogView> convolutionDialog_;
    QPointer<BinMorphDialogView> binMorphDialog_;
    QPointer<RankDialogView> rankDialog_;
    QPointer<RoiScriptDialogView> roiScriptDialog_;
    QPointer<LensToolWindow> fishEyeTool_;

    // --- The splash, the auto-start script, continuous acquisition, Print Setup, Window and Help
public:
    // The camera the camera set-up dialog makes current ("" for none).
    void SetCurrentCamera(const std::string& name, const std::string& imageType, int rois);
    Korvane::CameraState& CameraState() { return cameraState_; }
    // The camera menu's windows and the server menu's multi-core dialog.
    void CameraSetup();
    void Recorder();
    RecorderWindow& RecorderDialog();
    FileDropWindow* FileDropCamera();
    CamCalibWindow& CameraCalibration();
    PixelToWorldWindow& PixelToWorld();
    McpWindow& MultiCoreProcessing();
    // The open camera set-up dialog, or none.
    CameraSetupDialog* CameraSetupWindow() const;
    // Lives as long as the main window: the splash at start-up and Help > About.
    AboutWindow* About() const { return about_; }
    ContinuousWindow* Continuous() const { return continuous_; }
    // The printer every image window prints on; Print Setup sets its page.
    QPrinter& Printer() { return *printer_; }
    // Armed by Start when the auto-start script exists.
    QTimer* AutoStartTimer() const { return autoStartTimer_; }
    // The minimised child windows in rows along the bottom of the MDI area.
    void ArrangeIcons();

private:
    void RunAutoStartScript();
    void PrintSetup();
    void HelpTopics();

    AboutWindow* about_ = nullptr;
    ContinuousWindow* continuous_ = nullptr;
    // The camera dialogs and their hosts.
    int CameraSetupLeft(int dialogWidth) const;
    void ShowCameraCalibration();
    void ShowPixelToWorld();
    void AbortCameraContinuous();
    std::unique_ptr<MainCameraHost> cameraHost_;
    std::unique_ptr<MainFileDropHost> fileDropHost_;
    QPointer<CameraSetupDialog> cameraSetup_;
    QPointer<RecorderWindow> recorder_;
    QPointer<CamCalibWindow> camCalib_;
    QPointer<PixelToWorldWindow> pixelToWorld_;
    QPointer<McpWindow> mcp_;
    std::unique_ptr<QPrinter> printer_;
    QTimer* autoStartTimer_ = nullptr;
    std::string autoStartFile_;
    std::string helpFile_;
    // Menu operations of the initialisation file: the value of a widget tool element of the
    // active image window (empty when none is shown), and the debug window a "scriptparam"
    // item's script runs in.
    std::string LocatorValue(const std::string& locator);
    ScriptEditor* AddDebugScriptWindow(const std::string& caption);

    // --- The blob matcher, class set and classifier windows and their creation dialogs
public:
    // What those windows ask of the main window.
    Korvane::ClassDesktop& ClassDesktop();
    // New windows in the area, not filled yet.
    BlobMatcherView* AddBlobMatcherWindow();
    ClassSetEditorView* AddClassSetWindow(bool featureSet);
    ClassifierView* AddClassifierWindow();
    // The reused creation dialogs.
    ClassSetCreationView& ClassSetCreationDialog(bool featureSet);
    ClassifierCreationView& ClassifierCreationDialog(bool featureMode);
    // The class window active in the area (or staying on top and active), or none.
    QWidget* ActiveClassWindow() const;

private:
    void CreateBlobMatcher();
    void CreateClassSet(bool featureSet);
    void CreateClassifier(bool featureMode);
    // Save or Save As of the active class window; false when none is active.
    bool SaveClassWindow(bool saveAs);
    // The placement of a class window: its activation turns the operator menus off, or does
    // nothing (the blob matcher).
    ToolPlacement ClassPlacement(bool disableMenus);

    std::unique_ptr<MainClassDesktop> classDesktop_;
    std::array<QPointer<ClassSetCreationView>, 2> classSetDialogs_;
    std::array<QPointer<ClassifierCreationView>, 2> classifierDialogs_;
};

}  // namespace KorvaneQt
