/*
 * Builds and runs the main window: the constructor wires the shell, the server link, the menu
 * model and state, the dialogs and the MDI area, and Start then connects to the server. Menu
 * commands go through Run or DynamicMenuItemClick, which show exceptions as error messages. The
 * menu model and state decide what is enabled, and SyncMenus copies that to the Qt actions. Image
 * windows are held in imageHandles_, keyed by their MDI frame, and leave the map when the frame is
 * destroyed. ReplaceLink and the destructor remove those windows before the link they use.
 */
#include "frontend/qt/shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include "frontend/core/app/menu_commands.h"
#include "frontend/core/app/operation.h"
#include "frontend/core/app/request_link.h"
#include "frontend/core/dialogs/options_model.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/menus/dialog_windows.h"
#include "frontend/core/script/script_error.h"
#include "frontend/core/script/script_server.h"
#include "frontend/core/util/text_files.h"
#include "frontend/core/util/words.h"
#include "frontend/qt/dialogs/options_dialog.h"
#include "frontend/qt/dialogs/param_dialog.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/editor/variables_window.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/overlay/window_tools.h"
#include "frontend/qt/server/local_server_dialog.h"
#include "frontend/qt/server/server_log_window.h"
#include "frontend/qt/server/server_options_dialog.h"
#include "frontend/qt/shell/image_window_adapter.h"
#include "frontend/qt/shell/item_tips.h"
#include "frontend/qt/shell/operation_views.h"
#include "frontend/qt/shell/qt_prompt.h"
#include "frontend/qt/shell/qt_shell.h"
#include "frontend/qt/shell/camera_hosts.h"
#include "frontend/qt/classify/blob_matcher_view.h"
#include "frontend/qt/shell/class_desktop_adapter.h"
#include "frontend/qt/shell/tool_desktop_adapter.h"
#include "frontend/qt/windows/small_windows.h"
#include "frontend/qt/shell/menu_operations.h"

