/*
 * Checks a workspace from its construction to the time it reports with each answer. Small command
 * sets are handed to the constructor to see what it registers and prints, and how an exception
 * from a set ends it. The bracket tests work on a bare Timer and set its fields themselves, so
 * most of their results are exact numbers. The later tests add timed commands to a finished
 * workspace and look at the same arithmetic through ExecRequest, which appends the time to the
 * answer and, unless times accumulate, clears it for the next request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "tests/interpreter/interpreter_test_support.h"
#include "workspace/timer_bracket.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::AddCommand;
using korv_test::ConsoleCapture;
using korv_test::ErrorOf;
using korv_test::MakeWorkspace;

// The constructor has already registered help by the time the sets run, so this insertion throws.
void RegisterHelpAgain(KorvsysCmdInt& ws) {
    ws.InsertCmd("help", CmdIntCommand(&ws, [](std::istream&, std::ostream&, KorvsysCmdInt*) {}), "", false);
}
// The second name is written with a capital and later requested as "two", which shows that command
// names are matched without regard to case.
void RegisterTwo(KorvsysCmdInt& ws) {
    ws.InsertCmd("one", CmdIntCommand(&ws, [](std::istream&, std::ostream& r, KorvsysCmdInt*) { r << 1; }), "", false);
    ws.InsertCmd("Two", CmdIntCommand(&ws, [](std::istream&, std::ostream& r, KorvsysCmdInt*) { r << 2; }), "", false);
}
// An int is not derived from std::exception, so it reaches the constructor's handling of unknown
// exceptions.
void ThrowSomething(KorvsysCmdInt&) { throw 42; }

TEST(WorkspaceConstruction, RegistersTheSetsQuietlyAndAnnouncesLaterCommands) {
    const CommandSetRegistration sets[] = {RegisterTwo};
    ConsoleCapture console;
    KorvsysCmdInt ws(DefaultCallBackCmd(korv_test::Allow), 0, EchoMode::EchoOff, false, sets, InstallFonts);
    // Output before "EchoMode" is left out of the comparison. The names one and Two must not
    // appear after it, since commands from the sets are registered without being announced.
    EXPECT_EQ(console.Text().substr(console.Text().find("EchoMode")), "EchoMode: EchoOff\nInstalled fonts: korv10 korv20\n");
    EXPECT_EQ(ws.logMode, LogMode::LogNormal);
    EXPECT_EQ(ws.precision, 6);
    EXPECT_TRUE(ws.userCmdMode);
    EXPECT_EQ(ws.ListImages(), "");
    EXPECT_EQ(ws.ListScripts(), "");
    EXPECT_EQ(ws.GetRegisteredCameras(), "");
    EXPECT_EQ(ws.ExecRequest("one"), "1{0 us}\n");
    EXPECT_EQ(ws.ExecRequest("two"), "2{0 us}\n");

    ws.InsertCmd("Later", CmdIntCommand(&ws, [](std::istream&, std::ostream&, KorvsysCmdInt*) {}), "", false);
    // Once construction is over, inserting a command prints its name and a blank.
    EXPECT_TRUE(console.Text().ends_with("EchoMode: EchoOff\nInstalled fonts: korv10 korv20\nLater "));
}

TEST(WorkspaceConstruction, DuplicateNameAbortsConstruction) {
    const CommandSetRegistration sets[] = {RegisterTwo, RegisterHelpAgain};
    ConsoleCapture console;
    // The message is printed and the exception still leaves the constructor, so the caller gets no
    // half-built workspace.
    EXPECT_EQ(ErrorOf<std::exception>([&] { KorvsysCmdInt ws(DefaultCallBackCmd(korv_test::Allow), 0, EchoMode::EchoOn, false, sets, InstallFonts); }),
              "[CmdInterpreter::Insert] can not insert cmd help, cmd with same name already exits");
    EXPECT_TRUE(console.Text().ends_with(
        "EchoMode: EchoOn\n"
        "[CmdInterpreter::Insert] can not insert cmd help, cmd with same name already exits\n"
        "KorvsysCmdInt initialisation aborted\n"));
}

TEST(WorkspaceConstruction, UnknownExceptionAbortsConstruction) {
    const CommandSetRegistration sets[] = {ThrowSomething};
    ConsoleCapture console;
    // The int itself comes out of the constructor, not wrapped in another exception.
    EXPECT_THROW(KorvsysCmdInt(DefaultCallBackCmd(korv_test::Allow), 0, EchoMode::EchoOff, false, sets, InstallFonts), int);
    EXPECT_TRUE(console.Text().ends_with("unknown exception caught, KorvsysCmdInt initialisation aborted\n"));
}

TEST(WorkspaceConstruction, TheTimerCalibrationLeavesNoTimeBehind) {
    // The overhead calibration runs empty brackets; none of them may show as the first answer's time.
    for (int i = 0; i < 20; ++i) {
        auto ws = MakeWorkspace();
        EXPECT_EQ(ws->GetTimerValue(), "0");
    }
}

TEST(Workspace, LocalVariableNumbers) {
    auto ws = MakeWorkspace();
    EXPECT_EQ(ws->GetNewLocalVarNr(), 1);
    EXPECT_EQ(ws->GetNewLocalVarNr(), 2);
    EXPECT_EQ(ws->GetNewLocalVarNr(), 3);
    EXPECT_EQ(NextLocalVarNr(INT_MAX - 1), INT_MAX);
    // The number after the largest int is 0, which avoids a signed overflow. A fresh workspace
    // starts at 1, so 0 turns up only after such a wrap.
    EXPECT_EQ(NextLocalVarNr(INT_MAX), 0);
}

TEST(Workspace, VariablesAreTheInterpretersVariables) {
    auto ws = MakeWorkspace();
    ws->ExecRequest("$x = 2 * 21");
    EXPECT_EQ(ws->GetVar("x"), "42");
    ws->SetArray("a", {"p", "q"});
    // Array indices start at 0, so $a[1] is "q", and the dot joins it to the 42 computed above.
    EXPECT_EQ(ws->ExecRequest("= $a[1] . $x"), "q42{0 us}\n");
    EXPECT_EQ(ws->ListAllVars(), "a = array(2)  <p..q>\nx = 42\n");
    ws->RemoveAllVars();
    EXPECT_FALSE(ws->IsVar("x"));
}

// The bracket arithmetic on a timer whose fields the test sets.
TEST(TimerBracket, InnerBracketClearsWithoutAccumulation) {
    Timer timer;
    timer.elapsedTicks = 5000;
    StartTimerBracket(timer, false);
    EXPECT_EQ(timer.elapsedTicks, 0u);
    EXPECT_EQ(timer.nestingCount, 1);
    StartTimerBracket(timer, false);  // clears the outer bracket's count too
    EXPECT_EQ(timer.nestingCount, 1);
    // Two starts without accumulation left a count of 1, not 2, so this first stop already brings
    // it to 0.
    StopTimerBracket(timer, 0);
    EXPECT_EQ(timer.nestingCount, 0);
    // The stop above added real ticks; setting the field here makes the next result exact: 1000 -
    // 300 = 700.
    timer.elapsedTicks = 1000;
    StopTimerBracket(timer, 300);  // the outer stop adds nothing but still takes the overhead off
    EXPECT_EQ(timer.nestingCount, -1);
    EXPECT_EQ(timer.elapsedTicks, 700u);
}

TEST(TimerBracket, ShortBracketShowsZeroNeverAWrappedCount) {
    Timer timer;
    timer.nestingCount = 0;
    timer.elapsedTicks = 100;
    // Taking 250 off 100 would go below zero, which an unsigned count cannot hold, so the result
    // is held at 0.
    StopTimerBracket(timer, 250);
    EXPECT_EQ(timer.elapsedTicks, 0u);
    EXPECT_EQ(timer.ToStr(), "0 us");
    EXPECT_EQ(timer.MicroSeconds(), 0);
}

TEST(TimerBracket, AccumulationKeepsEarlierBrackets) {
    Timer timer;
    timer.elapsedTicks = 4000;
    StartTimerBracket(timer, true);
    StopTimerBracket(timer, 0);
    // The bracket adds the real time it took, which varies, so just the lower bound can be
    // checked.
    EXPECT_GE(timer.elapsedTicks, 4000u);
    EXPECT_EQ(timer.nestingCount, 0);
}

TEST(TimerBracket, CancelGivesTheCountBackAndCountsNothing) {
    Timer timer;
    timer.elapsedTicks = 4000;
    StartTimerBracket(timer, true);
    StartTimerBracket(timer, true);
    CancelTimerBracket(timer);
    // With accumulation the second start raises the count to 2 instead of starting over, so two
    // cancels are needed to reach 0.
    EXPECT_EQ(timer.nestingCount, 1);
    CancelTimerBracket(timer);
    EXPECT_EQ(timer.nestingCount, 0);
    EXPECT_EQ(timer.elapsedTicks, 4000u);
}

bool AllDigits(const std::string& text) {
    // The test for empty text is needed because all_of is true for an empty range. The unsigned
    // char parameter keeps isdigit defined for characters with negative values.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "{1,234.567 us}": the duration text of the timer in braces.
bool IsDurationSuffix(const std::string& text) {
    if (!text.starts_with("{") || !text.ends_with(" us}\n")) return false;
    // The six characters taken off are the opening brace and the five of " us}\n": "{1,234.567
    // us}\n" has 15 characters and leaves the 9 of "1,234.567". The check above guarantees at
    // least six, so the length cannot wrap.
    const std::string duration = text.substr(1, text.size() - 6);
    return !duration.empty() && std::isdigit(static_cast<unsigned char>(duration[0])) &&
           duration.find_first_not_of("0123456789,.") == std::string::npos;
}

void TimedWork(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) {
    {
        // The inner block ends the bracket before the reply is written, so writing it is not
        // timed.
        const TimerBracket timed(*ws);
        // volatile keeps the compiler from dropping the loop, whose result is not used.
        volatile double sink = 0;
        for (int i = 0; i < 1000; ++i) sink = sink + i;
    }
    reply << "done";
}

// Work of at least a millisecond, inside a bracket.
void TimedMillisecond(std::istream&, std::ostream&, KorvsysCmdInt* ws) {
    const TimerBracket timed(*ws);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A library call that fails after a millisecond's work, inside two nested brackets.
void FailingTimedWork(std::istream&, std::ostream&, KorvsysCmdInt* ws) {
    const TimerBracket outer(*ws);
    const TimerBracket inner(*ws);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Unwinding destroys the inner bracket first, then the outer one. Both must give their count
    // back without adding the time slept.
    throw QZ_Korvcore_V3::Error("Failing", "no result");
}

TEST(Workspace, AnswerCarriesTheBracketedTime) {
    auto ws = MakeWorkspace();
    AddCommand(*ws, "timed", TimedWork);
    const std::string answer = ws->ExecRequest("timed");
    ASSERT_TRUE(answer.starts_with("done"));
    // "done" has four characters and the ASSERT above guarantees them, so the rest is exactly the
    // time suffix.
    EXPECT_TRUE(IsDurationSuffix(answer.substr(4))) << answer;
    EXPECT_TRUE(AllDigits(ws->GetLastTime()));
    EXPECT_EQ(ws->ExecRequest("help help"), "help * | <cmdname>\n{0 us}\n");  // cleared after each request
    EXPECT_EQ(ws->GetLastTime(), "0");
    EXPECT_EQ(ws->GetTimerValue(), "0");
}

// A failed call neither leaves the timer running nor counts: without accumulation the next
// answer shows what it would have shown anyway, with accumulation later brackets still add up.
TEST(Workspace, AFailingCallLeavesTheTimerStopped) {
    auto ws = MakeWorkspace();
    AddCommand(*ws, "failing", FailingTimedWork);
    AddCommand(*ws, "millisecond", TimedMillisecond);
    {
        ConsoleCapture quiet;
        EXPECT_EQ(ErrorOf([&] { ws->ExecRequest("failing"); }), "[Failing] no result");
    }
    // This answer would also show 0 if the failed call had left the count raised, since a start
    // without accumulation clears it. The accumulating half below is the one that would notice.
    EXPECT_EQ(ws->ExecRequest("help help"), "help * | <cmdname>\n{0 us}\n");

    ws->SetTimerAccumulate(true);
    ws->ResetTimer();
    {
        ConsoleCapture quiet;
        EXPECT_EQ(ErrorOf([&] { ws->ExecRequest("failing"); }), "[Failing] no result");
    }
    // Both brackets spanned a full millisecond, so a failed call that counted would show here.
    EXPECT_EQ(ws->GetTimerValue(), "0");
    ws->ExecRequest("millisecond");
    // With accumulation the time outlives the request and can be read afterwards. The value is in
    // whole microseconds and sleep_for waits at least the time asked, so one millisecond gives
    // 1000 or more.
    EXPECT_GE(std::stoi(ws->GetTimerValue()), 1000);
}

TEST(Workspace, TimerSettings) {
    auto ws = MakeWorkspace();
    // The return value is the previous setting: false on a new workspace, then the true set here.
    EXPECT_FALSE(ws->SetTimerAccumulate(true));
    EXPECT_TRUE(ws->SetTimerAccumulate(false));
    ws->ResetTimer();
    EXPECT_EQ(ws->GetTimerValue(), "0");
}

}  // namespace
