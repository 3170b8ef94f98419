// Word and string commands: searching, cutting and rebuilding texts held in variables or
// written on the command line.

#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "base/error.h"
#include "base/string_utils.h"
#include "commands/general/general_rows.h"
#include "commands/general/word_args.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {

using QZ_Util::PopFirstWord;
using QZ_Util::PopFirstWords;

// The search commands, Length and SubStr report a bad reference under this name, while a failed
// read of their arguments is reported under the command's own name.
constexpr const char* kGetVarOp = "GetVar";

// Each missing word still adds a blank, so a word count builds a text of about that length: a
// count beyond the longest text a request or an answer can carry is refused before it is built.
constexpr int kMaxWordCount = 30'000'000;

// Guards the upper side alone: 30000000 passes and 30000001 throws, while zero and negative counts
// go on to the word functions. It has to run before the text is built.
void CheckWordCount(int n, const char* operation) {
    if (n > kMaxWordCount) throw Error(operation, "n too large: " + std::to_string(n));
}

// Positions are written as signed numbers; "not found" is -1.
void WritePosition(std::ostream& reply, std::string::size_type pos) {
    if (pos == std::string::npos) reply << -1;
    else reply << static_cast<long long>(pos);
}

// A negative position converts to a huge one: beyond every end.
std::string::size_type AsPosition(int pos) { return static_cast<std::string::size_type>(pos); }

// Reference word, word, integer: the argument shape of the three search commands.
struct SearchArgs {
    std::string value;
    // Find looks for this as a whole text; FindFirstOf and FindLastOf take it as a set of single
    // characters.
    std::string key;
    std::string::size_type pos;
};

// The stream is tested before the reference, so a missing or unreadable integer is an input error
// whatever the first word is. The key comes from >> and so has at least one character and no white
// space.
SearchArgs ReadSearchArgs(std::istream& args, KorvsysCmdInt* ws, const char* inputOp) {
    std::string ref;
    std::string key;
    int pos = 0;
    args >> ref >> key >> pos;
    CheckInput(args, inputOp);
    const std::string name = ReferenceName(ref, kGetVarOp);
    return {ws->GetVar(name), key, AsPosition(pos)};
}

// With "one two one", key "one" and pos 1 the answer is 8. A negative pos lies beyond the end and
// answers -1.
void Find(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const SearchArgs a = ReadSearchArgs(args, ws, "Find");
    WritePosition(reply, a.value.find(a.key, a.pos));
}

void FindFirstOf(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const SearchArgs a = ReadSearchArgs(args, ws, "FindFirstOf");
    WritePosition(reply, a.value.find_first_of(a.key, a.pos));
}

// Searches backwards from pos, so a negative pos takes in the whole value: in "a/b/c" with key
// "/", pos -1 answers 3 and pos 2 answers 1.
void FindLastOf(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const SearchArgs a = ReadSearchArgs(args, ws, "FindLastOf");
    WritePosition(reply, a.value.find_last_of(a.key, a.pos));
}

void Length(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string ref;
    args >> ref;
    CheckInput(args, "Length");
    reply << static_cast<long long>(ws->GetVar(ReferenceName(ref, kGetVarOp)).size());
}

void SubStr(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string ref;
    int offset = 0;
    int count = 0;
    args >> ref >> offset >> count;
    CheckInput(args, "SubStr");
    const std::string value = ws->GetVar(ReferenceName(ref, kGetVarOp));
    const auto start = AsPosition(offset);
    // An offset equal to the size is allowed and answers an empty text; a negative one is huge
    // after the conversion and throws here.
    if (start > value.size()) throw std::out_of_range("invalid string position");
    // A negative count becomes huge too, and substr cuts it at the end: "abcdef" with offset 2 and
    // count -1 answers "cdef".
    reply << value.substr(start, AsPosition(count));
}

// Answers the changed text and leaves the variable as it was. All three arguments are words, so
// neither from nor to can be empty or hold a blank.
void ReplaceStr(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "Replace";
    std::string ref;
    std::string from;
    std::string to;
    args >> ref >> from >> to;
    CheckInput(args, kOperation);
    reply << QZ_Util::ReplaceAll(ws->GetVar(ReferenceName(ref, kOperation)), from, to);
}

void Concat(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string rest = ReadRest(args);
    CheckInput(args, "Concat");
    // Drops one blank, the separator before the text; further blanks belong to the text, so two
    // leading blanks leave one.
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    reply << rest;
}

void GetFirstWord(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string word;
    args >> word;
    CheckInput(args, "GetFirstWord");
    reply << word;
}

// An integer, then the rest of the line as the text to work on.
template <class F>
void CountAndRest(std::istream& args, std::ostream& reply, const char* operation, F work) {
    int n = 0;
    args >> n;
    // If the integer could not be read, the stream stays failed through ReadRest and CheckInput
    // raises before work runs. An integer with nothing behind it gives work an empty text.
    std::string rest = ReadRest(args);
    CheckInput(args, operation);
    reply << work(rest, n);
}