namespace KorvaneQt {

namespace {

constexpr const char* kBuildDate = "15-1-2020";

// Translates the mark an image window reports into the role under which selection_ keeps it.
// Script leaves the switch and takes the final return, which also covers a value outside the
// enumeration.
Korvane::ImageRole RoleOf(Korvane::ImageMark mark) {
    switch (mark) {
        case Korvane::ImageMark::Second: return Korvane::ImageRole::Second;
        case Korvane::ImageMark::Third: return Korvane::ImageRole::Third;
        case Korvane::ImageMark::Script: break;
    }
    return Korvane::ImageRole::Script;
}

}  // namespace

// The order of construction follows what each part needs: the status panels and the prompt before
// the shell, the shell and the ini file before the link, the link before its users, and the fixed
// menus before the operation items, the tool bar and the tips. Nothing connects to the server
// here; that is left to Start, when the window can already be seen.
MainWindow::MainWindow(MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), mdi_(new QMdiArea(this)), execTime_(new QLabel(this)),
      status_(new QLabel(this)), error_(new QLabel(this)), activeTimer_(new QTimer(this)) {
    setWindowTitle(QString("Korvane ") + Korvane::TServerInterface::kVersion + "      " + kBuildDate);
    setCentralWidget(mdi_);
    execTime_->setObjectName("execTime");
    status_->setObjectName("status");
    error_->setObjectName("error");
    // Fixed widths, one line each: a long answer never widens or heightens the window.
    execTime_->setFixedWidth(100);
    status_->setFixedWidth(500);
    error_->setFixedWidth(250);
    for (QLabel* panel : {execTime_, status_, error_}) {
        panel->setWordWrap(false);
        panel->setTextFormat(Qt::PlainText);
    }
    statusBar()->addWidget(execTime_);
    statusBar()->addWidget(status_);
    statusBar()->addWidget(error_);
    // A prompt given in the options takes precedence and stays the caller's; prompt_ merely points
    // at whichever of the two is in use.
    if (options_.prompt == nullptr) ownPrompt_ = std::make_unique<QtPrompt>(this);
    prompt_ = options_.prompt != nullptr ? options_.prompt : ownPrompt_.get();
    shell_ = std::make_unique<QtShell>(*this, *execTime_, *status_, *error_, *prompt_);
    // Every exchange with the server ends a busy bracket: the link may have gone down meanwhile.
    shell_->SetIdleHook([this] {
        // The hook may fire while the constructor is still running or after ShutDown. It therefore
        // needs the link, the server menu's entry and an open window before it touches the
        // actions.
        const bool built = link_ != nullptr && fixedActions_.contains(Korvane::FixedItem::ServerMenu);
        if (built && !shutDown_) ShowServerMenu();
    });

    ini_ = std::make_unique<Korvane::TInitFile>(options_.iniFolder, options_.iniName);
    if (Korvane::SingleInstanceOnly(*ini_) && !AcquireInstanceLock()) {
        prompt_->Confirm(Korvane::kSingleInstanceMessage, "Korvane");
        refused_ = true;
    }
    startupDone_ = true;

    const auto settings = Korvane::ReadLinkSettings(*ini_);
    link_ = std::make_unique<Korvane::TServerInterface>(*shell_, *ini_, options_.programFolder, settings.hostName,
                                                        settings.timeOutSeconds, settings.nativeByteOrder,
                                                        settings.portNumber);
    // Works on the link object itself, so ReplaceLink has to drop it before the old link and make
    // it anew for the next.
    requests_ = std::make_unique<Korvane::ServerRequestLink>(*link_);
    menuModel_ = std::make_unique<Korvane::MenuModel>(*shell_);
    menuState_ = std::make_unique<Korvane::MenuState>(*shell_, *menuModel_);
    printer_ = std::make_unique<QPrinter>();
    MakeImageWindows();
    Korvane::ParamViews* paramViews = options_.paramViews;
    if (paramViews == nullptr) {
        auto* dialog = new ParamDialog(this);
        // Until DynamicMenuItemClick installs the real lookup, a locator yields empty text.
        dialog->SetLocate([](const std::string&) { return std::string(); });
        paramDialog_ = dialog;
        paramViews = dialog;
    }
    paramViews_ = paramViews;
    views_ = std::make_unique<QtOperationViews>(*this, *paramViews);
    toolDesktop_ = std::make_unique<MainToolDesktop>(*this);
    cameraHost_ = std::make_unique<MainCameraHost>(*this);
    fileDropHost_ = std::make_unique<MainFileDropHost>(*this);
    classDesktop_ = std::make_unique<MainClassDesktop>(*this);
    // The operator words of the dialogs that build several commands: a double click on such a
    // script line edits it with its family's dialog.
    for (const char* family : {"binmorphology", "rank"}) {
        // A family missing from the ini file, or without an operator entry, adds no form commands.
        if (ini_->FindItem(family, "operator") >= 0) {
            editorState_.commandForms.AddFormCommands(family, ini_->ReadString(family, "operator"));
        }
    }
    MakeScriptServer();

    optionsModel_ = std::make_unique<Korvane::OptionsModel>();
    optionsDialog_ = new OptionsDialog(
        *optionsModel_, *ini_,
        [this](const std::vector<std::string>& requests) {
            for (const auto& request : requests) {
                // Caught per request, so one that fails is reported and the remaining ones are
                // still sent.
                try {
                    std::string answer;
                    link_->ExecCmd(request, true, answer);
                } catch (const Korvane::ESocketsCom& e) {
                    shell_->ShowError(e.what());
                }
            }
        },
        this);
    optionsDialog_->Load();
    serverLog_ = new ServerLogWindow(*ini_);
    QMdiSubWindow* logFrame = mdi_->addSubWindow(serverLog_);
    // ActiveChildInfo reads this property to tell what kind of child is active; a frame without it
    // counts as Other.
    logFrame->setProperty(kKindProperty, "serverlog");
    serverLog_->ShowLog(*ini_);
    shell_->SetLogSink([this](const std::string& line) { serverLog_->AddLine(line); });
    localServer_ = new LocalServerDialog(
        *ini_, *shell_, [this]() -> Korvane::TServerInterface& { return *link_; }, options_.programFolder,
        [this] { Run(nullptr, [this] { ServerReconnect(); }); }, this);
    connect(optionsDialog_, &OptionsDialog::toolBoxSwitched, this, [this](bool visible) {
        // The tool bar is built further down in this constructor, hence the check.
        if (toolBar_ != nullptr) toolBar_->setVisible(visible);
    });
    connect(optionsDialog_, &OptionsDialog::serverLogSwitched, this, [this](bool logging) {
        logging ? serverLog_->EnableLogging() : serverLog_->DisableLogging();
    });
    connect(optionsDialog_, &OptionsDialog::saved, this, [this] { Run(nullptr, [this] { ServerSynchronise(); }); });

    about_ = new AboutWindow(this);
    about_->setObjectName("AboutWindow");
    shell_->SetServerInfoSink([this](const std::string& text) { about_->ShowServerInfo(text); });
    continuous_ = new ContinuousWindow(this);
    continuous_->setObjectName("ContinuousWindow");
    shell_->SetStopContinuous([this] { continuous_->StopButtonClick(); });
    autoStartTimer_ = new QTimer(this);
    autoStartTimer_->setSingleShot(true);
    connect(autoStartTimer_, &QTimer::timeout, this, [this] { RunAutoStartScript(); });
    helpFile_ = Korvane::HelpFileName(QDir::currentPath().toStdString());

    BuildFixedMenus();
    // Needs the server items that BuildFixedMenus has just made, because ShowServerMenu fetches
    // them at its first call.
    SetServerMenu(Korvane::ServerMenuState{true, false, true, true});
    // Comes before the tool bar, whose buttons look up their targets in the itemActions_ map
    // filled here.
    BuildOperationMenus();
    BuildToolBar();
    BuildWidgetToolsMenu();
    auto* tips = new DisabledItemTips(*statusBar(), this);
    // findChildren sees the menus that exist at this moment, so this has to follow the last menu
    // builder; a menu made later would need its own Watch.
    for (QMenu* menu : findChildren<QMenu*>()) tips->Watch(*menu);
    selection_ = Korvane::ImageSelection();
    // Starts in the state for no active image. The call changes the menu state alone; SyncMenus
    // carries it over to the Qt actions.
    menuState_->DisableImageMenus();
    SyncMenus();
    for (int i = 1; i <= 4; ++i) {
        const std::string key = "User" + std::to_string(i) + "Menu";
        if (QMenu* menu = MenuNamed(key)) menu->setTitle(QString::fromStdString(ini_->ReadString("usermenus", key)));
    }
    resize(400, 300);
    move(0, 0);
    setAcceptDrops(true);

    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { ActiveWindowChanged(); });
    // The menus also follow a window closed or created by code, when no activation came.
    activeTimer_->setInterval(1000);
    // Compares once a second with the child last handled, so an unchanged window costs nothing
    // more than this test.
    connect(activeTimer_, &QTimer::timeout, this, [this] {
        if (mdi_->currentSubWindow() != lastActiveChild_) ActiveWindowChanged();
    });
    activeTimer_->start();
}

