/*
 * Declares functions of one common shape, the one a command row can hold: arguments come from an
 * input stream, the answer goes to an output stream, and the workspace is passed as a pointer.
 */
#pragma once
// The handlers of the Python command table, defined in the files beside it.

#include <istream>
#include <ostream>

namespace QZ_Korvcore_V3 {

// A forward declaration is enough for pointers in signatures; code that calls into the workspace
// must include its full header.
class KorvsysCmdInt;

// python_code_cmds.cpp
void PyStartCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PyStopCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PyEvalCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PyExecCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PyExecFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PyCWDCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PyPWDCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// python_array_cmds.cpp
void PyImageToNpCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PyNpToImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// numpy_file_cmds.cpp
void ReadNumPyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void WriteNumPyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

}  // namespace QZ_Korvcore_V3
