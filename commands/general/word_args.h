#pragma once
// Argument readers shared by the word, variable, comparison and math commands.

#include <istream>
#include <span>
#include <string>

#include "interpreter/cmd_int_command.h"
#include "interpreter/command_args.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Everything left in the stream up to a NUL character or the end, without one final line feed
// and then one final carriage return; the leading blanks stay. Nothing left gives an empty
// text and leaves the stream usable. A stream that has already failed stays failed.
std::string ReadRest(std::istream& args);


// The variable name of a reference word "&$name". A word shorter than `minLength` or without
// the "&$" start raises "[<operation>] expected a reference to a var (starts with &$)".
std::string ReferenceName(const std::string& word, const char* operation, std::size_t minLength = 3);

}  // namespace QZ_Korvcore_V3