MainWindow::~MainWindow() {
    activeTimer_->stop();
    // The tool windows go first: they use the image windows, the link and the desktop.
    for (auto& tool : toolWindows_) delete tool.data();
    toolWindows_.clear();
    // The area reports activations while Qt takes it apart, after the menus are gone.
    QObject::disconnect(mdi_, nullptr, this, nullptr);
    // The windows go before the link; the server's images stay (they went with Close All).
    // The image windows go while the link and their host still exist.
    for (auto& [sub, handle] : imageHandles_) {
        // Without this, deleting the frame would run the handler connected in AddImageWindow,
        // which erases from imageHandles_ while this loop is walking it.
        QObject::disconnect(sub, nullptr, this, nullptr);
        // Detached first, so that the window's end does not delete the image on the server.
        handle->Detach();
        delete sub;
    }
    imageHandles_.clear();
    // Does nothing if the window was already shut down; the link still exists at this point, as
    // ShutDown needs it.
    ShutDown();
}

// Takes the lock file that marks a running instance and returns false when another holds it. The
// folder is the one from the options, else the user's runtime folder, else the temporary folder.
// The lock lives in instanceLock_ until ShutDown releases it.
bool MainWindow::AcquireInstanceLock() {
    QString folder = QString::fromStdString(options_.lockFolder);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    QDir().mkpath(folder);
    instanceLock_ = std::make_unique<QLockFile>(folder + "/QZ_SingleInstance_Korvane.lock");
    // Zero turns off expiry by age. An instance may run for hours, and with Qt's default of thirty
    // seconds its lock could be taken for a leftover.
    instanceLock_->setStaleLockTime(0);
    // A timeout of zero tries once and does not wait for the other instance to end.
    if (instanceLock_->tryLock(0)) return true;
    instanceLock_.reset();
    return false;
}

// Ends the session once: the stop request if it is wanted, then the disconnect, then saving the
// ini file. The stop has to go out while the link is still up. Each step catches its own errors,
// so a dead server prevents neither the disconnect nor the saving.
void MainWindow::ShutDown() {
    if (!startupDone_ || shutDown_) return;
    // Set before the requests below, because each exchange ends in the idle hook, which must no
    // longer touch the server menu.
    shutDown_ = true;
    instanceLock_.reset();
    // Keeps resizeEvent from moving the log window from here on.
    shownOnce_ = false;
    try {
        if (Korvane::StopServerAtShutdown(*ini_, link_->IsConnected())) link_->SendRequest("stop");
    } catch (const Korvane::ESocketsCom& e) {
        shell_->ShowError(e.what());
    }
    try {
        link_->Disconnect();
    } catch (const Korvane::ESocketsCom& e) {
        shell_->ShowError(e.what());
    }
    if (Korvane::SaveIniAtShutdown(*ini_)) {
        try {
            ini_->Save();
        } catch (const std::exception& e) {
            shell_->ShowError(e.what());
        }
    }
}

