// The fixed menus of the main window and the empty menus that receive the operation items.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/menus/dialog_windows.h"
#include "frontend/qt/shell/main_window.h"

namespace KorvaneQt {

namespace {

// The name serves as the menu's object name and as its key in menus_, where MenuNamed finds it;
// the caption is what the user sees.
struct NamedMenu {
    const char* name;
    const char* caption;
};

// Submenus of the Operator menu, in their order.
constexpr NamedMenu kOperatorMenus[] = {
    {"BinaryMorphologyMenu", "Binary Morphology"}, {"ColorMenu", "Color"},       {"ComplexMenu", "Complex"},
    {"EdgeDetectionMenu", "Edge Detection"},       {"FilterMenu", "Filter"},     {"GeometryMenu", "Geometry"},
    {"ImageMathMenu", "Image Math"},               {"LabelMenu", "Label"},       {"MathMenu", "Math"},
    {"PointMenu", "Point"},                        {"SegmentationMenu", "Segmentation"},
    {"TransformMenu", "Transform"},                {"SyntheticMenu", "Synthetic"}, {"SystemMenu", "System"},
    {"VarsMenu", "Variables"},                     {"PythonMenu", "Python"}};

// Top-level menus after Camera and Server.
constexpr NamedMenu kClassMenus[] = {
    {"ClassifierMenu", "Classifier"},           {"CFSMenu", "Class Feature Set"},
    {"CISMenu", "Class Image Set"},   {"ClassLexiconMenu", "Class Lexicon"},
    {"GeneticAlgorithmMenu", "Genetic Algorithm"}, {"PatternMatchingMenu", "Pattern Matching"}};

}  // namespace

// Creates the menus in the order they appear in the bar and registers them in two maps. menus_
// lets later steps find a menu by name, and fixedActions_ ties a menu or item to the FixedItem
// whose state SyncMenus applies to it. An action left out of fixedActions_ keeps the enabled state
// it is given elsewhere.
void MainWindow::BuildFixedMenus() {
    using F = Korvane::FixedItem;
    using A = Korvane::AnalyseItem;
    QMenuBar* bar = menuBar();
    // Adds a menu to the bar and registers it under its name, so that BuildOperationMenus and the
    // constructor can look it up.
    auto top = [&](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(name);
        menus_[name] = menu;
        return menu;
    };
    // Does the same for a submenu, which lands in the same map; names must therefore be unique
    // across both levels, or the later menu replaces the earlier one in the lookup.
    auto sub = [&](QMenu* parent, const char* name, const char* caption) {
        QMenu* menu = parent->addMenu(caption);
        menu->setObjectName(name);
        menus_[name] = menu;
        return menu;
    };
    // The counterpart of AddCommand for work that is not a plain member function without
    // arguments. The work is copied into the connection, because it runs long after this method
    // has returned.
    auto command = [&](QMenu* menu, const char* name, const char* caption, std::function<void()> work,
                       const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, [this, action, work] { Run(action, work); });
        return action;
    };

