/*
 * Checks how the interpreter stores commands and finds them by name, and what its built-in help
 * answers. Commands are inserted as objects that the table clones, then run through one-line texts
 * whose replies are compared. A shared count of living command objects shows whether the table
 * frees what it replaces and what it still holds when it is destroyed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "interpreter/cmd_interpreter.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using korv_test::ErrorOf;

// Writes its text; counts the objects alive, so clones and deletions can be checked.
class CountingCommand : public CmdInterpreter::Command {
public:
    // Shared by all tests in the program, so a test that checks it sets it to 0 first.
    static inline int alive = 0;
    explicit CountingCommand(std::string text) : text(std::move(text)) { ++alive; }
    // Written out because an implicit copy would not raise the count while its destructor would
    // still lower it; Clone comes through here.
    CountingCommand(const CountingCommand& other) : CmdInterpreter::Command(), text(other.text) { ++alive; }
    ~CountingCommand() override { --alive; }
    void Run(std::istream&, std::ostream& reply) override { reply << text; }
    std::unique_ptr<Command> Clone() const override { return std::make_unique<CountingCommand>(*this); }

private:
    std::string text;
};

std::string RunLine(CmdInterpreter& interpreter, const std::string& line) {
    std::istringstream args(line);
    std::ostringstream reply;
    interpreter.Execute(args, reply);
    return reply.str();
}

TEST(CommandTable, NamesAreCaseInsensitiveAndDuplicatesRefused) {
    CmdInterpreter interpreter;
    interpreter.Insert("Zoom", CountingCommand("zoomed"), "<src> <dest>", false);
    EXPECT_TRUE(interpreter.IsCmd("zoom"));
    EXPECT_TRUE(interpreter.IsCmd("ZOOM"));
    EXPECT_EQ(RunLine(interpreter, "zoom"), "zoomed");
    EXPECT_EQ(RunLine(interpreter, "zOoM a b"), "zoomed");
    EXPECT_EQ(ErrorOf<std::exception>([&] { interpreter.Insert("zoom", CountingCommand("other"), "", false); }),
              "[CmdInterpreter::Insert] can not insert cmd zoom, cmd with same name already exits");
    EXPECT_EQ(RunLine(interpreter, "zoom"), "zoomed");  // the earlier command stays in force
}

TEST(CommandTable, ReplaceDeletesTheOldCommandOnceAndKeepsOnlyClones) {
    CountingCommand::alive = 0;
    {
        CmdInterpreter interpreter;
        {
            CountingCommand offered("old");
            interpreter.Insert("cmd", offered, "old usage", false);
        }
        EXPECT_EQ(CountingCommand::alive, 1);  // the table's clone outlives the offered object
        EXPECT_EQ(RunLine(interpreter, "cmd"), "old");

        // The temporary is gone at the end of this statement, so a count of 1 means the old clone
        // was deleted and only the new one is left. The different case of the name still hits the
        // same entry.
        interpreter.Insert("CMD", CountingCommand("new"), "new usage", true);
        EXPECT_EQ(CountingCommand::alive, 1);
        EXPECT_EQ(RunLine(interpreter, "cmd"), "new");
        EXPECT_EQ(RunLine(interpreter, "help cmd"), "cmd new usage\n");

        interpreter.Insert("fresh", CountingCommand("f"), "", true);  // replace also adds
        EXPECT_EQ(CountingCommand::alive, 2);
    }
    // Destroying the interpreter must free both remaining clones, cmd and fresh.
    EXPECT_EQ(CountingCommand::alive, 0);
}

TEST(CommandTable, Help) {
    CmdInterpreter interpreter;
    // On a fresh interpreter help is the one command listed. Unknown names come back in lower
    // case.
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"help *", "help \n"},
        {"help HELP", "help * | <cmdname>\n"},
        {"help Nothing", "no help found for nothing\n"},
        {"help", "no help found for \n"},
        {"help \"help\"", "no help found for \"help\"\n"},  // quotes mean nothing here
    };
    for (const auto& c : cases) EXPECT_EQ(RunLine(interpreter, c.line), c.answer) << c.line;

    // Inserted out of order and in mixed case to show that the list is sorted and in lower case.
    interpreter.Insert("b", CountingCommand(""), "", false);
    interpreter.Insert("A", CountingCommand(""), "", false);
    EXPECT_EQ(RunLine(interpreter, "help *"), "a b help \n");
}

}  // namespace