// Connects to the server and then enables what depends on the window being up. RunKorvane calls it
// from the event loop, after the window has been shown. OnConnected is handed to the connection
// attempt as a callback, to send the options and the log mode.
void MainWindow::Start() {
    {
        Korvane::BusyBracket busy(*shell_, true);
        // The About window tells what happens while the connection is tried; it and the frame
        // paint before the first attempt.
        about_->ShowSplash();
        serverLog_->Reposition(*mdi_);
        QApplication::processEvents();
        Korvane::ServerStartupLink startup(*link_);
        const auto result = Korvane::ConnectAtStartup(*shell_, startup, *ini_, [this] { OnConnected(); });
        SetServerMenu(result.serverMenu);
        about_->close();
    }
    // From here on resizeEvent keeps the log window in place; earlier resizes, such as the one
    // from maximising, are made good by the Reposition call below.
    shownOnce_ = true;
    if (toolBar_ != nullptr) toolBar_->setVisible(optionsModel_->ToolBarVisible());
    serverLog_->Reposition(*mdi_);
    autoStartFile_ = Korvane::AutoStartScriptFile(optionsModel_->Control("auto_start").edit.text);
    // The delay lets this method return to the event loop before the script starts. An empty file
    // name means that no script is to run.
    if (!autoStartFile_.empty()) autoStartTimer_->start(Korvane::kAutoStartDelayMilliseconds);
}

// Runs as if the user had opened the script and pressed Execute, in a minimised window.
void MainWindow::RunAutoStartScript() {
    autoStartTimer_->stop();
    // Run gets no action, so Repeat Last Cmd does not take the start-up script for a menu command.
    Run(nullptr, [this] {
        ScriptEditor* editor = AddScriptWindow(autoStartFile_, Korvane::ReadFileToString(*shell_, autoStartFile_));
        if (auto* frame = qobject_cast<QMdiSubWindow*>(editor->parentWidget())) frame->showMinimized();
        editor->ExecuteClicked();
    });
}

void MainWindow::ApplyOptionsToServer() { optionsDialog_->ApplyToServer(); }

// Chooses the factory that creates image windows. The constructor calls it, and ReplaceLink calls
// it again because the window's own factory is built on the link. A factory from the options is
// kept as it is and gets none of the events below.
void MainWindow::MakeImageWindows() {
    if (options_.imageWindows != nullptr) {
        imageWindows_ = options_.imageWindows;
        return;
    }
    ImageWindowAdapterFactory::Events events;
    events.activated = [this] { ActiveWindowChanged(); };
    events.forgetMark = [this](Korvane::ImageMark mark) { selection_.Clear(RoleOf(mark)); };
    events.selectMark = [this](Korvane::ImageMark mark, const std::string& name) {
        // The window reports itself by name, and the lookup turns that into the handle the
        // selection stores; a name without an open window gives null.
        selection_.Assign(RoleOf(mark), ImageWindowNamed(name));
    };
    events.closed = [this](const std::string& name) { emit imageWindowClosed(name); };
    ownImageWindows_ = std::make_unique<ImageWindowAdapterFactory>(*link_, *ini_, *printer_, std::move(events));
    imageWindows_ = ownImageWindows_.get();
}

// Exchanges the link for one with the given settings. The image windows and requests_ use the old
// link, so they go first; the factory is then made again for the new one. The returned reference
// holds until the next exchange, so callers should not keep it.
Korvane::TServerInterface& MainWindow::ReplaceLink(const Korvane::ServerSettings& settings) {
    while (!imageHandles_.empty()) {
        QMdiSubWindow* sub = imageHandles_.begin()->first;
        // The handle is taken out of the map before its frame is deleted, so the destroyed handler
        // finds no entry and returns. The handle itself lives to the end of the pass and thus
        // outlasts the frame.
        auto handle = std::move(imageHandles_.begin()->second);
        imageHandles_.erase(imageHandles_.begin());
        // The server's images are kept; only their windows go.
        handle->Detach();
        selection_.Forget(handle.get());
        delete sub;
    }
    // May point at one of the frames just deleted, and ActiveWindowChanged below sets it afresh.
    lastActiveChild_ = nullptr;
    requests_.reset();
    link_ = std::make_unique<Korvane::TServerInterface>(*shell_, *ini_, options_.programFolder, settings.hostName,
                                                        settings.timeOut, settings.nativeByteOrder,
                                                        settings.portNumber);
    requests_ = std::make_unique<Korvane::ServerRequestLink>(*link_);
    MakeImageWindows();
    ActiveWindowChanged();
    return *link_;
}

void MainWindow::ShowServerOptions() {
    ServerOptionsDialog dialog(*ini_, *shell_, this);
    dialog.SetConnectActions([this] { ServerDisconnect(); },
                             [this](const Korvane::ServerSettings& settings) -> Korvane::TServerInterface& {
                                 return ReplaceLink(settings);
                             });
    dialog.ShowFor(*link_);
    dialog.exec();
    // Covers a connection made inside the dialog, which may now run over a new link object. When
    // there is no connection, the stored menu state stays as it was.
    if (link_->IsConnected()) SetServerMenu(Korvane::ServerMenuState{false, true, true, true});
}