    QMenu* file = top("FileMenu", "&File");
    // A menu's own action stands for the whole menu: disabling it greys the title in the bar, so a
    // menu state can shut a menu without visiting its items.
    fixedActions_[F::FileMenu] = file->menuAction();
    AddCommand(file, "FileOpen", "&Open...", &MainWindow::FileOpen, QKeySequence("Ctrl+O"));
    AddCommand(file, "FileSave", "&Save", &MainWindow::FileSave, QKeySequence("Ctrl+S"));
    AddCommand(file, "FileSaveAs", "Save &As...", &MainWindow::FileSaveAs);
    AddCommand(file, "FileClose", "&Close", &MainWindow::CloseActive, QKeySequence("Ctrl+Del"));
    AddCommand(file, "FileCloseAll", "Close A&ll", &MainWindow::CloseAllItem, QKeySequence("F2"));
    AddCommand(file, "FileCloseAllImages", "Close All &Images", &MainWindow::CloseAllImagesItem);
    file->addSeparator();
    AddCommand(file, "FromClipboard", "From Clipboard", &MainWindow::FromClipboard, QKeySequence("Ctrl+Alt+P"));
    AddCommand(file, "ToClipboard", "To Clipboard", &MainWindow::ToClipboard, QKeySequence("Ctrl+Alt+C"));
    // Repeat Last Cmd is not itself remembered as the last command.
    QAction* repeat = file->addAction("Repeat Last Cmd");
    repeat->setObjectName("RepeatLastCmd");
    repeat->setShortcut(QKeySequence("F7"));
    // The null action makes Run leave lastMenuItem_ untouched while it still shows errors.
    connect(repeat, &QAction::triggered, this, [this] { Run(nullptr, [this] { RepeatLastCommand(); }); });
    AddCommand(file, "LastAnswerToLogFile", "Last Answer to Logfile", &MainWindow::LastAnswerToLogFile);
    AddCommand(file, "LastTimeToLogFile", "Last Time to Logfile", &MainWindow::LastTimeToLogFile);
    AddCommand(file, "TextToLogFile", "Text to Logfile", &MainWindow::TextToLogFile);
    AddCommand(file, "AbortScripts", "Abort Scripts", &MainWindow::AbortScripts, QKeySequence("Ctrl+Y"));
    AddCommand(file, "FileNewScript", "New Script", &MainWindow::NewScript, QKeySequence("F3"));
    AddCommand(file, "ExecuteScript", "Execute current script", &MainWindow::ExecuteScript, QKeySequence("F9"));
    AddCommand(file, "FileNewNotepad", "New Notepad", &MainWindow::NewNotepad);
    AddCommand(file, "BlobMatcherItem", "Create &Blob Matcher", &MainWindow::CreateBlobMatcher);
    AddCommand(file, "create", "C&reate Image", &MainWindow::CreateImage);
    // One method serves both kinds of set, chosen by the flag, so these items need a lambda;
    // AddCommand takes a handler without arguments. The two BPN items below work the same way.
    command(file, "CreateCFSItem", "Create &CFS", [this] { CreateClassSet(true); });
    command(file, "CreateCISItem", "Create &CIS", [this] { CreateClassSet(false); });
    command(file, "CreateFeatBPN", "Create &Feature BPN", [this] { CreateClassifier(true); });
    command(file, "CreateImageBPN", "Create &Image BPN", [this] { CreateClassifier(false); });
    file->addSeparator();
    AddCommand(file, "PrintFile", "&Print", &MainWindow::PrintImage, QKeySequence("F4"));
    AddCommand(file, "PrintSetupFile", "Print Set&up...", &MainWindow::PrintSetup);
    AddCommand(file, "SaveIniFile", "Save iniFile", &MainWindow::SaveIniFile);
    AddCommand(file, "FileExit", "E&xit", &MainWindow::FileExit, QKeySequence("Ctrl+F10"));
    file->addSeparator();

    QMenu* op = top("OperatorMenu", "&Operator");
    fixedActions_[F::OperatorMenu] = op->menuAction();
    QMenu* analyse = sub(op, "AnalyseMenu", "&Analyse");
    // Pairs the value handed to Analyse with the key under which SyncMenus enables the item. An
    // empty shortcut text makes an empty key sequence, for which command sets no shortcut.
    struct AnalyseEntry {
        const char* name;
        const char* caption;
        A item;
        F fixed;
        const char* shortcut;
    };
    const AnalyseEntry entries[] = {
        {"Attributes", "Attributes", A::Attributes, F::Attributes, ""},
        {"Edit", "Edit", A::Edit, F::Edit, "F8"},
        {"Histogram", "Histogram", A::Histogram, F::Histogram, ""},
        {"HistogramROI", "Histogram ROI", A::HistogramRoi, F::HistogramRoi, ""},
        {"Pixels", "Pixels", A::Pixels, F::Pixels, "F11"},
        {"ThresholdTool", "Threshold Tool", A::ThresholdTool, F::ThresholdTool, "F10"},
        {"OpticalCorrectionTool", "Optical Correction Tool", A::OpticalCorrectionTool, F::OpticalCorrectionTool, ""},
        {"FishEyeTool", "Fish Eye Tool", A::FishEyeTool, F::FishEyeTool, ""},
    };
    for (const auto& entry : entries) {
        // Copied out of the table because the lambda outlives the entries array, which is gone
        // when this method returns.
        const A item = entry.item;
        QAction* action =
            command(analyse, entry.name, entry.caption, [this, item] { Analyse(item); }, QKeySequence(entry.shortcut));
        // The tip is set once, here, and holds for an item whose window does not exist;
        // DisabledItemTips shows it while the item is disabled.
        if (!Korvane::MenuState::Available(entry.fixed)) action->setStatusTip(Korvane::kWindowNotBuiltTip);
        fixedActions_[entry.fixed] = action;
    }
    // No menu state governs it: its checks decide.
    command(analyse, "DynamicTool", "Dynamic Tool", [this] { Analyse(A::DynamicTool); });
    QMenu* hsi = sub(op, "HSIMenu", "HSI");
    fixedActions_[F::MCViewer] = command(hsi, "MCViewer", "MC Viewer", [this] { Analyse(A::MCViewer); });
    fixedActions_[F::MosaicViewer] = command(hsi, "MosaicViewer", "Mosaic Viewer", [this] { Analyse(A::MosaicViewer); });
    // Like Dynamic Tool this is not entered in fixedActions_, so SyncMenus leaves it enabled,
    // unlike the two viewers above it.
    command(hsi, "BandViewer", "Band Viewer", [this] { Analyse(A::BandViewer); });
    op->addSeparator();
    // The three items differ only in the role passed to Select; DynamicMenuItemClick later reads
    // the second and third images from the selection by the same roles.
    command(op, "Select2nd", "Select 2nd image", [this] { Select(Korvane::ImageRole::Second); });
    command(op, "Select3rd", "Select 3rd image", [this] { Select(Korvane::ImageRole::Third); });
    command(op, "SelectScriptPic", "Select script image", [this] { Select(Korvane::ImageRole::Script); });
    op->addSeparator();
    // These submenus start empty. BuildOperationMenus finds them by name and appends the
    // operations from the initialisation file, so a changed name here would leave its operations
    // without a menu.
    for (const auto& menu : kOperatorMenus) sub(op, menu.name, menu.caption);

