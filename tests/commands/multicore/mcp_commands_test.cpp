// The multi-core commands whose answers depend on the machine: thread counts, cores, affinity
// and calibrations. The answers are compared with what the machine reports.

#include <gtest/gtest.h>
#include <omp.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "commands/multicore/mcp_command_set.h"
#include "ops/text/fonts.h"
#include "parallel/mcp_calib.h"
#include "platform/affinity.h"
#include "platform/processor_info.h"
#include "workspace/korvsys_cmd_int.h"

using namespace QZ_Korvcore_V3;

namespace {

// Sends the multi-core commands as text to a workspace holding just their command set, and
// compares the answers with OpenMP, the affinity functions and the global mcpCalib. Those settings
// outlive the workspace, so the fixture remembers them before a test and puts them back after it.
// Requests go through Ask, which turns an exception into an answer; several checks then read
// mcpCalib to see what the command stored. Order matters within a test: the thread count and image
// size set by one request decide whether a later calibration runs or is refused.
bool Allow() { return true; }

// text_ is declared before old_, so the new buffer exists when old_'s initialiser installs it. The
// destructor body runs before text_ is destroyed, so std::cout is not left on a dead buffer.
class Quiet {
public:
    Quiet() : old_(std::cout.rdbuf(text_.rdbuf())) {}
    ~Quiet() { std::cout.rdbuf(old_); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

class MCPCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quiet quiet;
        static constexpr std::array<CommandSetRegistration, 1> kSets{InsertMCPCmds};
        workspace = std::make_unique<KorvsysCmdInt>(DefaultCallBackCmd(Allow), 0, EchoMode::EchoOff, false, kSets,
                                                    InstallFonts);
        // Taken after construction, so whatever the workspace puts into the calibration is part of
        // what TearDown restores.
        saved = mcpCalib;
        savedAffinity = QZ_OS_Specific::GetAffinityMask();
    }
    void TearDown() override {
        mcpCalib = saved;
        omp_set_num_threads(savedThreads);
        QZ_OS_Specific::SetAffinityMask(savedAffinity);
    }
    // The answer without its elapsed time; a failure gives "! " and the error text.
    std::string Ask(const std::string& request) {
        Quiet quiet;
        try {
            return StripElapsedTime(workspace->ExecRequest(request));
        } catch (const std::exception& e) {
            return std::string("! ") + e.what();
        }
    }
    // The prefix is written as text because std::showbase together with std::uppercase would give
    // 0X: 255 becomes 0xFF.
    static std::string Hex(std::uint64_t mask) {
        std::ostringstream text;
        text << "0x" << std::uppercase << std::hex << mask;
        return text.str();
    }

    std::unique_ptr<KorvsysCmdInt> workspace;
    MCPCalib saved;
    int savedThreads = omp_get_max_threads();
    std::uint64_t savedAffinity = 0;
};

}  // namespace

TEST_F(MCPCommandsTest, ThreadCounts) {
    const int before = omp_get_max_threads();
    EXPECT_EQ(Ask("setnrthreads 3"), std::to_string(before));
    EXPECT_EQ(mcpCalib.nrThreads, 3);
    EXPECT_EQ(Ask("getnrthreads"), "3");
    EXPECT_EQ(Ask("setnrthreads 0"), "3");
    const std::string cores = std::to_string(QZ_OS_Specific::GetNrOfPhysicalCores());
    // The 0 stays stored until getnrthreads is asked, which answers the number of physical cores
    // and stores it. This check therefore has to come before that request.
    EXPECT_EQ(mcpCalib.nrThreads, 0);
    EXPECT_EQ(Ask("getnrthreads"), cores);
    EXPECT_EQ(mcpCalib.nrThreads, QZ_OS_Specific::GetNrOfPhysicalCores());
    EXPECT_EQ(Ask("nrofphysicalcores"), cores);
    EXPECT_EQ(Ask("getnrcores"), std::to_string(omp_get_num_procs()));
}