void MainWindow::ShowLocalServer() { localServer_->ShowDialog(); }

void MainWindow::ShowOptions() {
    optionsDialog_->Load();
    optionsDialog_->exec();
}

void MainWindow::ClearServerLog() { serverLog_->Clear(); }

void MainWindow::OnConnected() {
    ApplyOptionsToServer();
    Korvane::SetLogModeFromIni(*link_, *ini_);
}

// Keeps the state asked for apart from the state shown. ServerMenu combines it with whether the
// link is connected, so a later drop of the link changes the menu without a new call here.
void MainWindow::SetServerMenu(const Korvane::ServerMenuState& state) {
    serverMenu_ = state;
    ShowServerMenu();
}

Korvane::ServerMenuState MainWindow::ServerMenu() const {
    return Korvane::ShownServerMenu(serverMenu_, link_->IsConnected());
}

void MainWindow::ShowServerMenu() {
    // Looked up at the first call and kept, because the idle hook comes here after each busy
    // bracket and a search through the children each time would be wasteful. The fixed menus must
    // exist by then.
    if (serverActions_[0] == nullptr) {
        serverActions_ = {Action("ServerConnect"), Action("ServerDisconnect"), Action("ServerStart"),
                          Action("ServerStop")};
    }
    const Korvane::ServerMenuState shown = ServerMenu();
    serverActions_[0]->setEnabled(shown.connect);
    serverActions_[1]->setEnabled(shown.disconnect);
    serverActions_[2]->setEnabled(shown.startLocal);
    serverActions_[3]->setEnabled(shown.stop);
}

// Asks the cascade for the next place, given the size the frame has now and the visible part of
// the area. Callers therefore set the size first; the cascade decides the final size as well as
// the position.
void MainWindow::PlaceNewChild(QMdiSubWindow* sub) {
    const QSize wanted = sub->size();
    const QWidget* area = mdi_->viewport();
    const Korvane::ChildRect place = cascade_.Next(wanted.width(), wanted.height(), area->width(), area->height());
    sub->setGeometry(place.x, place.y, place.width, place.height);
}

QMenu* MainWindow::MenuNamed(const std::string& name) const {
    const auto found = menus_.find(QString::fromStdString(name));
    return found == menus_.end() ? nullptr : found->second;
}

// Returns the first action with this object name, or null. The window's own children are searched
// at any depth first; the second pass finds actions that sit in a registered menu but belong to
// another owner.
QAction* MainWindow::Action(const QString& objectName) const {
    for (auto* action : findChildren<QAction*>(objectName)) return action;
    for (const auto& [name, menu] : menus_) {
        for (auto* action : menu->actions()) {
            if (action->objectName() == objectName) return action;
        }
    }
    return nullptr;
}

// The common path for menu commands: it shows exceptions instead of letting them pass through Qt's
// event loop. Passing null runs the work without making it the command to repeat.
void MainWindow::Run(QAction* action, const std::function<void()>& work) {
    // Stored before the work starts, so a command that fails can still be repeated.
    if (action != nullptr) lastMenuItem_ = action;
    try {
        work();
    } catch (const Korvane::ESocketsCom& e) {
        shell_->ShowError(e.what());
    } catch (const std::exception& e) {
        shell_->ShowError(e.what());
    }
}

QAction* MainWindow::AddCommand(QMenu* menu, const char* name, const char* caption, void (MainWindow::*handler)(),
                                const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // The inner lambda may capture by reference because Run calls it before returning; the outer
    // one is stored by the connection and copies what it needs.
    connect(action, &QAction::triggered, this, [this, action, handler] { Run(action, [&] { (this->*handler)(); }); });
    return action;
}

// Loads the operations of the ini file into the menu model and adds an action for each to the menu
// named after it. If loading fails, the message is shown and the menus are filled with what the
// model holds.
void MainWindow::BuildOperationMenus() {
    try {
        ini_->InstallMenus(*menuModel_);
    } catch (const std::exception& e) {
        shell_->MessageBox(e.what(), "Error in initialisation file");
    }
    for (const auto& name : Korvane::OperationMenuNames()) {
        QMenu* menu = MenuNamed(name);
        // A name without a menu in the window is passed over, so its operations get no action.
        if (menu == nullptr) continue;
        for (const auto* item : menuModel_->ItemsOfMenu(name)) {
            QAction* action = menu->addAction(QString::fromStdString(item->spec.caption));
            action->setObjectName(QString::fromStdString(item->spec.name));
            if (!item->spec.shortcut.empty()) action->setShortcut(QKeySequence(QString::fromStdString(item->spec.shortcut)));
            if (!item->available) action->setStatusTip(Korvane::kWindowNotBuiltTip);
            const std::string section = item->spec.name;
            connect(action, &QAction::triggered, this, [this, action, section] {
                // This path does not go through Run, so it remembers the action itself;
                // DynamicMenuItemClick brings its own error handling.
                lastMenuItem_ = action;
                DynamicMenuItemClick(section);
            });
            // Keyed by the address of the model's item: SyncMenus reads the enabled flag through
            // it and BuildToolBar compares it with the button's item. The items must therefore
            // stay where they are in the model.
            itemActions_[item] = action;
        }
    }
}