    QMenu* script = top("ScriptMenu", "&Script");
    fixedActions_[F::ScriptMenu] = script->menuAction();

    QMenu* camera = top("CameraMenu", "&Camera");
    fixedActions_[F::CameraMenu] = camera->menuAction();
    // An item whose window is not built yet is not offered.
    const auto offered = [](QAction* action, Korvane::DialogWindow window) {
        // Hands the action back in both cases, so the helper can wrap AddCommand or command. The
        // actions wrapped here are not in fixedActions_, so SyncMenus does not enable again what
        // is disabled here.
        if (Korvane::WindowBuilt(window)) return action;
        action->setEnabled(false);
        action->setStatusTip(Korvane::kWindowNotBuiltTip);
        return action;
    };
    using W = Korvane::DialogWindow;
    offered(AddCommand(camera, "CameraSetup", "S&etup", &MainWindow::CameraSetup, QKeySequence("F12")), W::CameraSetup);
    // The camera set-up dialog enables these once a camera is current.
    AddCommand(camera, "CameraSnapshot", "Snapshot", &MainWindow::CameraSnapshot, QKeySequence("Ins"))->setEnabled(false);
    AddCommand(camera, "CameraContinuous", "Continuous", &MainWindow::CameraContinuous)->setEnabled(false);
    AddCommand(camera, "RecorderItem", "&Recorder", &MainWindow::Recorder)->setEnabled(false);
    offered(command(camera, "FileDropCamera", "File Drop Camera", [this] { FileDropCamera(); }), W::FileDropCamera);
    offered(AddCommand(camera, "CameraCalibration", "Camera Calibration", &MainWindow::ShowCameraCalibration),
            W::CameraCalibration);
    offered(AddCommand(camera, "PixelToWorldCoord", "Pixel to World Coordinate", &MainWindow::ShowPixelToWorld),
            W::PixelToWorld);

    QMenu* server = top("ServerMenu", "Se&rver");
    // The idle hook set in the constructor takes this entry as the sign that the server menu
    // exists.
    fixedActions_[F::ServerMenu] = server->menuAction();
    AddCommand(server, "ServerOptions", "Current server", &MainWindow::ShowServerOptions);
    // ShowServerMenu looks up ServerConnect, ServerDisconnect, ServerStart and ServerStop by these
    // object names and uses the results without a null check, so the names must stay the same in
    // both places.
    AddCommand(server, "ServerConnect", "Connect", &MainWindow::ServerConnect);
    AddCommand(server, "ServerDisconnect", "Disconnect", &MainWindow::ServerDisconnect);
    AddCommand(server, "ServerReconnect", "Reconnect", &MainWindow::ServerReconnect);
    AddCommand(server, "ServerReconnectAndCloseAll", "ReconnectAndCloseAll", &MainWindow::ServerReconnectAndCloseAll);
    AddCommand(server, "ServerStart", "Start local server", &MainWindow::ShowLocalServer);
    AddCommand(server, "ServerStop", "Stop server", &MainWindow::ServerStop);
    AddCommand(server, "ServerSynchronise", "Synchronise", &MainWindow::ServerSynchronise);
    AddCommand(server, "ClearServerLog", "Clear server log", &MainWindow::ClearServerLog);
    server->addSeparator();
    AddCommand(server, "ServerOpen", "Open image on local server", &MainWindow::ServerOpen);
    AddCommand(server, "ServerSave", "Save image on local server", &MainWindow::ServerSave);
    AddCommand(server, "ServerList", "List of Images", &MainWindow::ServerList);
    AddCommand(server, "ListScripts", "Examine Internal Scripts", &MainWindow::ListScripts);
    AddCommand(server, "ListVar", "Examine Variables", &MainWindow::ExamineVariables);
    AddCommand(server, "ServerCommand", "Command", &MainWindow::ServerCommand);
    offered(command(server, "MultiCP", "Multi Core Processing", [this] { MultiCoreProcessing(); }),
            W::MultiCoreProcessing);
    // Made directly on the parent menu, so it has no object name and no entry in menus_: MenuNamed
    // cannot find it.
    QMenu* test = server->addMenu("Test");
    AddCommand(test, "EchoTest", "Echo test", &MainWindow::EchoTest);
    AddCommand(test, "EchoAll", "Echo all", &MainWindow::EchoAll);
    AddCommand(test, "EchoBig", "Echo Big", &MainWindow::EchoBig);
    server->addSeparator();

