/*
 * Runs request lines through a workspace and checks the answer, the remembered last answer, the
 * console output and the effect of log mode, debug mode and callback. Small commands that write a
 * fixed text, write nothing or throw take the place of real ones. Answers are compared with their
 * closing time entry, so the tests depend on the reported time being 0.
 */
#include <gtest/gtest.h>

#include "tests/interpreter/interpreter_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::AddCommand;
using korv_test::ConsoleCapture;
using korv_test::ErrorOf;
using korv_test::MakeWorkspace;

// Brackets, a comma, blanks and a line break in one text show each conversion, and the missing
// final line end shows that none is added before the time.
void WriteCoordinate(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << "(1,2) 3\nnext line"; }
void WriteNothing(std::istream&, std::ostream&, KorvsysCmdInt*) {}
void Fail(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    // Output written before a failure must not end up as the last answer.
    reply << "partial";
    throw QZ_Korvcore_V3::Error("[Fail] broken");
}
// An int is no standard exception, so it reaches the handling for unknown ones.
void FailOddly(std::istream&, std::ostream&, KorvsysCmdInt*) { throw 7; }

TEST(Request, ModeWords) {
    EXPECT_EQ(QZ_Util::StrToEnum<EchoMode>("EchoOff"), static_cast<int>(EchoMode::EchoOff));
    EXPECT_EQ(QZ_Util::EnumToStr(EchoMode::EchoOn), "EchoOn");
    EXPECT_EQ(QZ_Util::StrToEnum<LogMode>("LogCSV"), static_cast<int>(LogMode::LogCSV));
    EXPECT_EQ(QZ_Util::EnumToStr(LogMode::LogNormal), "LogNormal");
    // The words are case sensitive.
    EXPECT_EQ(ErrorOf<std::exception>([] { QZ_Util::StrToEnum<EchoMode>("echooff"); }),
              "[StrToEnum] illegal value for parameter, value = echooff");
    EXPECT_EQ(ErrorOf<std::exception>([] { QZ_Util::EnumToStr<LogMode>(2); }),
              "[EnumToStr] illegal value for enum QZ_Korvcore_V3::LogMode 2");
    EXPECT_EQ(QZ_Util::GetEnumRegistry().Find("enum QZ_Korvcore_V3::EchoMode")->size(), 2u);
}

TEST(Request, CommaSeparatedLogging) {
    auto ws = MakeWorkspace();
    AddCommand(*ws, "coord", WriteCoordinate);
    AddCommand(*ws, "gethistory", WriteCoordinate);
    ws->logMode = LogMode::LogCSV;
    // Brackets become blanks and blanks become commas, while line breaks stay. The time is added
    // afterwards, so its own blank survives.
    EXPECT_EQ(ws->ExecRequest("coord"), " 1,2 ,3\nnext,line{0 us}\n");
    // The same function under this name is left unconverted, so the exemption goes by command
    // name.
    EXPECT_EQ(ws->ExecRequest("gethistory img"), "(1,2) 3\nnext line{0 us}\n");
    ws->logMode = LogMode::LogNormal;
    EXPECT_EQ(ws->ExecRequest("coord"), "(1,2) 3\nnext line{0 us}\n");
}

TEST(Request, LastAnswer) {
    auto ws = MakeWorkspace();
    AddCommand(*ws, "coord", WriteCoordinate);
    AddCommand(*ws, "nothing", WriteNothing);
    AddCommand(*ws, "listallvars", WriteCoordinate);
    AddCommand(*ws, "fail", Fail);
    ws->ExecRequest("coord");
    // The last answer is kept on one line, with the line break turned into a blank and without the
    // time.
    EXPECT_EQ(ws->GetLastAnswer(), "(1,2) 3 next line");
    ws->ExecRequest("nothing");   // an empty output leaves it
    ws->ExecRequest("listallvars");
    ws->ExecRequest("// comment");
    {
        ConsoleCapture quiet;
        EXPECT_THROW(ws->ExecRequest("fail"), QZ_Korvcore_V3::Error);
    }
    EXPECT_EQ(ws->GetLastAnswer(), "(1,2) 3 next line");
    ws->ExecRequest("  help   help  ");
    EXPECT_EQ(ws->GetLastAnswer(), "help * | <cmdname>");
}