void MainWindow::BuildToolBar() {
    menuState_->InstallToolBar(*ini_);
    toolBar_ = new QToolBar("Tools", this);
    toolBar_->setObjectName("ToolBar");
    toolBar_->setOrientation(Qt::Vertical);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::LeftToolBarArea, toolBar_);
    for (const auto& button : menuState_->ToolButtons()) {
        QAction* action = toolBar_->addAction(QString::fromStdString(button.caption));
        QAction* target = nullptr;
        for (const auto& [item, itemAction] : itemActions_) {
            if (item == button.item) target = itemAction;
        }
        // The button triggers the menu's action instead of running the operation, so that
        // lastMenuItem_ is set just as for a click in the menu.
        if (target != nullptr) connect(action, &QAction::triggered, target, &QAction::trigger);
        // Added even when the button has no target, because SyncMenus matches buttons and actions
        // by position.
        toolActions_.push_back(action);
    }
}

// Fills the menu with the tools of the ini file. The callback runs when a tool is chosen, not now,
// and gives the active image window, or null if the tool is not allowed, an error was shown or the
// widget is of another class.
void MainWindow::BuildWidgetToolsMenu() {
    QMenu* menu = MenuNamed("WidgetToolsMenu");
    const auto tools = Korvane::MenuState::WidgetTools(*ini_);
    // Separates what the menu held before from the entries added now: with 2 earlier entries, tool
    // 0 belongs to actions[2]. The loop below stops at the shorter of the two lists.
    const auto before = menu->actions().size();
    FillWidgetToolsMenu(*menu, tools, [this]() -> ImageWindow* {
        ImageWindow* window = nullptr;
        Run(nullptr, [&] {
            if (WidgetToolAllowed()) window = qobject_cast<ImageWindow*>(ActiveImageWindow()->Widget());
        });
        return window;
    });
    const auto actions = menu->actions();
    for (std::size_t i = 0; i < tools.size() && before + static_cast<qsizetype>(i) < actions.size(); ++i) {
        actions[before + static_cast<qsizetype>(i)]->setObjectName(QString::fromStdString("WidgetTool" + tools[i].caption));
    }
}

// Copies the enabled flags of the menu model and state to the Qt actions. A change to menuState_
// is not visible before this runs, so it has to follow the last such change.
void MainWindow::SyncMenus() {
    for (const auto& [item, action] : itemActions_) action->setEnabled(item->enabled);
    for (const auto& [fixed, action] : fixedActions_) action->setEnabled(menuState_->Enabled(fixed));
    const auto& buttons = menuState_->ToolButtons();
    for (std::size_t i = 0; i < buttons.size() && i < toolActions_.size(); ++i) {
        toolActions_[i]->setEnabled(buttons[i].enabled);
    }
}

ImageWindowHandle* MainWindow::ActiveImageWindow() const {
    // The current child remains set while the area is without focus, for instance during a menu
    // click. With no child the lookup uses null, which is not a key, and gives no window.
    const auto found = imageHandles_.find(mdi_->currentSubWindow());
    return found == imageHandles_.end() ? nullptr : found->second.get();
}

// Compares the names the windows have now, so a renamed image is found under its new name. Returns
// null if no window shows that image.
ImageWindowHandle* MainWindow::ImageWindowNamed(const std::string& name) const {
    for (const auto& [sub, handle] : imageHandles_) {
        if (handle->ImageName() == name) return handle.get();
    }
    return nullptr;
}

// Describes the current child for the menu state and the operation checks. An image window is
// recognised by its entry in imageHandles_ and also yields its name, type and lock; the others go
// by the kind property. Without a child the default values are returned.
Korvane::ActiveChild MainWindow::ActiveChildInfo() const {
    Korvane::ActiveChild child;
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    if (sub == nullptr) return child;
    if (const ImageWindowHandle* image = ActiveImageWindow()) {
        child.kind = Korvane::WindowKind::Image;
        child.imageName = image->ImageName();
        child.imageType = image->ImageType();
        child.locked = image->Locked();
        return child;
    }
    const QString kind = sub->property(kKindProperty).toString();
    child.kind = kind == "script"      ? Korvane::WindowKind::Script
                 : kind == "serverlog" ? Korvane::WindowKind::ServerLog
                 : kind == "variables" ? Korvane::WindowKind::Variables
                 : kind == "notepad"   ? Korvane::WindowKind::Notepad
                                       : Korvane::WindowKind::Other;
    return child;
}

