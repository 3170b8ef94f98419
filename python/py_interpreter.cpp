#include "python/py_interpreter.h"

#include <pybind11/embed.h>
#include <pybind11/eval.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "base/error.h"
#include "python/py_glue.h"

namespace QZ_Korvcore_V3 {

namespace {

bool interpreterStarted = false;

const char* const kStartStatements[] = {"import numpy as np", "import sys", "import os", "sys.argv  = ['']"};

// CPython aborts the process on a home without its standard library, so the home is checked
// before the library sees it.
bool HoldsStandardLibrary(const std::string& home) {
    const std::string version = std::to_string(PY_MAJOR_VERSION) + "." + std::to_string(PY_MINOR_VERSION);
    std::error_code ignored;
    return std::filesystem::is_regular_file(home + "/lib/python" + version + "/os.py", ignored);
}

void SetConfigText(PyConfig& config, wchar_t** field, const std::string& text) {
    const PyStatus status = PyConfig_SetBytesString(&config, field, text.c_str());
    if (PyStatus_Exception(status)) {
        PyConfig_Clear(&config);
        throw Error("PyStart", status.err_msg != nullptr ? status.err_msg : "can not decode " + text);
    }
}

std::string NumberText(const char* format, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Convert(const py::object& value, PyReturnType kind) {
    switch (kind) {
        case PyReturnType::None: return "";
        case PyReturnType::String: return value.cast<std::string>();
        case PyReturnType::Integer: return NumberText("%d", value.cast<int>());
        case PyReturnType::Float: return NumberText("%.10g", value.cast<double>());
        case PyReturnType::Bool: return value.cast<bool>() ? "true" : "false";
    }
    return "";
}

}  // namespace

py::dict MainGlobals() { return py::module_::import("__main__").attr("__dict__"); }

py::str PyText(const std::string& text) {
    PyObject* object = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
    if (object == nullptr) {
        PyErr_Clear();
        throw Error(std::string("Could not allocate string object!"));
    }
    return py::reinterpret_steal<py::str>(object);
}

py::object SharedName(const char* expression) {
    const py::dict globals = MainGlobals();
    return py::eval(expression, globals, globals);
}

bool PyInterpreterStarted() { return interpreterStarted; }

void CheckPyStarted(const char* operation) {
    if (!interpreterStarted) throw Error(operation, "Python intepreter is not yet started");
}

void PyStart(const std::string& pythonHome) {
    if (interpreterStarted) throw Error("PyStart", "Python intepreter already active");
    if (!pythonHome.empty() && !HoldsStandardLibrary(pythonHome)) {
        throw Error("PyStart", "python home not found: " + pythonHome);
    }
    // pybind11's own embedding start, with the interpreter's signal handlers. Its library search
    // starts from Debian's interpreter, never from whatever python3 comes first on PATH.
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.isolated = 0;
    config.use_environment = 1;
    config.install_signal_handlers = 1;
    // The interpreter is never finalised, so what Python writes to the console must not wait in
    // a buffer for its end.
    config.buffered_stdio = 0;
    SetConfigText(config, &config.program_name, KORV_PYTHON_EXECUTABLE);
    if (!pythonHome.empty()) SetConfigText(config, &config.home, pythonHome);
    // Without pybind11's own path line, which runs "import sys, os.path" in the shared
    // namespace: sys and os enter it through the start statements only.
    try {
        py::initialize_interpreter(&config, 0, nullptr, false);
    } catch (const std::runtime_error& e) {
        // A library that cannot start (a PYTHONHOME without the standard library) says why.
        throw Error("PyStart", e.what());
    }
    interpreterStarted = true;
    // Modules of the working folder are found through ".".
    py::module_::import("sys").attr("path").attr("append")(".");
    for (const char* statement : kStartStatements) PyExec(statement);
}

void PyStop() { throw Error("PyStop", "PyStop not yet implemented intepreter already active"); }

void PyExec(const std::string& code) {
    CheckPyStarted("PyExec");
    const py::dict globals = MainGlobals();
    py::exec(PyText(code), globals, globals);
}

std::string PyEval(const std::string& code, PyReturnType kind) {
    CheckPyStarted("PyEval");
    const py::dict globals = MainGlobals();
    if (kind == PyReturnType::None) {
        py::exec(PyText(code), globals, globals);
        return "";
    }
    return Convert(py::eval(PyText(code), globals, globals), kind);
}

std::string PyExecFile(const std::string& fileName, PyReturnType kind) {
    CheckPyStarted("PyExecFile");
    const py::dict globals = MainGlobals();
    return Convert(py::eval_file(PyText(fileName), globals, globals), kind);
}

void PyCWD(const std::string& path) {
    CheckPyStarted("PyCWD");
    // The path goes in as a Python text, never as code.
    SharedName("os.chdir")(PyText(path));
}

std::string PyPWD() {
    CheckPyStarted("PyPWD");
    std::string folder = SharedName("os.getcwd()").cast<std::string>();
    std::erase(folder, '\\');
    return folder;
}

}  // namespace QZ_Korvcore_V3
