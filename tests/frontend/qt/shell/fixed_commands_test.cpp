// The main window against a real korvhost: start-up, menu state by the active image's class,
// and the requests the fixed menu commands send.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWheelEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "frontend/core/link/server_interface.h"
#include "frontend/qt/tools/tool_window.h"
#include "frontend/qt/windows/channel_viewer_window.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/overlay/window_tools.h"
#include "frontend/qt/windows/small_windows.h"
#include "tests/frontend/qt/shell/shell_test_support.h"
#include "tests/frontend/core/korvhost_link_test.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;

class QtFixedCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    void SetUp() override {
        shell_ = std::make_unique<ShellUnderTest>(ShippedIni("127.0.0.1", fe_test::SuiteKorvhost::Port()));
        shell_->window->Start();
        ASSERT_TRUE(shell_->window->Link().IsConnected());
        startup_ = shell_->Requests();
    }
    void TearDown() override {
        // The images go with the windows, so the next case starts from an empty workspace.
        shell_->prompt.ok = true;
        shell_->window->CloseAll(true);
        shell_.reset();
    }
    // Creates a server image and shows it in an image window, which becomes active.
    void Image(const std::string& name, const std::string& type) {
        std::string answer;
        shell_->window->Link().ExecCmd("create " + name + " " + type + " 4 6", false, answer);
        shell_->window->ShowImage(name);
        shell_->Requests();
    }
    std::string Error() const { return shell_->window->ErrorPanel()->text().toStdString(); }

    std::unique_ptr<ShellUnderTest> shell_;
    Strings startup_;
};

TEST_F(QtFixedCommands, StartUpConnectsSendsTheOptionsAndTheLogMode) {
    auto& s = *shell_;
    EXPECT_TRUE(s.prompt.boxes.empty());
    EXPECT_EQ(s.window->StatusPanel()->text(), "connected to 127.0.0.1");
    EXPECT_EQ(s.window->ServerMenu(), (Korvane::ServerMenuState{false, true, true, true}));
    EXPECT_FALSE(s.window->Action("ServerConnect")->isEnabled());
    EXPECT_TRUE(s.window->Action("ServerDisconnect")->isEnabled());
    // The version check, the options that differ from the server's defaults, the log mode.
    ASSERT_FALSE(startup_.empty());
    EXPECT_EQ(startup_.front(), "version");
    EXPECT_NE(std::find(startup_.begin(), startup_.end(), "setmaxheightdisplayimage 1024"), startup_.end());
    EXPECT_EQ(startup_.back(), "setlogmode LogNormal");
    EXPECT_EQ(s.window->Ini().ReadString("camera", "defaultcamera"), "none");
}

