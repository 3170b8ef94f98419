// The substitutions of an executed line: "%" words, "$$" local variables and, where a client
// statement needs them, "$" values.

#include <cstdint>

#include "frontend/core/script/script_executor.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

// A local name that keeps being taken on the server ends the search instead of looping.
constexpr int kMaxLocalNameTries = 1000;

// Accepts one optional sign followed by digits alone: "+12" passes, while "" and "-" do not. The
// length is not limited, so a true result does not mean that the number fits an integer type.
bool IsInteger(const std::string& text) {
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Only a blank or a newline ends a word here; commas and brackets stay inside it, and callers that
// need a shorter name cut it themselves.
std::size_t WordEnd(const std::string& text, std::size_t from) {
    const std::size_t end = text.find_first_of(" \n", from);
    return end == std::string::npos ? text.size() : end;
}

}  // namespace

// Moves the line piece by piece from `rest` to `out`, so an inserted value is never searched for
// "%" again. With "a" as first parameter, "show %p1 x" gives `out` "show a " and `rest` "x", hence
// "show a x". Blanks after a handled word shrink to one.
std::string ScriptExecutor::SubstituteParams(const std::string& line) {
    if (line.find('%') == std::string::npos) return line;
    std::string out;
    std::string rest = line;
    for (std::size_t p; (p = rest.find('%')) != std::string::npos;) {
        const std::size_t end = WordEnd(rest, p);
        // A "$" before the "%" still allows substitution, so a parameter can supply a variable's
        // name: with "abc" as first parameter, "$%p1" becomes "$abc".
        if (p > 0 && rest[p - 1] != ' ' && rest[p - 1] != '$') {
            // Inside a word: the server's business.
            out += rest.substr(0, end) + " ";
            rest = TrimLeft(rest.substr(end));
            continue;
        }
        const std::string word = rest.substr(p, end - p);
        out += rest.substr(0, p);
        rest = TrimLeft(rest.substr(end));
        std::string value;
        if (word == "%currentimage") {
            // A name set in the executor takes precedence; the desktop is asked only when there is
            // none.
            value = currentImageName_.empty() ? host_.Desktop().ScriptImageName() : currentImageName_;
            if (value.empty()) Fail("no current image selected, on line ");
        } else if (word == "%secondimage") {
            value = host_.Desktop().SecondImageName();
            if (value.empty()) Fail("no 2nd image selected, on line ");
        } else if (word == "%thirdimage") {
            value = host_.Desktop().ThirdImageName();
            if (value.empty()) Fail("no 3rd image selected, on line ");
        } else if (word == "%startupdir") {
            value = host_.Desktop().StartupFolder();
        } else if (word.size() >= 2 && word[1] == 'p') {
            // Every other word starting with "%p" ends up here, so "%path" is reported as an
            // invalid parameter number: "ath" converts to 0.
            const std::string number = word.substr(2);
            const std::int64_t n = StrToIntDef(number, 0);
            if (n < 1 || n > kMaxParams) throw EScript("invalid parameter nr: " + number + " used on line " + LineNr());
            // Parameters count from 1, so "%p1" reads element 0; the range check before this keeps
            // the index from going below 0 or past kMaxParams - 1.
            value = params_[static_cast<std::size_t>(n - 1)];
        } else if (IsInteger(word.substr(1))) {
            // A number after the "%" is no substitution: "%5" stays in the line with its "%".
            value = word;
        } else {
            throw EScript("invalid preprocessor cmd: " + word + " used on line " + LineNr());
        }
        out += value + " ";
    }
    return TrimRight(out + rest);
}

