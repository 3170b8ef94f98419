#pragma once
// Handlers of the commands that move arrays and variables to and from plain text files. On disk
// every line break is CR LF; the writing commands append and create missing files.

#include <iosfwd>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

void ArrayToFile(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ArrayFromFile(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void VarFromFile(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void VarToFile(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void NewLineToFile(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

}  // namespace QZ_Korvcore_V3