// The operation items and fixed analyse items follow the class of the active image window.
TEST_F(QtFixedCommands, MenuStateFollowsTheActiveImagesClass) {
    struct Case {
        const char* type;
        bool intItem, floatItem, rgbItem, complexItem, numItem;
        bool histogram, pixels, threshold;
    };
    // Shipped items of each class: gaussianfilter (IntImage), ... found by their class below.
    const Case cases[] = {
        {"ByteImage", true, false, false, false, true, true, true, true},
        {"Int32Image", true, false, false, false, true, true, true, true},
        {"DoubleImage", false, true, false, false, true, false, true, false},
        {"RGB888Image", false, false, true, false, true, false, false, true},
        {"ComplexFloatImage", false, false, false, true, true, false, false, false},
    };
    auto itemOfClass = [&](int menuClass) -> QAction* {
        const auto items = shell_->window->Menus().ClassList(menuClass);
        if (items.empty()) return nullptr;
        return shell_->window->Action(QString::fromStdString(items.front()->spec.name));
    };
    QAction* intItem = itemOfClass(3);
    QAction* floatItem = itemOfClass(4);
    QAction* rgbItem = itemOfClass(5);
    QAction* complexItem = itemOfClass(8);
    QAction* numItem = itemOfClass(1);
    ASSERT_TRUE(intItem && floatItem && rgbItem && complexItem && numItem);
    int n = 0;
    for (const auto& c : cases) {
        Image("qtstate" + std::to_string(n++), c.type);
        EXPECT_EQ(intItem->isEnabled(), c.intItem) << c.type;
        EXPECT_EQ(floatItem->isEnabled(), c.floatItem) << c.type;
        EXPECT_EQ(rgbItem->isEnabled(), c.rgbItem) << c.type;
        EXPECT_EQ(complexItem->isEnabled(), c.complexItem) << c.type;
        EXPECT_EQ(numItem->isEnabled(), c.numItem) << c.type;
        // The analyse items follow the class once their windows are built.
        using F = Korvane::FixedItem;
        const auto& state = Korvane::MenuState::Available;
        EXPECT_EQ(shell_->window->Action("Histogram")->isEnabled(), c.histogram && state(F::Histogram)) << c.type;
        EXPECT_EQ(shell_->window->Action("Pixels")->isEnabled(), c.pixels && state(F::Pixels)) << c.type;
        EXPECT_EQ(shell_->window->Action("ThresholdTool")->isEnabled(), c.threshold && state(F::ThresholdTool))
            << c.type;
    }
    // A text window active: every operation item off again.
    shell_->window->AddTextWindow("notes", "", "notepad");
    EXPECT_FALSE(intItem->isEnabled());
    EXPECT_FALSE(numItem->isEnabled());
    // Back to an image window: its class again.
    for (QMdiSubWindow* sub : shell_->window->Mdi()->subWindowList()) {
        if (sub->property("korvaneKind").toString() == "image") {
            shell_->window->Mdi()->setActiveSubWindow(sub);
            break;
        }
    }
    EXPECT_TRUE(intItem->isEnabled());
}

// The shipped rank, convolution, morphology and blob analysis items and the analyse tools are
// offered by the menu rules again, with no reason of their own in the status bar.
TEST_F(QtFixedCommands, TheToolDialogItemsAreOffered) {
    auto& s = *shell_;
    const char* const items[] = {"meanfilter", "medianfilter", "minimumfilter", "maximumfilter", "modefilter",
                                 "rangefilter", "variancefilter", "convolution", "erosion", "dilation",
                                 "opening", "closing", "blobanalysis", "grayscaleblobanalysis", "Histogram",
                                 "HistogramROI", "Pixels", "Edit", "ThresholdTool", "OpticalCorrectionTool",
                                 "FishEyeTool", "DynamicTool"};
    Image("qtoffered", "ByteImage");
    for (const char* item : items) {
        QAction* action = s.window->Action(item);
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isEnabled()) << item;
        EXPECT_TRUE(action->statusTip().isEmpty()) << item;
    }
    // A float image: the integer-only items go off by the rules.
    Image("qtofferedf", "FloatImage");
    EXPECT_FALSE(s.window->Action("blobanalysis")->isEnabled());
    EXPECT_FALSE(s.window->Action("ThresholdTool")->isEnabled());
    EXPECT_TRUE(s.window->Action("Pixels")->isEnabled());
    EXPECT_TRUE(s.window->Action("convolution")->isEnabled());
}

