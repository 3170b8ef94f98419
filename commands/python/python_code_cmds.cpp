// The commands that start the interpreter and run code in it.

#include <istream>
#include <ostream>
#include <string>

#include "base/enum_registry.h"
#include "base/word_reader.h"
#include "base/word_text.h"
#include "commands/python/python_rows.h"
#include "interpreter/command_args.h"
#include "python/py_interpreter.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// The rest of the line, word by word, joined by single blanks; a text in double quotes as a
// whole loses them.
std::string ReadCode(std::istream& args, const char* operation) {
    std::string code, word;
    // At least one word is required; the loop after it simply runs until the stream gives no more.
    if (!(args >> code)) RaiseInputError(operation);
    while (args >> word) code += " " + word;
    // Quotes can go only after the joining, since the stream splits a quoted text at its blanks:
    // "x  = 1" with quotes arrives as three words and leaves as x = 1. Repeated blanks, tabs and
    // line breaks do not survive.
    return QZ_Util::RemoveQuotes(code);
}

// The home directory is optional: without a word, PyStart receives an empty string. Only the first
// word is taken.
void PyStartCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    std::string home;
    if (args >> home) home = QZ_Util::RemoveQuotes(QZ_Util::Trim(home));
    PyStart(home);
}

void PyStopCmd(std::istream&, std::ostream&, KorvsysCmdInt*) { PyStop(); }

// The return kind must precede the code, because ReadCode consumes the rest of the line. If
// reading the kind fails the stream, ReadCode finds no word and raises the input error.
void PyEvalCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PyReturnType kind{};
    args >> kind;
    const std::string code = ReadCode(args, "PyEval");
    const TimerBracket timed(*ws);
    reply << PyEval(code, kind);
}

void PyExecCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string code = ReadCode(args, "PyExec");
    const TimerBracket timed(*ws);
    PyExec(code);
}

// Unlike the code commands, this takes the file as a single name argument.
void PyExecFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PyReturnType kind{};
    args >> kind;
    std::string fileName;
    ReadNameWord(args, fileName);
    CheckInput(args, "PyExecFile");
    // Variables are expanded first and quotes removed last, so quotes that come in with a
    // variable's value are handled too.
    reply << PyExecFile(QZ_Util::Unquote(ws->ExpandVars(fileName)), kind);
}

void PyCWDCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    std::string path;
    // The path is passed on as typed: no variable expansion and no removal of quotes happens here.
    if (!(args >> path)) RaiseInputError("PyCWD");
    PyCWD(path);
}

void PyPWDCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) { reply << PyPWD(); }

}  // namespace

CmdIntRows PythonCodeCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"pystart", PyStartCmd, ""},
        {"pystop", PyStopCmd, ""},
        {"pyeval", PyEvalCmd, "<returntype><cmd>"},
        {"pyexec", PyExecCmd, "<cmd>"},
        {"pyexecfile", PyExecFileCmd, "<returntype><filename>"},
        {"pycwd", PyCWDCmd, "<path>"},
        {"pypwd", PyPWDCmd, ""},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
