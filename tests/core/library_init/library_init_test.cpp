// The library starts once per process, so every case runs in a fresh process of its own.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "core/image_classes.h"
#include "core/library_init.h"
#include "parallel/mcp_calib.h"
#include "platform/process_priority.h"

using namespace QZ_Korvcore_V3;

namespace {

// The text opens with a line break, so the cases look for it at position 0 to show that nothing
// was written before it.
const std::string kVersionLines = "\nKorvane lib version V3.47\n";

// Redirects a stream into a string for as long as the object lives. The cases close its scope
// before they call Finish, so that the reason for a failure reaches the real standard error.
class Captured {
public:
    explicit Captured(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
    // The old buffer goes back before text_ is destroyed; otherwise the stream would keep a
    // pointer to a dead buffer.
    ~Captured() { stream_.rdbuf(saved_); }
    std::string Text() const { return text_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream text_;
    // Must stay declared after text_: members are initialised in declaration order, and the
    // initialiser of saved_ already hands out the buffer of text_.
    std::streambuf* saved_;
};

// No calibration file anywhere: the start-up takes the built-in values.
void NoCalibrationFile() {
    // The process id in the name gives each child process a directory of its own.
    const auto dir = std::filesystem::temp_directory_path() / ("korv_init_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    setenv("KORVHOST_SYSDIR", dir.c_str(), 1);
}

// Ends the child process: 0 when `ok`, else 1 after saying why on standard error.
[[noreturn]] void Finish(bool ok, const std::string& why) {
    if (!ok) std::cerr << why << std::endl;
    std::exit(ok ? 0 : 1);
}

void FirstCallStartsTheLibrary() {
    NoCalibrationFile();
    std::string first, second;
    int firstResult = -1, secondResult = -1;
    {
        Captured out(std::cout);
        firstResult = InitLibrary();
        first = out.Text();
    }
    {
        Captured out(std::cout);
        secondResult = InitLibrary();
        second = out.Text();
    }
    // The first call returns 0 and later ones 1. Both results start at -1, so neither value can be
    // left over from the set-up.
    Finish(firstResult == 0 && secondResult == 1 && first.rfind(kVersionLines, 0) == 0 &&
               first.find("using default values for Multi Core Processing calibration\n") != std::string::npos &&
               second.empty() && LibraryInitialised() && mcpCalib.calibTab[OpCode::Abs].best == 0.3 &&
               mcpCalib.cmdTab[OpCode::Canny] != nullptr,
           "first: " + first + " second: " + second);
}

void FirstImageStartsTheLibrary() {
    NoCalibrationFile();
    std::string atImage, atLaterCall, atSecondImage;
    int result = -1;
    {
        Captured out(std::cout);
        Int16Image image(2, 2);
        atImage = out.Text();
    }
    {
        Captured out(std::cout);
        ByteImage another(1, 1);
        atSecondImage = out.Text();
        result = InitLibrary();
        atLaterCall = out.Text();
    }
    // The search from position 1 skips the match at 0 and would find a second start-up message.
    // The result 1 shows that the image constructor had already done the start.
    Finish(atImage.rfind(kVersionLines, 0) == 0 && atImage.find(kVersionLines, 1) == std::string::npos &&
               atSecondImage.empty() && atLaterCall.empty() && result == 1,
           "image: " + atImage + " later: " + atLaterCall);
}

void RefusedPriorityWarnsOnceAndGoesOn() {
    NoCalibrationFile();
    // The first function reports a nice value of 0 and succeeds; the second refuses to set one.
    // Start-up thus reaches the refusal whatever rights the test process has.
    const QZ_OS_Specific::NiceAccess refusing{[](int& nice) {
                                                  nice = 0;
                                                  return true;
                                              },
                                              [](int) { return false; }};
    std::string out, err;
    int result = -1;
    {
        Captured capturedOut(std::cout);
        Captured capturedErr(std::cerr);
        result = InitLibrary(refusing);
        out = capturedOut.Text();
        err = capturedErr.Text();
    }
    // The first line break must be the last character. Empty text passes this too, as both sides
    // become the largest size_t, so the search for the warning below is what rules it out.
    const bool oneLine = err.find('\n') == err.size() - 1;
    Finish(result == 0 && oneLine && err.find("[SetProcessPriority]  was not successful") != std::string::npos &&
               out.find("using default values for Multi Core Processing calibration\n") != std::string::npos &&
               mcpCalib.calibTab[OpCode::Abs].best == 0.3 && InitLibrary(refusing) == 1,
           "out: " + out + " err: " + err);
}

}  // namespace

class LibraryInit : public ::testing::Test {
protected:
    // In this style the child runs the test program anew instead of going on from a fork, so
    // library state from the parent is not carried over.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LibraryInit, FirstCallWritesTheVersionLineLaterCallsNothing) {
    EXPECT_EXIT(FirstCallStartsTheLibrary(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LibraryInit, FirstImageStartsTheLibraryOnce) {
    EXPECT_EXIT(FirstImageStartsTheLibrary(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LibraryInit, RefusedPriorityRaiseIsOneWarning) {
    EXPECT_EXIT(RefusedPriorityWarnsOnceAndGoesOn(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LibraryInit, ExitLibraryWithNothingToRelease) {
    EXPECT_EXIT(
        {
            ExitLibrary();
            Finish(!LibraryInitialised(), "ExitLibrary started the library");
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {
// Each step appends its own word, which makes both the order and any repeat visible in the final
// text.
std::string exitSteps;
void FirstStep() { exitSteps += "first "; }
void SecondStep() { exitSteps += "second "; }
}  // namespace

TEST_F(LibraryInit, ExitRunsItsStepsLastAddedFirstEachOnce) {
    // FirstStep is added twice but keeps its first place: the list is first, second, and running
    // it backwards gives "second first ". Had the repeat moved it to the end, the text would be
    // "first second ".
    EXPECT_EXIT(
        {
            AtLibraryExit(FirstStep);
            AtLibraryExit(SecondStep);
            AtLibraryExit(FirstStep);
            ExitLibrary();
            ExitLibrary();  // the steps ran: nothing is left to release
            Finish(exitSteps == "second first ", "exit steps: " + exitSteps);
        },
        ::testing::ExitedWithCode(0), "");
}