TEST_F(QtFixedCommands, ServerMenuCommandsSendTheirRequests) {
    auto& s = *shell_;
    // The list windows are modal: each is closed once it shows.
    int listsShown = 0;
    auto closeList = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* list = s.window->findChild<KorvaneQt::ServerListWindow*>()) {
                listsShown += list->isVisible() ? 1 : 0;
                list->reject();
            }
        });
    };
    closeList();
    s.Trigger("ServerList");
    EXPECT_EQ(s.Requests(), Strings{"list *"});
    closeList();
    s.Trigger("ListScripts");
    EXPECT_EQ(s.Requests(), Strings{"listallscripts"});
    EXPECT_EQ(listsShown, 2);
    s.prompt.inputs = {"create qtcmdimg ByteImage 2 3"};
    s.Trigger("ServerCommand");
    EXPECT_EQ(s.Requests(), Strings{"create qtcmdimg ByteImage 2 3"});
    s.Trigger("EchoTest");
    EXPECT_FALSE(s.Requests().empty());
    EXPECT_EQ(Error(), "");
    s.Trigger("ServerDisconnect");
    EXPECT_EQ(s.window->ServerMenu(), (Korvane::ServerMenuState{true, false, true, true}));
    EXPECT_EQ(s.window->StatusPanel()->text(), "disconnected to 127.0.0.1");
    s.Trigger("ServerConnect");
    EXPECT_EQ(s.window->ServerMenu(), (Korvane::ServerMenuState{false, true, true, true}));
    const Strings reconnect = s.Requests();
    EXPECT_NE(std::find(reconnect.begin(), reconnect.end(), "setmaxheightdisplayimage 1024"), reconnect.end());
    // Open on the server's side needs a server on "localhost".
    s.Trigger("ServerOpen");
    EXPECT_EQ(Error(), "command only available for server on local host");
    // No camera is current: nothing is sent, and continuous mode gives the menus back. The
    // camera set-up dialog enables these items.
    s.window->Action("CameraSnapshot")->setEnabled(true);
    s.window->Action("CameraContinuous")->setEnabled(true);
    s.Trigger("CameraSnapshot");
    EXPECT_EQ(Error(), "current camera is not installed or no current camera selected");
    s.Trigger("CameraContinuous");
    EXPECT_FALSE(s.window->State().Locked());
    EXPECT_TRUE(s.window->MenuNamed("ServerMenu")->menuAction()->isEnabled());
    EXPECT_TRUE(s.Requests().empty());
}

TEST_F(QtFixedCommands, SynchroniseEchoAndLogFileEntries) {
    auto& s = *shell_;
    Image("qtsync", "FloatImage");
    s.window->Shell().ShowStatus("kept");
    s.Trigger("ServerSynchronise");
    const Strings sync = s.Requests();
    ASSERT_GE(sync.size(), 2u);
    EXPECT_EQ(sync[0], "isimage qtsync");
    EXPECT_EQ(sync[1], "*displayimage qtsync 1");
    EXPECT_EQ(s.window->StatusPanel()->text(), "kept");
    s.prompt.inputs = {"16"};
    s.Trigger("EchoBig");
    EXPECT_FALSE(s.Requests().empty());
    EXPECT_EQ(Error(), "");
    // Text to Logfile edits its remembered line and appends the entry.
    qt_shell_test::TempFolder logs;
    s.window->Ini().WriteString("texttologfile", "lastline", logs.Path() + "log.txt hello <tab>");
    s.Trigger("TextToLogFile");
    s.Trigger("TextToLogFile");
    std::ifstream log(logs.Path() + "log.txt");
    const std::string written{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, "hello\thello\t");
    EXPECT_EQ(s.dialog.captions, (Strings{"Text to Logfile", "Text to Logfile"}));
    EXPECT_TRUE(s.Requests().empty());
}

// The wheel and the keys zoom the active image window; over another window the wheel is not
// taken.
TEST_F(QtFixedCommands, WheelAndKeysZoomOnlyAnImageWindow) {
    auto& s = *shell_;
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setAccepted(false);
        QApplication::sendEvent(s.window.get(), &event);
        return event.isAccepted();
    };
    s.window->AddTextWindow("notes", "", "notepad");
    EXPECT_FALSE(wheel(-120));
    Image("qtzoom", "ByteImage");
    auto size = [&] { return s.window->ActiveImageWindow()->Widget()->sizeHint(); };
    const QSize before = size();
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
    QApplication::sendEvent(s.window.get(), &minus);
    EXPECT_LT(size().height(), before.height());
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(size(), before);
}