// Brings the menus in line with the current child. Qt's activation signal, the one-second poll and
// the code that adds windows all lead here, so it must bear being called repeatedly for the same
// child.
void MainWindow::ActiveWindowChanged() {
    // Recorded before the early returns below, or the poll would call this again every second for
    // the same window.
    lastActiveChild_ = mdi_->currentSubWindow();
    const auto child = ActiveChildInfo();
    if (child.kind == Korvane::WindowKind::Image) {
        menuState_->ActivateImageWindow(child.imageType);
    } else if (child.kind == Korvane::WindowKind::Script) {
        if (ScriptEditor* script = ActiveScriptWindow()) {
            // An open editor handles its own activation, so the menu state is not set here and
            // SyncMenus is not reached.
            script->Activated();
            return;
        }
        menuState_->ActivateScriptWindow();
    } else if (QWidget* classWindow = ActiveClassWindow()) {
        // The set editors and the classifier turn the operator menus off; the blob matcher
        // leaves the menus as they were.
        if (qobject_cast<BlobMatcherView*>(classWindow) != nullptr) return;
        menuState_->DisableOperatorMenus();
    } else {
        menuState_->DisableImageMenus();
    }
    SyncMenus();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Dropped files open from the last to the first.
void MainWindow::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    for (auto url = urls.rbegin(); url != urls.rend(); ++url) {
        if (url->isLocalFile()) OpenFile(url->toLocalFile().toStdString());
    }
    event->acceptProposedAction();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Before Start has finished and after ShutDown the flag is false, and the log window is left
    // where it is.
    if (shownOnce_) serverLog_->Reposition(*mdi_);
}

// Places the handle's widget in a frame and takes ownership of the handle. The frame is the key in
// imageHandles_, and its destruction is what ends the entry, whether the user or the code closes
// the window.
void MainWindow::AddImageWindow(std::unique_ptr<ImageWindowHandle> handle) {
    QMdiSubWindow* sub = mdi_->addSubWindow(handle->Widget());
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kKindProperty, "image");
    // When this runs the frame is already being taken apart, so its pointer serves only as a key
    // and is not called.
    connect(sub, &QObject::destroyed, this, [this, sub] {
        const auto found = imageHandles_.find(sub);
        if (found == imageHandles_.end()) return;
        // Moved out and erased before the handle dies, so that code run by its destructor no
        // longer finds the window in the map. The selection forgets it while the pointer is still
        // valid.
        auto handle = std::move(found->second);
        imageHandles_.erase(found);
        selection_.Forget(handle.get());
        if (lastActiveChild_ == sub) lastActiveChild_ = nullptr;
        try {
            handle.reset();
        } catch (...) {
        }
    });
    imageHandles_[sub] = std::move(handle);
    // Its first fill gives it the picture's size, from this place on.
    sub->resize(sub->sizeHint());
    PlaceNewChild(sub);
    sub->show();
    mdi_->setActiveSubWindow(sub);
}

// Shows the named image in its existing window, or in a new one, and fetches it from the server.
// The returned handle belongs to imageHandles_ and ends with its frame.
ImageWindowHandle* MainWindow::ShowImage(const std::string& name, bool activate) {
    // Noted first because AddImageWindow activates the new window; without it the previous one
    // could not be brought back when activate is false.
    QMdiSubWindow* before = mdi_->activeSubWindow();
    ImageWindowHandle* image = ImageWindowNamed(name);
    if (image == nullptr) {
        auto handle = imageWindows_->Create(name);
        image = handle.get();
        AddImageWindow(std::move(handle));
    }
    image->Refresh();
    for (const auto& [sub, handle] : imageHandles_) {
        // With activate false the earlier window gets the focus back; if there was none, the
        // image's window is activated anyway.
        if (handle.get() == image) mdi_->setActiveSubWindow(activate || before == nullptr ? sub : before);
    }
    ActiveWindowChanged();
    return image;
}

// Opens a window on an empty image of the given size without a Refresh, so nothing is fetched
// here. It does not look for an open window of that name, unlike ShowImage.
ImageWindowHandle* MainWindow::AddEmptyImageWindow(const std::string& name, int height, int width, int reduceFactor) {
    auto handle = imageWindows_->Create(name);
    ImageWindowHandle* image = handle.get();
    AddImageWindow(std::move(handle));
    if (Korvane::ImageWindowModel* model = image->Model()) model->SetEmptyImage(name, height, width, reduceFactor);
    return image;
}

std::string MainWindow::NewImageName(const std::string& base) { return imageWindows_->NewImageName(base); }

