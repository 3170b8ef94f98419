// Statements only the client can carry out: image windows, refreshes, breakpoints and the
// expected-answer block; the local file statements have a file of their own.

#include <algorithm>
#include <climits>
#include <filesystem>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/script/script_executor.h"
#include "frontend/core/script/script_words.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

using script_words::Lower;
using script_words::WordReader;

// Uses the overload that reports through an error code, so a folder that cannot be read gives an
// empty string instead of an exception.
std::string CurrentFolder() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

}  // namespace

// True means the statement was carried out here; false hands the line back to the caller, with
// this function's own branches having moved nothing. An exception thrown by a branch before the
// final NextLine leaves the program counter on the failing statement.
bool ScriptExecutor::ExecClientStatement(const std::string& line, std::string& result) {
    std::string text = line;
    std::string keyword = Lower(RemoveFirstWord(text));
    // "$var = <keyword> ...": the assigning forms.
    std::string variable;
    // For "$dir = lpwd" the first word removed is "$dir", "=" is then the first word of the rest
    // and "lpwd" the second. An assignment of anything else, such as "$a = 5", is not a client
    // statement and returns false.
    if (keyword.starts_with('$') && GetFirstWord(text) == "=") {
        const std::string assigned = Lower(GetNthWord(2, text));
        if (assigned != "lpwd" && assigned != "lfilenamesindir" && assigned != "lvarfromfile" &&
            assigned != "isserverscript") {
            return false;
        }
        // Taken from the untouched line, because the copy in keyword has been lowercased.
        variable = GetFirstWord(line);
        RemoveNWords(text, 2);
        keyword = assigned;
    }
    if (IsLocalFileKeyword(keyword)) return ExecLocalFileStatement(keyword, variable, text, result);
    // Substitution waits until a branch asks for it, so a line that is handed back has not been
    // evaluated here. Each call substitutes afresh and starts at the first operand, which is why
    // branches with several operands hold on to one reader.
    const auto values = [&] { return WordReader(SubstituteVarValues(text)); };

    if (keyword == "display") {
        const std::string image = values().Next();
        // The server is asked first, so no window is opened for a name it does not know.
        if (GetFirstWord(server_.ExecCmd("isimage " + image, false)) != "ok") {
            throw EServerInterface("unknown image: " + image);
        }
        host_.Desktop().DisplayImage(image);
    } else if (keyword == "move") {
        WordReader words = values();
        const std::string image = words.Next();
        // The order of reading fixes the syntax: image, top, left. A coordinate that is no number
        // falls back to 100.
        const auto top = StrToIntDef(words.Next(), 100);
        const auto left = StrToIntDef(words.Next(), 100);
        if (!host_.Desktop().HasImageWindow(image)) Fail("unknown image: " + image + " used on line ");
        // Limits the value before narrowing it to int: 3000000000 becomes 2147483647 instead of
        // wrapping to a negative position.
        const auto clamp = [](std::int64_t v) {
            return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
        };
        host_.Desktop().MoveImageWindow(image, clamp(top), clamp(left));
    } else if (keyword == "setlut") {
        WordReader words = values();
        const std::string image = words.Next();
        result = server_.ExecCmd("setlut " + image + " " + words.Next(), true);
    } else if (keyword == "changeimagename") {
        WordReader words = values();
        const std::string oldName = words.Next();
        const std::string newName = words.Next();
        if (!host_.Desktop().HasImageWindow(oldName)) Fail("unknown image name at line ");
        // The window takes the new name only after the server call has returned, so an exception
        // from that call leaves the old name in place.
        result = server_.ExecCmd("changeimagename " + oldName + " " + newName, true);
        host_.Desktop().RenameImageWindow(oldName, newName);
    } else if (keyword == "closeimage") {
        const std::string image = values().Next();
        if (!host_.Desktop().HasImageWindow(image)) Fail("unknown image name at line ");
        host_.Desktop().CloseImageWindow(image);
    } else if (keyword == "lpwd") {
        // The quotes make the path a string literal in the assignment sent below.
        result = "\"" + CurrentFolder() + "\"";
        if (!variable.empty()) server_.ExecCmd(variable + " = " + result, true);
    } else if (keyword == "synchronise" || keyword == "syncimages" || keyword == "syncvars") {
        // Each test excludes the other's keyword, so "synchronise" passes both and brings images
        // and variables up to date.
        if (keyword != "syncvars") host_.Desktop().SynchroniseImages();
        if (keyword != "syncimages") host_.Desktop().SynchroniseVars();
    } else if (keyword == "testlastanswer") {
        // Only the keyword alone opens a block; a line that carries its expected answer goes
        // to the server as it stands, as the server's own script engine takes it.
        if (!Trim(text).empty()) return false;
        // Joins the trimmed lines up to "endanswer", each with a space in front: lines "a" and "b"
        // become " a b". The counter then rests on "endanswer", and the NextLine at the end of the
        // function steps over it.
        std::string expected;
        NextLine();
        while (programCounter_ < static_cast<int>(lines_.size()) && lines_[programCounter_] != "endanswer") {
            expected += " " + Trim(lines_[programCounter_]);
            NextLine();
        }
        result = server_.ExecCmd("testlastanswer " + expected, true);
        // The block ran to the end of the script without "endanswer", so there is no closing line
        // to step over.
        if (programCounter_ >= static_cast<int>(lines_.size())) return true;
    } else if (keyword == "disablebreak") {
        ++state_.breakDisableCount;
    } else if (keyword == "enablebreak") {
        // Stops at zero, so a surplus "enablebreak" does not cancel a later "disablebreak". Nested
        // disables need as many enables.
        if (state_.breakDisableCount > 0) --state_.breakDisableCount;
    } else if (keyword == "isserverscript") {
        result = "false";
        if (!variable.empty()) server_.ExecCmd(variable + " = false", true);
    } else {
        return false;
    }
    NextLine();
    return true;
}

}  // namespace Korvane