TEST_F(QtFixedCommands, AnalyseItemsAskTheServerInTheirOrder) {
    auto& s = *shell_;
    Image("qtmask", "ByteImage");
    s.Trigger("Select2nd");
    Image("qtana", "ByteImage");
    struct Case {
        const char* action;
        Strings requests;
        std::string error;
    };
    const Case cases[] = {
        // The attributes dialog then asks for what it shows.
        {"Attributes", {"isimage qtana", "getconnected qtana"}, ""},
        {"Edit", {"testmconechanimage qtana", "testmconechanimage qtana", "isimage qtana"}, ""},
        {"Histogram", {"isimage qtana"}, ""},
        {"HistogramROI", {"isimage qtana", "issamesizeimage qtana qtmask"}, ""},
        {"Pixels", {"testmconechanimage qtana", "isimage qtana"}, ""},
        {"MCViewer", {"isimage qtana", "mcgetnrchans qtana"}, "image qtana is not a Multi-Channel image"},
    };
    for (const auto& c : cases) {
        s.window->Shell().ShowError("");
        // Attributes opens its modal dialog: closed as soon as it shows.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        s.Trigger(c.action);
        // The checks come first; the window they open asks for what it shows after them.
        Strings sent = s.Requests();
        if (sent.size() > c.requests.size()) sent.resize(c.requests.size());
        EXPECT_EQ(sent, c.requests) << c.action;
        EXPECT_EQ(Error(), c.error) << c.action;
        // The tool windows go again, giving the image back.
        for (auto* tool : s.window->findChildren<KorvaneQt::ToolWindow*>()) tool->close();
        for (QMdiSubWindow* sub : s.window->Mdi()->subWindowList()) {
            if (auto* tool = qobject_cast<KorvaneQt::ToolWindow*>(sub->widget())) tool->close();
        }
        QApplication::processEvents();
    }
    s.Trigger("Select2nd");
    s.Trigger("Select2nd");
    EXPECT_EQ(Error(), "image is already selected");
}

TEST_F(QtFixedCommands, MCViewerOpensAViewerOnTheActiveMultiChannelImage) {
    auto& s = *shell_;
    std::string answer;
    s.window->Link().ExecCmd("create qtmcv ByteImage 4 6", false, answer);
    s.window->Link().ExecCmd("mcsetnrchans qtmcv 3", false, answer);
    s.window->ShowImage("qtmcv");
    s.Requests();
    s.window->Shell().ShowError("");
    s.Trigger("MCViewer");
    EXPECT_EQ(Error(), "");
    KorvaneQt::ChannelViewerWindow* viewer = nullptr;
    for (QMdiSubWindow* frame : s.window->Mdi()->subWindowList()) {
        if (auto* found = qobject_cast<KorvaneQt::ChannelViewerWindow*>(frame->widget())) viewer = found;
    }
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Model().Caption(), "MC Viewer qtmcv");
    EXPECT_EQ(viewer->windowTitle().toStdString(), "MC Viewer qtmcv");
    EXPECT_EQ(viewer->Model().Picture().height, 4);
    // Close takes the viewer's frame with it.
    const auto frames = s.window->Mdi()->subWindowList().size();
    viewer->CloseButton()->click();
    for (int i = 0; i < 2; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.window->Mdi()->subWindowList().size(), frames - 1);
}

TEST_F(QtFixedCommands, OperationItemsRunTheirSectionAndShowTheResult) {
    auto& s = *shell_;
    s.Trigger("create");
    const Strings sent = s.Requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().rfind("create imagename%", 0), 0u) << sent.front();
    EXPECT_EQ(s.dialog.captions, Strings{"Create Image"});
    ASSERT_NE(s.window->ActiveImageWindow(), nullptr);
    EXPECT_EQ(s.window->ActiveImageWindow()->ImageType(), "ByteImage");
    // Repeat Last Cmd runs the same item again.
    s.Trigger("RepeatLastCmd");
    EXPECT_EQ(s.dialog.captions.size(), 2u);
    EXPECT_EQ(s.window->Mdi()->subWindowList().size(), 3);
}