    // Runs parallel to kClassMenus and is matched by position: index 1, for example, ties CFSMenu
    // to ClassFeatureSetMenu. A menu added to or moved in one list needs the same change in the
    // other, or a menu state would act on the wrong menu.
    const F classFixed[] = {F::ClassifierMenu,   F::ClassFeatureSetMenu,  F::ClassImageSetMenu,
                            F::ClassLexiconMenu, F::GeneticAlgorithmMenu, F::PatternMatchingMenu};
    for (std::size_t i = 0; i < std::size(kClassMenus); ++i) {
        fixedActions_[classFixed[i]] = top(kClassMenus[i].name, kClassMenus[i].caption)->menuAction();
    }
    const F userFixed[] = {F::User1Menu, F::User2Menu, F::User3Menu, F::User4Menu};
    for (int i = 0; i < 4; ++i) {
        // Index 0 gives "User1Menu" and index 3 gives "User4Menu". The name doubles as the caption
        // until the constructor sets the titles from the usermenus section, which uses the same
        // keys.
        const std::string name = "User" + std::to_string(i + 1) + "Menu";
        fixedActions_[userFixed[i]] = top(name.c_str(), name.c_str())->menuAction();
    }
    fixedActions_[F::OpenCLMenu] = top("OpenCLMenu", "OpenCL")->menuAction();
    fixedActions_[F::WidgetToolsMenu] = top("WidgetToolsMenu", "&Widget Tools")->menuAction();
    QMenu* options = top("OptionsMenu", "O&ptions");
    fixedActions_[F::OptionsMenu] = options->menuAction();
    AddCommand(options, "OptionsMenuItem", "Options...", &MainWindow::ShowOptions);
    QMenu* window = top("WindowMenu", "&Window");
    fixedActions_[F::WindowMenu] = window->menuAction();
    command(window, "WindowTile", "&Tile", [this] { mdi_->tileSubWindows(); });
    command(window, "WindowCascade", "&Cascade", [this] { mdi_->cascadeSubWindows(); });
    AddCommand(window, "WindowArrange", "&Arrange Icons", &MainWindow::ArrangeIcons);
    window->addSeparator();
    // The list of child windows, made afresh each time the menu opens.
    QAction* listStart = window->actions().back();
    connect(window, &QMenu::aboutToShow, this, [this, window, listStart] {
        // actions returns a copy of the list, so removing entries from the menu inside the loop
        // does not shift the indexes.
        const auto actions = window->actions();
        for (auto at = actions.indexOf(listStart) + 1; at < actions.size(); ++at) {
            window->removeAction(actions[at]);
            // removeAction only takes the entry off the menu, which still owns it; without the
            // deletion, old entries would pile up as children of the menu.
            actions[at]->deleteLater();
        }
        for (QMdiSubWindow* sub : mdi_->subWindowList()) {
            QAction* entry = window->addAction(sub->windowTitle());
            entry->setCheckable(true);
            // The current window rather than the active one gets the mark, so it stays marked when
            // the area itself has lost the focus to the menu.
            entry->setChecked(sub == mdi_->currentSubWindow());
            connect(entry, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
        }
    });
    // Help is not in fixedActions_, so no menu state turns it off.
    QMenu* help = top("HelpMenu", "&Help");
    AddCommand(help, "HelpTopics", "Help Topics", &MainWindow::HelpTopics);
    AddCommand(help, "HelpHeapInfo", "Heap Info", &MainWindow::HeapInfo);
    AddCommand(help, "HelpAbout", "About", &MainWindow::ShowAbout);
}

}  // namespace KorvaneQt
