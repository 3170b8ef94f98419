#pragma once
// Groups of the general command set: each registers its commands (names and usage texts) on
// the workspace, without replace.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

void InsertWordCmds(KorvsysCmdInt& workspace);     // words and strings
void InsertVarCmds(KorvsysCmdInt& workspace);      // variables, arrays and their text files
void InsertCompareCmds(KorvsysCmdInt& workspace);  // comparisons and tests of variables
void InsertMathCmds(KorvsysCmdInt& workspace);     // numbers, random numbers, coordinates

}  // namespace QZ_Korvcore_V3
