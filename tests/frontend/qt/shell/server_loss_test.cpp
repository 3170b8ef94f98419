// The main window when its korvhost dies and comes back: the Server menu shows the link's real
// state, and Synchronise after the reconnect closes the windows whose image is gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;

class QtServerLoss : public ::testing::Test {
protected:
    void StartServer() {
        server_ = std::make_unique<korv_e2e::KorvhostProcess>(
            korv_e2e::KorvhostProcess::ServerArguments(port_, korv_e2e::WireOrder::Native, 10));
        ASSERT_TRUE(server_->WaitUntilListening());
    }
    void KillServer() { server_.reset(); }
    bool Enabled(ShellUnderTest& shell, const char* item) { return shell.window->Action(item)->isEnabled(); }
    int ImageWindows(ShellUnderTest& shell) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (QMdiSubWindow* sub : shell.window->Mdi()->subWindowList()) {
            n += sub->property("korvaneKind").toString() == "image";
        }
        return n;
    }

    std::uint16_t port_ = korv_e2e::FreeLoopbackPort();
    std::unique_ptr<korv_e2e::KorvhostProcess> server_;
};

TEST_F(QtServerLoss, TheServerMenuFollowsTheLinkAndSynchroniseClosesWhatIsGone) {
    StartServer();
    ShellUnderTest shell(ShippedIni("127.0.0.1", port_));
    shell.window->Start();
    ASSERT_TRUE(shell.window->Link().IsConnected());
    EXPECT_FALSE(Enabled(shell, "ServerConnect"));
    EXPECT_TRUE(Enabled(shell, "ServerDisconnect"));
    std::string answer;
    shell.window->Link().ExecCmd("create qtlost ByteImage 4 6", false, answer);
    shell.window->ShowImage("qtlost");
    ASSERT_EQ(ImageWindows(shell), 1);

    // The server dies; the next request fails and the reconnect with it.
    KillServer();
    shell.prompt.inputs = {"version"};
    shell.Trigger("ServerCommand");
    EXPECT_FALSE(shell.window->Link().IsConnected());
    EXPECT_TRUE(Enabled(shell, "ServerConnect"));
    EXPECT_FALSE(Enabled(shell, "ServerDisconnect"));
    EXPECT_EQ(shell.window->ServerMenu().connect, true);
    shell.prompt.inputs = {"version"};
    shell.Trigger("ServerCommand");
    EXPECT_EQ(shell.window->ErrorPanel()->text().toStdString(), "not connected to server");

    // Back, with an empty workspace: Reconnect, then Synchronise closes the window of the image
    // that is gone, without deleting anything and without a failure.
    StartServer();
    shell.Trigger("ServerReconnect");
    ASSERT_TRUE(shell.window->Link().IsConnected());
    EXPECT_FALSE(Enabled(shell, "ServerConnect"));
    EXPECT_TRUE(Enabled(shell, "ServerDisconnect"));
    shell.window->Shell().ShowError("");
    shell.Requests();
    shell.Trigger("ServerSynchronise");
    EXPECT_EQ(shell.Requests(), Strings{"isimage qtlost"});
    EXPECT_EQ(ImageWindows(shell), 0);
    EXPECT_EQ(shell.window->ErrorPanel()->text().toStdString(), "");
    EXPECT_TRUE(shell.prompt.boxes.empty()) << shell.prompt.boxes.front();
    EXPECT_TRUE(shell.window->Link().IsConnected());
}

}  // namespace
