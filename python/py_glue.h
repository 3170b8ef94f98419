#pragma once
// What the Python operations share of the binding: the shared namespace and texts made into
// Python texts. For the sources of this folder only; the headers of the operations keep
// pybind11 out of the code that calls them.

#include <pybind11/pybind11.h>

#include <string>

namespace QZ_Korvcore_V3 {

namespace py = pybind11;

// The globals of the main module: the one namespace every operation runs in.
py::dict MainGlobals();

// A Python text from UTF-8; any other byte sequence fails with the binding's old text "Could not
// allocate string object!" and leaves no Python error pending.
py::str PyText(const std::string& text);

// A name of the shared namespace looked up as code would look it up ("np.reshape"), so a
// rebound or missing name fails as Python code would.
py::object SharedName(const char* expression);

}  // namespace QZ_Korvcore_V3