// Replaces just the "$$" and the bare name, leaving any index in place: with `a` mapped to "a_7",
// "$$a[1]" becomes "$a_7[1]". An index that is itself a local variable is found by a later pass of
// the loop.
std::string ScriptExecutor::SubstituteLocalVars(const std::string& line) {
    std::string text = line;
    // Each replacement removes one "$" from the text, so the loop ends.
    for (std::size_t pos; (pos = text.find("$$")) != std::string::npos;) {
        const std::size_t from = pos + 2;
        if (from >= text.size() || text[from] == ' ') Fail("local var $$ with no name , on line ");
        std::string name = text.substr(from, WordEnd(text, from) - from);
        // The word may run on through an argument list, so the name is cut at the first comma or
        // closing parenthesis; without one, the npos length keeps it whole.
        name = name.substr(0, name.find(','));
        name = name.substr(0, name.find(')'));
        const std::size_t bracket = name.find('[');
        // With no "[" of its own, a closing bracket at the end belongs to an array around the
        // variable: in "$b[$$i]" the name read is "i]" and must become "i".
        if (bracket == std::string::npos) {
            while (name.size() > 1 && name.back() == ']') name.pop_back();
        } else {
            if (name.find(']', bracket) == std::string::npos) Fail("no matching ] in array name on line ");
            name = name.substr(0, bracket);
        }
        if (name.empty()) Fail("local var $$ with no name , on line ");
        text.replace(pos, 2 + name.size(), "$" + MapLocalVar(name));
    }
    return text;
}

// The first use of a local name picks a server name and records it; later uses get the same one
// until RemoveLocalVars empties the map.
std::string ScriptExecutor::MapLocalVar(const std::string& name) {
    for (const auto& [local, server] : localVarMap_) {
        if (local == name) return server;
    }
    // Each call asks the server for another number, so a retry gets a new candidate: `a` with
    // answer "12" gives "a_12". An answer that is not a number counts as 0.
    const auto candidate = [&] {
        return name + "_" + std::to_string(StrToIntDef(server_.ExecCmd("getnewlocalvarnr", false), 0));
    };
    std::string serverName = candidate();
    for (int tries = 1; server_.ExecCmd("IsVar " + serverName, false) == "true"; ++tries) {
        if (tries >= kMaxLocalNameTries) Fail("no free server variable for local var " + name + ", on line ");
        serverName = candidate();
    }
    // Recorded only once a free name is found, so a failed search leaves no entry for
    // RemoveLocalVars to remove.
    localVarMap_.emplace_back(name, serverName);
    return serverName;
}

void ScriptExecutor::RemoveLocalVars() {
    // Must be read before the loop empties the map; the desktop is synchronised only if there was
    // something to remove.
    const bool any = !localVarMap_.empty();
    while (!localVarMap_.empty()) {
        // The name is copied because pop_back destroys the entry. Popping before the request means
        // that a raised error does not leave this entry to be tried again, while the older ones
        // stay in the map.
        const std::string serverName = localVarMap_.back().second;
        localVarMap_.pop_back();
        server_.ExecCmd("removevar &$" + serverName, false);
    }
    if (any && host_.Desktop().SynchroniseScripts()) host_.Desktop().SynchroniseVars();
}

// Returns the text with one flag per character, true where the character came from a value. "a $x
// b" with value 42 becomes "a 42  b", where the three characters "42 " are flagged and the search
// resumes at index 5.
ScriptExecutor::Substituted ScriptExecutor::SubstituteVarValues(const std::string& text) {
    Substituted result{text, std::vector<bool>(text.size(), false)};
    // Left to right past each inserted value: a value holding "$" is not looked up again.
    for (std::size_t pos = 0; (pos = result.text.find('$', pos)) != std::string::npos;) {
        if (pos + 1 >= result.text.size() || result.text[pos + 1] == ' ') Fail("var $ with no name , on line ");
        const std::size_t end = WordEnd(result.text, pos);
        const std::string value = Evaluate(result.text.substr(pos, end - pos)) + " ";
        result.text.replace(pos, end - pos, value);
        // The flags must lose and gain exactly the same range as the text, or all later flags
        // would describe the wrong characters.
        result.fromServer.erase(result.fromServer.begin() + static_cast<std::ptrdiff_t>(pos),
                                result.fromServer.begin() + static_cast<std::ptrdiff_t>(end));
        result.fromServer.insert(result.fromServer.begin() + static_cast<std::ptrdiff_t>(pos), value.size(), true);
        pos += value.size();
    }
    return result;
}

}  // namespace Korvane
