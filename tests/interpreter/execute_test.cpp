/*
 * Checks how the interpreter runs a line: nested execution and its depth limit, assignment of a
 * reply to a variable, and recovery from errors. Test commands are lambdas that get their
 * interpreter back as an argument, so a command can execute further lines on it while it is itself
 * running. Depth() is -1 while nothing runs, and the tests check that it returns there after
 * failures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "interpreter/cmd_interpreter.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using korv_test::ConsoleCapture;
using korv_test::ErrorOf;

// A command whose behaviour the test gives as a function of the interpreter and the streams.
class LambdaCommand : public CmdInterpreter::Command {
public:
    using Body = std::function<void(CmdInterpreter&, std::istream&, std::ostream&)>;
    LambdaCommand(CmdInterpreter& owner, Body body) : owner(owner), body(std::move(body)) {}
    void Run(std::istream& args, std::ostream& reply) override { body(owner, args, reply); }
    std::unique_ptr<Command> Clone() const override { return std::make_unique<LambdaCommand>(owner, body); }

private:
    // A reference that clones share, so the interpreter must outlive the command. The tests keep
    // to this by inserting each command into the interpreter it refers to.
    CmdInterpreter& owner;
    Body body;
};

// Takes the caller's stream so that a nested line can write into the reply of the command that
// runs it, and so that a test can still look at the reply after an exception.
void ExecuteLine(CmdInterpreter& interpreter, const std::string& line, std::ostream& reply) {
    std::istringstream args(line);
    interpreter.Execute(args, reply);
}

std::string ExecuteToText(CmdInterpreter& interpreter, const std::string& line) {
    std::ostringstream reply;
    ExecuteLine(interpreter, line, reply);
    return reply.str();
}

// "nest <n>" runs "nest <n-1>" until n is 0, which answers with the depth it runs at.
class NestingTest : public ::testing::Test {
protected:
    NestingTest() {
        interpreter.Insert("nest", LambdaCommand(interpreter, [](CmdInterpreter& self, std::istream& args, std::ostream& reply) {
            int n = 0;
            args >> n;
            if (n == 0) {
                reply << "leaf at depth " << self.Depth();
                return;
            }
            ExecuteLine(self, "nest " + std::to_string(n - 1), reply);
        }), "", false);
    }
    CmdInterpreter interpreter;
};

// Depth counts from 0, so "nest 99" fills depths 0 to 99, which is a hundred lines. "nest 100"
// would need depth 100 and throws there; the exception passes through all the outer levels, and
// each must give its depth back for the last line to run at 0 again.
TEST_F(NestingTest, HundredLinesRunAndTheHundredAndFirstIsRefused) {
    EXPECT_EQ(ExecuteToText(interpreter, "nest 99"), "leaf at depth 99");
    EXPECT_EQ(interpreter.Depth(), -1);
    EXPECT_EQ(ErrorOf<std::exception>([&] { ExecuteToText(interpreter, "nest 100"); }), "[CmdInterpreter::Execute] nesting depth too large");
    EXPECT_EQ(interpreter.Depth(), -1);
    EXPECT_EQ(ExecuteToText(interpreter, "nest 0"), "leaf at depth 0");
}

// The inner line stores its own reply in w and also passes it on to the reply of outer, so v
// receives that text followed by "done". With one target for all depths the inner assignment would
// disturb the outer one.
TEST_F(NestingTest, EveryDepthHasItsOwnAssignmentTarget) {
    interpreter.Insert("outer", LambdaCommand(interpreter, [](CmdInterpreter& self, std::istream&, std::ostream& reply) {
        ExecuteLine(self, "$w = help help", reply);
        reply << "done";
    }), "", false);
    EXPECT_EQ(ExecuteToText(interpreter, "$v = outer"), "help * | <cmdname>\ndone");
    EXPECT_EQ(interpreter.GetVar("w"), "help * | <cmdname>\n");
    EXPECT_EQ(interpreter.GetVar("v"), "help * | <cmdname>\ndone");
}

TEST(Execute, FailingCommandUnderAssignmentStoresAndWritesNothing) {
    CmdInterpreter interpreter;
    interpreter.Insert("fail", LambdaCommand(interpreter, [](CmdInterpreter&, std::istream&, std::ostream& reply) {
        // Written before the throw to show that output already captured is dropped and does not
        // reach the caller's reply.
        reply << "partial";
        throw std::runtime_error("[Fail] broken");
    }), "", false);
    std::ostringstream reply;
    EXPECT_EQ(ErrorOf<std::exception>([&] { ExecuteLine(interpreter, "$v = fail", reply); }), "[Fail] broken");
    EXPECT_EQ(reply.str(), "");
    EXPECT_FALSE(interpreter.IsVar("v"));
    EXPECT_EQ(interpreter.Depth(), -1);
}

TEST(Execute, CaptureTakesTheReplyPrecision) {
    CmdInterpreter interpreter;
    interpreter.Insert("pi", LambdaCommand(interpreter, [](CmdInterpreter&, std::istream&, std::ostream& reply) {
        reply << 3.14159265;
    }), "", false);
    std::ostringstream reply;
    // With the default precision of 6 the capture would hold 3.14159, so 3.14 shows that the
    // setting was carried over.
    reply.precision(3);
    ExecuteLine(interpreter, "$p = pi", reply);
    EXPECT_EQ(interpreter.GetVar("p"), "3.14");
    EXPECT_EQ(reply.str(), "3.14");
}

TEST(Execute, OnlyTheFirstLineRunsAndTargetsKeepTheirText) {
    CmdInterpreter interpreter;
    EXPECT_EQ(ExecuteToText(interpreter, "help help\nhelp *"), "help * | <cmdname>\n");
    // No blank after the name: the target runs to the end of the line, line end included.
    EXPECT_EQ(ExecuteToText(interpreter, "$x=5"), "5");
    // The text passed in has no line end, yet the name is found with one.
    EXPECT_TRUE(interpreter.IsVar("x=5\n"));
    EXPECT_FALSE(interpreter.IsVar("x"));
}

TEST(Execute, DamagedStreamIsResetWithAWarning) {
    CmdInterpreter interpreter;
    std::istringstream args("");
    args.get();  // end of file and failure set
    std::ostringstream reply;
    // Must exist before Execute runs, since the warning goes to the console and the reply stays
    // empty.
    ConsoleCapture console;
    interpreter.Execute(args, reply);
    EXPECT_EQ(console.Text(), "\n[CmdInterpreter::Execute] Warning: Error in input stream, stream is reset\n");
    EXPECT_EQ(reply.str(), "");
    EXPECT_EQ(interpreter.Depth(), -1);
}

}  // namespace
