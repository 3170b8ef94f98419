#pragma once
// The statements of the script language. Each works on the prepared lines and the index of
// the current line: on entry the statement's line, on return the next line to run. Blocks are
// found by searching the lines each time; after a failed search the index stays where the
// search stopped, so the run's error names that line.

#include <string>
#include <vector>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

using ScriptLines = std::vector<std::string>;

void IfCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace);
void ElseCmd(int& index, const ScriptLines& lines);
void WhileCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace);
void EndWhileCmd(int& index, const ScriptLines& lines);
void ForCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace);
void EndForCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace);
void SwitchCmd(int& index, const ScriptLines& lines, KorvsysCmdInt& workspace);
void CaseCmd(int& index, const ScriptLines& lines);
void GoToCmd(int& index, const ScriptLines& lines);

}  // namespace QZ_Korvcore_V3
