#pragma once
// The script requests the request handler serves itself: storing a script sent with the
// request, encrypting and decrypting script text, and running a script by file or by name.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Lines ending in a backslash are joined with the next line; the backslash becomes a blank.
std::vector<std::string> JoinContinuationLines(const std::vector<std::string>& lines);

// "setscript <name>" and the lines after it; "setscriptx <name> <password>" and encrypted lines.
void SetScript(std::istream& request, KorvsysCmdInt& workspace);
void SetScriptX(std::istream& request, KorvsysCmdInt& workspace);

// The arguments after the call word: a file (or script) name, for callx a password, then the
// call parameters. The script's result is written to `answer`.
void Call(std::istream& args, std::ostream& answer, KorvsysCmdInt& workspace);
void CallX(std::istream& args, std::ostream& answer, KorvsysCmdInt& workspace);
void ICall(std::istream& args, std::ostream& answer, KorvsysCmdInt& workspace);

// The lines of a script file, LF or CR LF; false when the file cannot be opened.
bool ReadScriptFile(const std::string& fileName, std::vector<std::string>& lines);

}  // namespace QZ_Korvcore_V3