TEST_F(MCPCommandsTest, AffinityMask) {
    const std::uint64_t system = QZ_OS_Specific::GetSystemAffinityMask();
    EXPECT_EQ(Ask("getaffinitymask"), Hex(savedAffinity));
    EXPECT_EQ(mcpCalib.affinityMask, Hex(savedAffinity));
    // 255 is read as hexadecimal: the mask 0x255.
    EXPECT_EQ(Ask("Setaffinitymask 255"), Hex(savedAffinity));
    EXPECT_EQ(mcpCalib.affinityMask, "0x255");
    // The system keeps the bits it has: with four processors, 0x255 & 0xF leaves 0x5. Without a
    // common bit there is no mask to apply, so the check is skipped.
    if ((0x255 & system) != 0) {
        EXPECT_EQ(QZ_OS_Specific::GetAffinityMask(), 0x255 & system);
    }
    for (const char* word : {"0xff", "FF", "0XfF"}) {
        Ask(std::string("setaffinitymask ") + word);
        EXPECT_EQ(mcpCalib.affinityMask, "0xFF") << word;
    }
    // A mask the system cannot take changes nothing and reports nothing.
    const std::uint64_t current = QZ_OS_Specific::GetAffinityMask();
    EXPECT_EQ(Ask("setaffinitymask 0"), Hex(current));
    // The calibration records the requested mask even though the process keeps its old one.
    EXPECT_EQ(mcpCalib.affinityMask, "0x0");
    EXPECT_EQ(QZ_OS_Specific::GetAffinityMask(), current);
}

TEST_F(MCPCommandsTest, CalibrationCommands) {
    Ask("setnrthreads 1");
    EXPECT_EQ(Ask("calibmcpop OperatorImageNot"), "! [CalculateThresholdOp] nrThreads must be >= 2");
    EXPECT_EQ(Ask("calibautomcp"), "! [CalculateThresholdOp] nrThreads must be >= 2");
    Ask("setnrthreads 2");
    // Canny has only the DummyCmd: nothing is measured.
    EXPECT_EQ(Ask("setmcpopvals Canny 1 1 1"), "");
    // The new factor is smaller than the stored best of 1, so best stays and the factor lands in
    // last. In the measurement at the end of this test the factor exceeds best and lands there
    // instead.
    EXPECT_EQ(Ask("calibmcpop Canny"), "1 2.32831e-05 1");
    EXPECT_EQ(Ask("getmcpcalibtab").substr(0, 4), "106\n");
    EXPECT_NE(Ask("getmcpcalibtab").find("\nCanny 1 2.32831e-05 1\n"), std::string::npos);
    // Threshold's break-even becomes the global threshold, whatever the machine measures.
    const std::string measured = Ask("calibautomcp");
    EXPECT_NE(measured.front(), '!') << measured;
    EXPECT_EQ(Ask("getmcpthreshold"), measured);
    Ask("setmcpimagesize 50");
    EXPECT_EQ(Ask("calibmcpop OperatorImageNot"), "! [CalculateThresholdOp] imageSize must be > 50");
    // The refused calibration leaves the three factors alone; the measurement below starts from
    // them.
    EXPECT_EQ(Ask("getmcpop OperatorImageNot"), "1e-09 1e-09 1e-09");

    // A real measurement. Whatever the timing, the new factor (threshold over a count of at most
    // 0.95 x 4900, or over 2147483647 when parallel never pays) exceeds the built-in 1e-9.
    Ask("setmcpimagesize 4900");
    std::istringstream answer(Ask("calibmcpop OperatorImageNot"));
    double best = 0, last = 0, defaultVal = 0;
    ASSERT_TRUE(answer >> best >> last >> defaultVal);
    EXPECT_EQ(defaultVal, 1e-9);
    EXPECT_GT(best, 2e-5);
    EXPECT_EQ(last, 1e-9);
    EXPECT_EQ(Ask("getautomulticore"), "true");
}

TEST_F(MCPCommandsTest, WrittenFileReadsBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("korv_mcp_cmd_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "calib file.txt").string();
    Ask("setnrthreads 2");
    Ask("setmcpthreshold 30000");
    Ask("setmcpop Abs 0.7");
    EXPECT_EQ(Ask("writemcpcalibtabtofile \"" + path + "\""), "");
    // The settings are spoiled before the read, so the values found afterwards must come from the
    // file.
    Ask("setmcpthreshold 1");
    Ask("setnrthreads 5");
    Ask("defaultmcpcalib");
    const std::string table = Ask("readmcpcalibtabfromfile \"" + path + "\"");
    EXPECT_EQ(table.substr(0, 4), "105\n");
    // setmcpop was given one number and changes the first factor alone; the other two read 0.3.
    EXPECT_NE(table.find("\nAbs 0.7 0.3 0.3\n"), std::string::npos);
    EXPECT_EQ(Ask("getmcpthreshold"), "30000");
    EXPECT_EQ(Ask("getnrthreads"), "2");
    std::filesystem::remove_all(dir);
}

TEST_F(MCPCommandsTest, CommandsAreRegisteredInLowerCase) {
    EXPECT_EQ(Ask("help setaffinitymask"), "setaffinitymask <mask>\n");
    EXPECT_EQ(Ask("help setmcpopvals"), "setmcpopvals <op> <best> <last> <default>\n");
}
