#pragma once
// The started-interpreter tests: one start for the whole program (the interpreter lives until
// the process ends), a workspace with the Python commands, and Python expressions as text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/python/python_cmds.h"
#include "commands/general/general_cmds.h"
#include "workspace/korvsys_cmd_int.h"
#include "python/py_interpreter.h"
#include "tests/interpreter/interpreter_test_support.h"
#include "tests/support/error_text.h"

namespace korv_py_test {

// The value of a Python expression as text (str() of it).
inline std::string Py(const std::string& expression) {
    return QZ_Korvcore_V3::PyEval("str(" + expression + ")", QZ_Korvcore_V3::PyReturnType::String);
}

// What any failure of the action says: the library's errors and the binding's alike.
template <class F>
std::string ErrorText(F&& action) {
    return korv_test::ErrorOf<std::exception>(std::forward<F>(action));
}

inline void RegisterSets(QZ_Korvcore_V3::KorvsysCmdInt& ws) {
    QZ_Korvcore_V3::InsertGeneralCmds(ws);
    QZ_Korvcore_V3::InsertPythonCmds(ws);
}

inline std::unique_ptr<QZ_Korvcore_V3::KorvsysCmdInt> Workspace() {
    static constexpr QZ_Korvcore_V3::CommandSetRegistration kSets[] = {RegisterSets};
    return korv_test::MakeWorkspace(0, QZ_Korvcore_V3::EchoMode::EchoOff, false, kSets);
}

// A request's answer without its time, or its error text.
inline std::string Answer(QZ_Korvcore_V3::KorvsysCmdInt& ws, const std::string& request) {
    std::string answer;
    const std::string error = ErrorText([&] { answer = ws.ExecRequest(request); });
    return error == korv_test::kNoError ? QZ_Korvcore_V3::StripElapsedTime(answer) : error;
}

}  // namespace korv_py_test
