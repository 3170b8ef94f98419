/*
 * Drives the server log window and the two server dialogs as a user would, by setting fields and
 * clicking buttons, and then checks the widgets, the ini lines in memory and the errors collected
 * by a recording shell. The log tests feed lines in and compare the memo's text with them. The
 * dialog tests hand in callbacks for disconnecting, replacing the link and reconnecting, and count
 * the calls. One test connects to a real korvhost process on a loopback port, and the local server
 * test changes the working folder of the whole test process and puts it back.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <memory>

#include "frontend/core/link/server_interface.h"
#include "frontend/qt/server/local_server_dialog.h"
#include "frontend/qt/server/server_log_window.h"
#include "frontend/qt/server/server_options_dialog.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"
#include "tests/support/run_folders.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;

// An empty memo has to give an empty list, but splitting an empty QString gives one empty string,
// so that case is handled apart. Without it an empty log would count as one line.
QStringList MemoLines(const KorvaneQt::ServerLogWindow& window) {
    const QString text = window.Memo()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

TEST(ServerLogWindowTest, TheMemoKeepsTheLimitAndHidesPasswords) {
    IniLines file({"[serveroptions]", "loglines=1000", ""});
    KorvaneQt::ServerLogWindow window(file.Ini());
    for (int i = 0; i < 1000; ++i) window.AddLine("line " + std::to_string(i));
    EXPECT_EQ(MemoLines(window).size(), 1000);
    window.AddLine("line 1000");
    const QStringList lines = MemoLines(window);
    ASSERT_EQ(lines.size(), 990);
    EXPECT_EQ(lines.front(), "line 11");
    EXPECT_EQ(lines.back(), "line 1000");

    window.Clear();
    // One call can bring several lines. The newline at the end closes the last line and adds no
    // empty one.
    window.AddLine("<< two\nlines\n");
    window.AddLine(">> decryptscript hunter2 secret.scr");
    // The word to hide depends on the command: the first argument of decryptscript, but the second
    // of setscriptx, whose name stays readable. The command is also found behind an assignment
    // such as "$v =".
    window.AddLine(">> $v = setscriptx name Hunter3 text");
    EXPECT_EQ(MemoLines(window), (QStringList{"<< two", "lines", ">> decryptscript *** secret.scr",
                                              ">> $v = setscriptx name *** text"}));
}

// Lines trimmed from the log's front go from the memo's front, also when one answer alone is
// longer than the limit: the memo always holds the log's lines.
TEST(ServerLogWindowTest, TrimmingKeepsTheMemoEqualToTheLog) {
    IniLines file({"[serveroptions]", "loglines=20", ""});
    KorvaneQt::ServerLogWindow window(file.Ini());
    // Compares the whole memo with the log after each step, so a trim that removes too many or too
    // few lines from the memo fails at the step that caused it.
    auto expectTheLog = [&](const std::string& when) {
        QStringList expected;
        for (const auto& line : window.Log().Lines()) expected << QString::fromStdString(line);
        EXPECT_EQ(MemoLines(window), expected) << when;
    };
    for (int i = 0; i < 45; ++i) {
        window.AddLine(">> request " + std::to_string(i));
        expectTheLog("after line " + std::to_string(i));
    }
    std::string answer;
    // 25 rows in one answer against a limit of 20, so this single call overflows the log whatever
    // it held before.
    for (int i = 0; i < 25; ++i) answer += "row " + std::to_string(i) + "\n";
    window.AddLine("<< " + answer);
    expectTheLog("after a long answer");
    window.AddLine("<< 3 lines\nmore\nend\n");
    expectTheLog("after a short one");
}

// Two separate ways to stop logging: Disable and Enable nest and are counted, while the switch
// read by ShowLog stays off until EnableLogging.
TEST(ServerLogWindowTest, NestedSilencingAndTheSwitchShowInTheWindow) {
    IniLines file({"[options]", "serverlog=nolog log nolog", ""});
    QMdiArea area;
    area.resize(800, 600);
    auto* window = new KorvaneQt::ServerLogWindow(file.Ini());
    QMdiSubWindow* frame = area.addSubWindow(window);
    area.show();
    window->AddLine("a");
    window->Disable();
    window->Disable();
    window->Enable();
    // Two Disable calls and one Enable leave the count at one, so this line is dropped. Only the
    // second Enable lets "b" through.
    window->AddLine("silent");
    window->Enable();
    window->AddLine("b");
    EXPECT_EQ(MemoLines(*window), (QStringList{"a", "b"}));

    window->ShowLog(file.Ini());  // "nolog": switched off
    EXPECT_EQ(frame->windowTitle(), "Server log disabled");
    EXPECT_TRUE(frame->isMinimized());
    window->Disable();
    window->Enable();  // a dialog's bracket does not switch it on again
    window->AddLine("c");
    EXPECT_EQ(MemoLines(*window).size(), 2);
    window->Reposition(area);
    EXPECT_TRUE(frame->isMinimized());

    window->EnableLogging();
    EXPECT_EQ(frame->windowTitle(), "Server log");
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_EQ(frame->size(), QSize(500, 200));
    window->Reposition(area);
    // QRect's bottomRight is the last pixel inside the frame, not the one after it. In an area of
    // 800 by 600 it has to be (784, 584), which puts a frame of 500 by 200 at (285, 385).
    EXPECT_EQ(frame->geometry().bottomRight() + QPoint(16, 16), QPoint(area.width(), area.height()));
    // Saving a pixmap does not create missing folders, so the folder has to exist first.
    QDir().mkpath(QString::fromStdString(korv_test::ArtifactsFolder()));
    area.grab().save(QString::fromStdString(korv_test::ArtifactsFolder()) + "server_log_window.png");
}

Strings ServerListFile() {
    return {"[serveroptions]", "hostname=localhost", "servername=home", "serverlist=",
            "home localhost 2066 native 100", "lab 10.0.0.7 2067 network 5", "", "[version]", "version=V3.47",
            ""};
}

// The main window's side of Connect: the link it owns, replaced on demand.
struct LinkOwner {
    LinkOwner(RecordingShell& shell, TInitFile& ini)
        : shell(shell), ini(ini), link(std::make_unique<TServerInterface>(shell, ini, "", "localhost", 100, true, 2066)) {}
    // Destroys the old link before building the new one; a plain assignment would have both alive
    // for a moment. References to the old link dangle after this call, so callers must go on with
    // the returned one.
    TServerInterface& Replace(const ServerSettings& s) {
        link.reset();
        link = std::make_unique<TServerInterface>(shell, ini, "", s.hostName, s.timeOut, s.nativeByteOrder, s.portNumber);
        return *link;
    }
    RecordingShell& shell;
    TInitFile& ini;
    std::unique_ptr<TServerInterface> link;
    int disconnects = 0;
};

TEST(ServerOptionsDialogTest, TheListFillsTheSettingsAndAddKeepsThem) {
    IniLines file(ServerListFile());
    RecordingShell shell;
    LinkOwner owner(shell, file.Ini());
    KorvaneQt::ServerOptionsDialog dialog(file.Ini(), shell);
    dialog.ShowFor(*owner.link);
    EXPECT_EQ(dialog.NameBox()->currentText(), "home");
    EXPECT_EQ(dialog.HostNameEdit()->text(), "localhost");
    EXPECT_EQ(dialog.PortNumberEdit()->value(), 2066);
    EXPECT_TRUE(dialog.NativeButton()->isChecked());

    const int lab = dialog.NameBox()->findText("lab");
    dialog.NameBox()->setCurrentIndex(lab);
    // Qt sends activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it to make the dialog load the entry's settings.
    emit dialog.NameBox()->activated(lab);
    EXPECT_EQ(dialog.HostNameEdit()->text(), "10.0.0.7");
    EXPECT_EQ(dialog.TimeOutEdit()->value(), 5);
    EXPECT_TRUE(dialog.NetworkButton()->isChecked());

    dialog.NameBox()->setCurrentText("spare");
    dialog.PortNumberEdit()->setValue(3000);
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(file.Ini().GetLine(6), "spare 10.0.0.7 3000 network 5");
    EXPECT_NE(dialog.NameBox()->findText("spare"), -1);

    dialog.NameBox()->setCurrentText("");
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(shell.errors.back(), "specify name of server");
}

TEST(ServerOptionsDialogTest, ConnectReplacesTheLinkAndStaysOpenWhenItFails) {
    const auto port = korv_e2e::FreeLoopbackPort();
    // The server speaks network byte order while the link starts out native, so the second attempt
    // succeeds only with the network button checked.
    korv_e2e::KorvhostProcess server(korv_e2e::KorvhostProcess::ServerArguments(port, korv_e2e::WireOrder::Network));
    ASSERT_TRUE(server.WaitUntilListening());
    IniLines file(ServerListFile());
    RecordingShell shell;
    LinkOwner owner(shell, file.Ini());
    KorvaneQt::ServerOptionsDialog dialog(file.Ini(), shell);
    dialog.SetConnectActions([&] { ++owner.disconnects; },
                             [&](const ServerSettings& s) -> TServerInterface& { return owner.Replace(s); });
    QSignalSpy connected(&dialog, &KorvaneQt::ServerOptionsDialog::connectionChanged);
    dialog.ShowFor(*owner.link);

    dialog.HostNameEdit()->setText("127.0.0.1");
    dialog.PortNumberEdit()->setValue(korv_e2e::FreeLoopbackPort());  // nobody listens there
    QTest::mouseClick(dialog.ConnectButton(), Qt::LeftButton);
    // The count is asserted before at(0) is read, as an empty spy has no such element. The signal
    // is there as soon as the click returns, and a failed attempt sends it too, with false.
    ASSERT_EQ(connected.count(), 1);
    EXPECT_FALSE(connected.at(0).at(0).toBool());
    EXPECT_TRUE(dialog.isVisible());

    dialog.PortNumberEdit()->setValue(port);
    dialog.NetworkButton()->setChecked(true);
    dialog.TimeOutEdit()->setValue(10);
    QTest::mouseClick(dialog.ConnectButton(), Qt::LeftButton);
    ASSERT_EQ(connected.count(), 2);
    EXPECT_TRUE(connected.at(1).at(0).toBool());
    EXPECT_FALSE(dialog.isVisible());
    // One disconnect for each click, the failed attempt included.
    EXPECT_EQ(owner.disconnects, 2);
    EXPECT_TRUE(owner.link->IsConnected());
    EXPECT_EQ(file.Ini().ReadString("serveroptions", "hostname"), "127.0.0.1");
    EXPECT_EQ(file.Ini().ReadString("serveroptions", "portnumber"), std::to_string(port));
    EXPECT_EQ(file.Ini().ReadString("serveroptions", "byteorder"), "network");
    EXPECT_EQ(file.Ini().ReadString("serveroptions", "timeout"), "10");
}

TEST(LocalServerDialogTest, StartsFromTheProgramFolderAndReportsAFailure) {
    const std::filesystem::path before = std::filesystem::current_path();
    IniLines file({"[localserver]", "exename=korvhost 2066", ""});
    RecordingShell shell;
    TServerInterface link(shell, file.Ini(), "", "localhost", 5, true, 2066);
    int reconnects = 0;
    // The dialog gets the link through a callback at the time it needs it, and the second callback
    // only counts the reconnects.
    KorvaneQt::LocalServerDialog dialog(file.Ini(), shell, [&]() -> TServerInterface& { return link; },
                                        file.Folder(), [&] { ++reconnects; });
    dialog.ShowDialog();
    EXPECT_EQ(dialog.FileNameEdit()->text(), "korvhost 2066");

    dialog.FileNameEdit()->setText("/nonexistent/korvhost_missing 1");
    QTest::mouseClick(dialog.StartConnectButton(), Qt::LeftButton);
    EXPECT_EQ(shell.errors.back(), "can NOT start local server");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(std::filesystem::current_path(), before);  // start and connect puts the folder back
    // The command is stored even though it could not be started.
    EXPECT_EQ(file.Ini().ReadString("localserver", "exename"), "/nonexistent/korvhost_missing 1");

    // "true" is a standard Unix command that starts and ends at once with success, so the start
    // works without a real server.
    dialog.FileNameEdit()->setText("true");
    QTest::mouseClick(dialog.StartConnectButton(), Qt::LeftButton);
    EXPECT_EQ(reconnects, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(std::filesystem::current_path(), before);

    dialog.ShowDialog();
    QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);  // Start stays in the program's folder
    EXPECT_FALSE(dialog.isVisible());
    // Folder() ends with a slash and current_path() does not, so one is added for the comparison.
    EXPECT_EQ(std::filesystem::current_path().string() + "/", file.Folder());
    // The working folder belongs to the whole process; left changed, it would carry over into the
    // tests that run after this one.
    std::filesystem::current_path(before);

    dialog.ShowDialog();
    dialog.FileNameEdit()->setText("kept");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(file.Ini().ReadString("localserver", "exename"), "kept");
    // Still the one reconnect from start and connect: neither Start nor OK reconnects.
    EXPECT_EQ(reconnects, 1);
}

}  // namespace