TEST_F(QtFixedCommands, FileMenuOpensFilesAndCloseAllEmptiesTheServer) {
    auto& s = *shell_;
    qt_shell_test::TempFolder files;
    // An image file written by the server, opened through the front end's side.
    Image("qtsaved", "Int16Image");
    std::string answer;
    s.window->Link().ExecCmd("write qtsaved " + files.Path() + "saved.qz", false, answer);
    s.Requests();
    s.prompt.openFiles = {files.Path() + "saved.qz"};
    s.Trigger("FileOpen");
    const Strings opened = s.Requests();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.front().rfind("*clientread saved.qz%", 0), 0u) << opened.front();
    EXPECT_EQ(s.window->ActiveImageWindow()->ImageType(), "Int16Image");
    // An encrypted script is sent for decryption; the password never reaches the log.
    files.Write("s.qzx", {"0a1b2c"});
    s.window->OpenFile(files.Path() + "s.qzx");
    const Strings decrypt = s.Requests();
    ASSERT_EQ(decrypt.size(), 1u);
    EXPECT_EQ(decrypt[0].rfind("decryptscript *** 0a1b2c", 0), 0u) << decrypt[0];
    // Read NumPy cancelled: no image and nothing sent; the types come from the file.
    s.prompt.ok = false;
    const auto windows = s.window->Mdi()->subWindowList().size();
    s.window->OpenFile(files.Path() + "a.npy");
    s.prompt.ok = true;
    EXPECT_TRUE(s.Requests().empty());
    EXPECT_EQ(s.window->Mdi()->subWindowList().size(), windows);
    EXPECT_EQ(s.prompt.chosenFrom, (Strings{"ByteImage", "Int16Image", "Int32Image", "FloatImage", "DoubleImage",
                                            "Int8Image"}));
    // A class feature set is read into an object named by its file.
    s.window->OpenFile(files.Path() + "f.cfs");
    const Strings cfs = s.Requests();
    ASSERT_FALSE(cfs.empty());
    EXPECT_EQ(cfs[0], "cfs_readfromfile " + files.Path() + "f.cfs " + files.Path() + "f.cfs");
    // Close All asks once and sends "deleteall".
    s.prompt.boxes.clear();
    EXPECT_TRUE(s.window->CloseAll(true));
    EXPECT_EQ(s.prompt.boxes, Strings{"Close all forms: Are you sure you want to close all forms ?"});
    EXPECT_EQ(s.Requests(), Strings{"deleteall"});
    // The server log stays.
    EXPECT_EQ(s.window->Mdi()->subWindowList().size(), 1);
    // Refused: nothing is closed, nothing sent.
    Image("qtkeep1", "ByteImage");
    Image("qtkeep2", "ByteImage");
    s.prompt.ok = false;
    EXPECT_FALSE(s.window->CloseAll(false));
    EXPECT_TRUE(s.Requests().empty());
    EXPECT_EQ(s.window->Mdi()->subWindowList().size(), 3);
}

TEST_F(QtFixedCommands, StopServerSendsStopAndLeavesConnectUsable) {
    // A server of its own, since this one ends.
    const auto port = korv_e2e::FreeLoopbackPort();
    korv_e2e::KorvhostProcess own(korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Native));
    ASSERT_TRUE(own.WaitUntilListening());
    ShellUnderTest shell(ShippedIni("127.0.0.1", port));
    shell.window->Start();
    shell.Requests();
    shell.Trigger("ServerStop");
    EXPECT_EQ(shell.Requests(), Strings{"stop"});
    EXPECT_EQ(shell.window->ServerMenu(), (Korvane::ServerMenuState{true, false, true, true}));
    EXPECT_EQ(own.WaitForExit(), 0);
}

// Every image window carries its widget tools; the Widget Tools menu shows the chosen one on
// the active image window only.
TEST_F(QtFixedCommands, WidgetToolsMenuShowsTheToolOnTheActiveImage) {
    Image("wtools" + std::to_string(getpid()), "ByteImage");
    auto* picture = qobject_cast<KorvaneQt::ImageWindow*>(shell_->window->ActiveImageWindow()->Widget());
    ASSERT_NE(picture, nullptr);
    auto* tools = picture->findChild<KorvaneQt::WindowTools*>();
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(tools->Tools(), nullptr);
    EXPECT_EQ(tools->Tools()->GetSelectedTool(), Korvane::TAvailableTools::None);

    shell_->Trigger("WidgetToolPie");
    EXPECT_EQ(tools->Tools()->GetSelectedTool(), Korvane::TAvailableTools::Pie);
    EXPECT_EQ(Error(), "");

    // No image window active: refused, nothing chosen.
    shell_->Trigger("FileNewNotepad");
    shell_->Trigger("WidgetToolGrid");
    EXPECT_EQ(tools->Tools()->GetSelectedTool(), Korvane::TAvailableTools::Pie);
    EXPECT_NE(Error(), "");
}

}  // namespace
