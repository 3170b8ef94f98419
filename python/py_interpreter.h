#pragma once
// The embedded Python interpreter: one per process, started by PyStart and never finalised. All
// code runs on the request thread, with the globals of the main module as both its global and
// its local namespace, so names bound by one request are seen by the next.
//
// The operations' own errors are "[<operation>] <message>"; a Python exception ends an operation
// with the binding's exception, whose text is Python's, and leaves the interpreter usable.

#include <string>

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

// How a Python value becomes answer text.
enum class PyReturnType : int { None, String, Integer, Float, Bool };

// Set once the interpreter library has been initialised, for the rest of the process.
bool PyInterpreterStarted();

// Starts the interpreter, with `pythonHome` as its home unless it is empty, then imports NumPy,
// sys and os into the shared namespace. A failing import ends it with Python's error; the
// interpreter counts as started all the same.
void PyStart(const std::string& pythonHome);
[[noreturn]] void PyStop();
void PyExec(const std::string& code);
// Statements for None, else one expression whose value is converted as `kind` asks.
std::string PyEval(const std::string& code, PyReturnType kind);
// Runs the file's statements; the value of the run (always None) is converted as `kind` asks.
std::string PyExecFile(const std::string& fileName, PyReturnType kind);
void PyCWD(const std::string& path);
// Python's working directory, without any backslash.
std::string PyPWD();

// "[<operation>] Python intepreter is not yet started" unless the interpreter runs.
void CheckPyStarted(const char* operation);

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(PyReturnType, "None String Integer Float Bool");