void GetFirstNWords(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    CountAndRest(args, reply, "GetFirstNWords", [](std::string& text, int n) {
        // The text is a local copy of the line's rest, so taking words off it changes no variable;
        // RemoveFirstNWords is the form that stores the remainder.
        CheckWordCount(n, "GetFirstNWords");
        return PopFirstWords(text, n);
    });
}

void GetNthWord(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    CountAndRest(args, reply, "GetNthWord", [](std::string& text, int n) { return QZ_Util::NthWord(text, n); });
}

void GetNthFromVector(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    CountAndRest(args, reply, "GetNthFromVector",
                 [](std::string& text, int n) { return QZ_Util::GetNthFromVector(text, n); });
}

void GetSizeOfVector(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const std::string rest = ReadRest(args);
    CheckInput(args, "GetSizeOfVector");
    reply << QZ_Util::GetSizeOfVector(rest);
}

void Vector(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string word;
    args >> word;
    CheckInput(args, "Vector");
    // The first word is taken apart from the loop, so an empty line is an input error and commas
    // stand only between elements: a b c gives (a,b,c).
    std::string vector = "(" + word;
    while (args >> word) vector += "," + word;
    reply << vector << ")";
}

void GetUntilWord(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string stop;
    args >> stop;
    const std::string rest = ReadRest(args);
    CheckInput(args, "GetUntilWord");
    reply << QZ_Util::WordsBefore(rest, stop);
}

// The commands that answer a piece of a variable and keep what is left of it in the variable.
// The reference word may be just "&$": the empty name then fails in GetVar.
template <class F>
void TakeFromVar(std::ostream& reply, KorvsysCmdInt* ws, const std::string& ref, const char* operation, F take) {
    const std::string name = ReferenceName(ref, operation, 2);
    std::string value = ws->GetVar(name);
    // take changes value in place and returns the answer. If it throws, SetVar is not reached and
    // the variable keeps its old text.
    const std::string result = take(value);
    ws->SetVar(name, value);
    reply << result;
}

void RemoveFirstWord(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "RemoveFirstWord";
    std::string ref;
    args >> ref;
    CheckInput(args, kOperation);
    TakeFromVar(reply, ws, ref, kOperation, [](std::string& value) { return PopFirstWord(value); });
}

void RemoveFirstNWords(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "RemoveFirstNWords";
    int n = 0;
    std::string ref;
    args >> n >> ref;
    CheckInput(args, kOperation);
    TakeFromVar(reply, ws, ref, kOperation, [n](std::string& value) {
        CheckWordCount(n, kOperation);
        return PopFirstWords(value, n);
    });
}

void RemoveUntilWord(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "RemoveUntilWord";
    std::string stop;
    std::string ref;
    args >> stop >> ref;
    CheckInput(args, kOperation);
    TakeFromVar(reply, ws, ref, kOperation,
                [&stop](std::string& value) { return QZ_Util::TakeWordsUntil(value, stop); });
}

void Strip(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "Strip";
    std::string ref;
    args >> ref;
    CheckInput(args, kOperation);
    // The assignment inside the return matters: it puts the trimmed text into value, which
    // TakeFromVar then stores, and hands the same text back as the answer.
    TakeFromVar(reply, ws, ref, kOperation, [](std::string& value) { return value = QZ_Util::Trim(value); });
}

// Stores the quoted text as well as answering it, so a second call adds a second pair of quotes.
void Quote(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "Quote";
    std::string ref;
    args >> ref;
    CheckInput(args, kOperation);
    TakeFromVar(reply, ws, ref, kOperation, [](std::string& value) { return value = "\"" + value + "\""; });
}

}  // namespace

// A usage text with <&varName> belongs to a command that unwraps an "&$name" word itself; the ones
// without the ampersand work on the text of the line. The table is static so that it outlives the
// call.
CmdIntRows WordCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"find", Find, "<&varName> <key> <pos>"},
        {"findfirstof", FindFirstOf, "<&varName> <key> <pos>"},
        {"findlastof", FindLastOf, "<&varName> <key> <pos>"},
        {"length", Length, "<&varName>"},
        {"substr", SubStr, "<&varName> <offset> <count>"},
        {"replacestr", ReplaceStr, "<&varName> <from> <to>"},
        {"concat", Concat, "sequence of <varnames> and text"},
        {"getfirstword", GetFirstWord, "<varName>"},
        {"getfirstnwords", GetFirstNWords, "<n> <varName>"},
        {"getnthword", GetNthWord, "<n> <varName>"},
        {"getnthfromvector", GetNthFromVector, "<n> <varName>"},
        {"getsizeofvector", GetSizeOfVector, "<varName>"},
        {"vector", Vector, "<varName> <e1> .. <en>"},
        {"getuntilword", GetUntilWord, "<word> <varName>"},
        {"removefirstword", RemoveFirstWord, "<&varName>"},
        {"removefirstnwords", RemoveFirstNWords, "<n> <&varName>"},
        {"removeuntilword", RemoveUntilWord, "<word> <&varName>"},
        {"strip", Strip, "<&varName>"},
        {"quote", Quote, "<&varName>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
