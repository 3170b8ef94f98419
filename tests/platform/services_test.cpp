// Delays, the shell command, the host name, message boxes, the heap line and the failure hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/delay.h"
#include "platform/delay_load.h"
#include "platform/heap_info.h"
#include "platform/host_name.h"
#include "platform/message_box.h"
#include "platform/system_command.h"
#include "test_support.h"

using namespace QZ_OS_Specific;
using platform_test::CapturedStream;
using platform_test::TempDir;

TEST(Delay, NothingToWaitForReturnsAtOnce) {
    EXPECT_EQ(MicroDelay(0), 0);
    EXPECT_EQ(MicroDelay(-5), 0);
    EXPECT_EQ(MilliDelay(0), 0);
    EXPECT_EQ(MilliDelay(-2147483647 - 1), 0);  // no 32-bit overflow of the product
    Delay(0);
    Delay(-1);
}

TEST(Delay, BusyWaitsReachTheirCount) {
    EXPECT_GE(MicroDelay(200), 200);
    // The argument is in milliseconds but the result is in microseconds, so 5 must give at least
    // 5000.
    EXPECT_GE(MilliDelay(5), 5000);
}

TEST(SystemCommand, ExitStatusDecides) {
    TempDir dir;
    // The space in the name works only because a shell interprets the quotes in the command.
    const std::string file = (dir.Path() / "made by sh").string();
    EXPECT_TRUE(SystemCommand("echo made > '" + file + "'"));
    EXPECT_EQ(access(file.c_str(), F_OK), 0);
    EXPECT_TRUE(SystemCommand("true"));
    EXPECT_FALSE(SystemCommand("exit 3"));
    // The shell itself starts, but reports an unknown command with a nonzero status, which counts
    // as failure.
    EXPECT_FALSE(SystemCommand("no-such-command-here 2>/dev/null"));
}

TEST(HostName, MatchesTheSystem) {
    char name[256] = {};
    // Leaving out the last byte keeps the name terminated, as gethostname may cut a long name
    // without adding a zero.
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(GetHostName(), name);
    EXPECT_FALSE(GetHostName().empty());
}

TEST(MessageBox, OneLineOnStandardError) {
    CapturedStream err(std::cerr);
    // The inner line break becomes a space and the one at the end is not doubled, so each message
    // takes exactly one line.
    ShowMessageBox("bad thing\nserver aborted\n");
    ShowMessageBox("");
    EXPECT_EQ(err.Text(), "Korvane: bad thing server aborted\nKorvane: \n");
}

TEST(HeapInfo, FixedLine) { EXPECT_EQ(GetHeapInfo(), "no heap info available"); }

TEST(DelayLoadFailureHookDeathTest, ReportsAndExitsWithStatusOne) {
    // The hook ends the process, so it runs in a child. The text is a regular expression, hence
    // the escaped dots.
    EXPECT_EXIT(DelayLoadFailureHook("libOpenCL.so.1"), ::testing::ExitedWithCode(1),
                "\nCan not find dll libOpenCL\\.so\\.1, process will be aborted!!\n"
                "Korvane: Can not find dll libOpenCL\\.so\\.1, process will be aborted!!\n");
}