// Opens plain text in a child window that deletes itself when closed, so the returned frame must
// not be kept beyond that. The kind decides how ActiveChildInfo reports it: "notepad", for
// example, becomes WindowKind::Notepad.
QMdiSubWindow* MainWindow::AddTextWindow(const std::string& caption, const std::string& text, const char* kind) {
    auto* editor = new QPlainTextEdit;
    editor->setPlainText(QString::fromStdString(text));
    editor->setWindowTitle(QString::fromStdString(caption));
    QMdiSubWindow* sub = mdi_->addSubWindow(editor);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kKindProperty, kind);
    sub->resize(360, 240);
    PlaceNewChild(sub);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    ActiveWindowChanged();
    return sub;
}

// Runs the operation that an ini section describes. The active child, the marked images and the
// helper functions are gathered first; then the section's form action decides between a parameter
// form, a script with parameters, an error message and a hand-made dialog. It catches its own
// exceptions because the menu actions call it without Run.
void MainWindow::DynamicMenuItemClick(const std::string& section) {
    using Korvane::ParamFormAction;
    try {
        const auto child = ActiveChildInfo();
        Korvane::OperationWindows windows;
        windows.scriptWindowActive = child.kind == Korvane::WindowKind::Script;
        windows.variablesWindowActive = child.kind == Korvane::WindowKind::Variables;
        // Left empty when no image window is active, whatever images are open.
        windows.activeImage = child.kind == Korvane::WindowKind::Image ? child.imageName : "";
        windows.secondImage = selection_.NameOf(Korvane::ImageRole::Second);
        windows.thirdImage = selection_.NameOf(Korvane::ImageRole::Third);
        windows.newImageName = [this](const std::string& base) { return imageWindows_->NewImageName(base); };
        windows.locatorValue = [this](const std::string& locator) { return LocatorValue(locator); };
        // The locator buttons read the tools while the dialog is open; a bad locator is shown
        // there and leaves the text as it is.
        if (auto* dialog = qobject_cast<ParamDialog*>(paramDialog_.data())) {
            dialog->SetLocate([this](const std::string& locator) {
                try {
                    return LocatorValue(locator);
                } catch (const std::exception& e) {
                    shell_->ShowError(e.what());
                    return std::string();
                }
            });
        }
        // Only the check of a hand-made dialog can turn this off; the other branches go on to
        // SynchroniseVars unless they throw.
        bool refreshVariables = true;
        switch (const ParamFormAction action = Korvane::ParamFormActionOf(*ini_, section)) {
            case ParamFormAction::VarParam:
                Korvane::RunIniOperation(*shell_, *link_, *views_, *ini_, Korvane::VarParamSection(section), windows);
                views_->ActivateShown();
                break;
            case ParamFormAction::ScriptParam: {
                // Lives for this call alone and hands new script windows to the editor through
                // AddDebugScriptWindow.
                MenuScriptOpener opener(*this,
                                        [this](const std::string& caption) { return AddDebugScriptWindow(caption); });
                Korvane::RunScriptParamOperation(*shell_, *views_, *ini_, section, windows, opener, scriptRunState_);
                break;
            }
            case ParamFormAction::Invalid:
                shell_->MessageBox(Korvane::InvalidParamFormMessage(section), "Korvane");
                break;
            default: {
                // The hand-made dialogs: their checks, then their windows.
                const Korvane::DialogItemCheck check = Korvane::CheckDialogItem(
                    *shell_, *requests_, action, child, selection_.Get(Korvane::ImageRole::Second) != nullptr);
                // Taken over even when the dialog is not opened, so the check decides about the
                // two separately.
                refreshVariables = check.refreshVariables;
                if (check.open) OpenDialogItem(action, section, child);
                break;
            }
        }
        if (refreshVariables) SynchroniseVars();
    } catch (const Korvane::EScript& e) {
        // A script error without a message has been dealt with where it arose.
        if (*e.what() != '\0') shell_->ShowError(e.what());
    } catch (const Korvane::ESocketsCom& e) {
        shell_->ShowError(e.what());
    } catch (const std::exception& e) {
        // Never through Qt's event loop: a plain fault (an unknown widget tool locator) is shown.
        shell_->ShowError(e.what());
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A false result keeps the main window open.
    if (!CloseAll(true)) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::wheelEvent(QWheelEvent* event) {
    ImageWindowHandle* image = ActiveImageWindow();
    if (image == nullptr) {
        // Ignored rather than accepted, so that Qt can offer the event to a parent widget.
        event->ignore();
        return;
    }
    // A negative angle, the wheel turned towards the user, zooms in; zero or a positive one zooms
    // out.
    Run(nullptr, [&] { event->angleDelta().y() < 0 ? image->ZoomIn() : image->ZoomOut(); });
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    ImageWindowHandle* image = ActiveImageWindow();
    // Compares the typed text instead of a key code, so the main keys and the number pad both work
    // in whatever keyboard layout. Without an active image the keys go on to the base class.
    if (image != nullptr && (event->text() == "+" || event->text() == "-")) {
        Run(nullptr, [&] { event->text() == "+" ? image->ZoomIn() : image->ZoomOut(); });
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace KorvaneQt