TEST(Request, FailuresAreReportedOnTheConsoleWhateverTheEchoMode) {
    auto ws = MakeWorkspace();
    AddCommand(*ws, "fail", Fail);
    AddCommand(*ws, "oddly", FailOddly);
    ConsoleCapture console;
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws->ExecRequest("fail"); }), "[Fail] broken");
    EXPECT_THROW(ws->ExecRequest("oddly"), int);
    // An int carries no text, so a fixed message is printed; the caller still receives the
    // original exception.
    EXPECT_EQ(console.Text(), "<< [Fail] broken\n<< [KorvsysCmdInt::ExecRequest] Unknown exception\n");
}

TEST(Request, DebugAndEcho) {
    auto ws = MakeWorkspace(0, EchoMode::EchoOn, true);
    ConsoleCapture console;
    // Debug mode adds the heap line after the time, even for a request that is just a comment.
    EXPECT_EQ(ws->ExecRequest("// note"), "{0 us}\nno heap info available\n");
    EXPECT_EQ(console.Text(), ">> // note\n<< {0 us}\nno heap info available\n");
}

// The callback decides per request; this one allows a given number of requests.
int allowedRequests = 0;
// The counter also drops on a refusal, going below 0, so each step sets it afresh.
bool AllowCounted() { return allowedRequests-- > 0; }

// The inner line is a full request: it asks the callback again and brings its own time into the
// outer answer.
void RunNestedLine(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) { reply << ws->ExecRequest("help help"); }

TEST(Request, CallbackRefusesRequestsAndNestedLines) {
    const DefaultCallBackCmd counted(AllowCounted);
    const auto clone = counted.Clone();
    allowedRequests = 1;
    EXPECT_TRUE(clone->Run());  // the clone asks the same function
    EXPECT_FALSE(clone->Run());

    ConsoleCapture console;
    KorvsysCmdInt ws(counted, 0, EchoMode::EchoOn, false, {}, InstallFonts);
    AddCommand(ws, "nested", RunNestedLine);
    // Set aside so that the comparisons below see just what the requests add.
    const std::string before = console.Text();

    allowedRequests = 0;
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws.ExecRequest("help help"); }),
              "[KorvsysCmdInt::ExecRequest] terminated by script callback procedure");
    EXPECT_EQ(console.Text(), before);  // refused before anything happened: no echo, no report
    EXPECT_EQ(ws.GetLastAnswer(), "");

    allowedRequests = 1;  // the outer request runs, its nested line is refused
    EXPECT_EQ(ErrorOf<std::exception>([&] { ws.ExecRequest("nested"); }),
              "[KorvsysCmdInt::ExecRequest] terminated by script callback procedure");
    // The refused inner line is not echoed, and the refusal is reported once, by the outer request
    // it passes through.
    EXPECT_EQ(console.Text().substr(before.size()),
              ">> nested\n<< [KorvsysCmdInt::ExecRequest] terminated by script callback procedure\n");

    allowedRequests = 2;
    // Two permissions for two requests; the first time belongs to the inner line, the second to
    // the outer.
    EXPECT_EQ(ws.ExecRequest("nested"), "help * | <cmdname>\n{0 us}\n{0 us}\n");
}

TEST(Request, StripElapsedTime) {
    EXPECT_EQ(StripElapsedTime("7\n{12 us}\n"), "7\n");
    EXPECT_EQ(StripElapsedTime("abc"), "abc");
    // The cut is made at the first opening brace, so braces within the answer go too. Text without
    // a brace comes back unchanged.
    EXPECT_EQ(StripElapsedTime("a{b}{1 us}\n"), "a");
}

}  // namespace
