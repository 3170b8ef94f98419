/*
 * Binds script-related request words to handlers that store, fetch, list, remove and decrypt
 * scripts, and compares the last answer with an expected one. A handler gets the rest of the
 * request as a stream, a stream for its reply and the workspace, which holds the scripts; nothing
 * is kept here between calls. Handlers with arguments read and test them first and report bad
 * input by throwing Error, so a request refused at that point has not touched the workspace. The
 * two row functions at the end hand the tables to the registration code.
 */
#include "commands/general/general_rows.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "base/word_reader.h"
#include "base/word_text.h"
#include "interpreter/script_crypt.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/script_requests.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::operator>>;
using QZ_Util::operator<<;

namespace {

void GetScriptCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string name;
    if (!(args >> name)) throw Error("[GetScript] input error");
    reply << ws->GetScript(name);
}

void RemoveScriptCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string name;
    if (!(args >> name)) throw Error("[RemoveScript] input error");
    ws->RemoveScript(name);
}

void ListAllScriptsCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) { reply << ws->ListScripts(); }

// Both words are read before the one test, because a failed stream stays failed and a missing name
// is still caught. The file is read completely before the workspace is called, so a file that
// cannot be opened leaves the stored scripts as they were.
void AddScriptCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string name, fileName;
    args >> name;
    QZ_Util::ReadWord(args, fileName);
    if (!args || fileName.empty()) throw Error("[AddScript] input error");
    std::vector<std::string> lines;
    if (!ReadScriptFile(fileName, lines)) throw Error("[AddScript] unable to open file " + fileName);
    ws->AddScript(name, lines);
}

void AddScriptXCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string name, fileName, password;
    args >> name;
    QZ_Util::ReadWord(args, fileName);
    args >> password;
    if (!args || fileName.empty()) throw Error("[AddScriptX] input error");
    std::vector<std::string> lines;
    if (!ReadScriptFile(fileName, lines)) throw Error("[AddScriptX] unable to open file " + fileName);
    // The workspace receives the result of the decryption, not the lines as they stand in the
    // file.
    ws->AddScript(name, DecryptScriptLines(lines, password));
}

void GetNewLocalVarNrCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) { reply << ws->GetNewLocalVarNr(); }

void DecryptScriptCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string password;
    if (!(args >> password)) throw Error("[DecryptScript] input error");
    std::vector<std::string> lines;
    // The standard library has no stream operators for a vector, so this read and the write below
    // depend on the QZ_Util operators named in the using-declarations at the top.
    args >> lines;
    reply << DecryptScriptLines(lines, password);
}

void IsServerScriptCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << "true"; }

std::string Excerpt(const std::string& text, std::size_t start) { return text.substr(start, 16); }

void TestLastAnswerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "TestLastAnswer";
    std::string rest;
    // Emptiness is tested before the quotes are removed, so a quoted empty text counts as an
    // expected answer while a bare command is an input error.
    if (!std::getline(args, rest) || QZ_Util::Trim(rest).empty()) throw Error(kOperation, "input error");
    const std::string expected = QZ_Util::Unquote(QZ_Util::Trim(rest));
    const std::string last = QZ_Util::Unquote(ws->GetLastAnswer());
    if (last == expected) {
        reply << "answer ok";
        return;
    }
    // Short answers are shown whole; from 25 characters on, the message also gives the offset of
    // the first difference and an excerpt around it.
    if (last.size() < 25) {
        throw Error(kOperation, "wrong answer last=<" + last + "> expected=<" + expected + ">");
    }
    // If one text is the beginning of the other, the loop stops at the shorter length, and that
    // length is the reported offset.
    std::size_t offset = 0;
    while (offset < last.size() && offset < expected.size() && last[offset] == expected[offset]) ++offset;
    // Backs up ten characters for context: offset 30 gives start 20 and an excerpt of characters
    // 20 to 35, while offset 4 gives start 0. As start never exceeds offset, it lies within both
    // texts and substr cannot throw.
    const std::size_t start = offset >= 10 ? offset - 10 : 0;
    throw Error(kOperation, "wrong answer at offset " + std::to_string(offset) + " last=<" +
                Excerpt(last, start) + "> expected=<" + Excerpt(expected, start) + ">\nlast    =<" + last +
                ">\nexpected=<" + expected + ">");
}

// Does nothing: names the request handler or the line reader deal with before the table.
void NoOpCmd(std::istream&, std::ostream&, KorvsysCmdInt*) {}

}  // namespace

// In the general set's registration order.
CmdIntRows ScriptCmdRows() {
    // Static storage keeps the rows valid after the return, even for a result that merely refers
    // to them. The words with a leading "l" share the handler of the plain word, so their error
    // texts carry the plain name as well.
    static constexpr CmdIntRow kRows[] = {
        {"testlastanswer", TestLastAnswerCmd, "<expected answer>"},
        {"getscript", GetScriptCmd, "<scriptName>"},
        {"removescript", RemoveScriptCmd, "<scriptName>"},
        {"listallscripts", ListAllScriptsCmd, ""},
        {"addscript", AddScriptCmd, "<scriptName> <fileName>"},
        {"addscriptx", AddScriptXCmd, "<scriptName> <fileName> <password>"},
        {"laddscript", AddScriptCmd, "<scriptName> <fileName>"},
        {"laddscriptx", AddScriptXCmd, "<scriptName> <fileName> <password>"},
        {"getnewlocalvarnr", GetNewLocalVarNrCmd, ""},
        {"decryptscript", DecryptScriptCmd, "<pasword> <script>"},
        {"isserverscript", IsServerScriptCmd, ""},
    };
    return kRows;
}

// Empty lines, comments, `break`, and the requests the request handler serves itself before the
// table: registered for `help` only.
CmdIntRows RequestCmdRows() {
    // A word that does reach its handler from this table succeeds silently with an empty reply.
    static constexpr CmdIntRow kRows[] = {
        {"", NoOpCmd, ""},
        {"//", NoOpCmd, ""},
        {"break", NoOpCmd, ""},
        {"nop", NoOpCmd, ""},
        {"setscript", NoOpCmd, "<scriptName> <script>"},
        {"setscriptx", NoOpCmd, "<scriptName> <password> <script>"},
        {"icall", NoOpCmd, "<scriptName> <%p1> .. <%pn>"},
        {"call", NoOpCmd, "<fileName> <%p1> .. <%pn>"},
        {"callx", NoOpCmd, "<fileName> <password> <%p1> .. <%pn>"},
        {"lcall", NoOpCmd, "<fileName> <%p1> .. <%pn>"},
        {"lcallx", NoOpCmd, "<fileName> <password> <%p1> .. <%pn>"},
        {"encryptscript", NoOpCmd, "<pasword> <script>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
