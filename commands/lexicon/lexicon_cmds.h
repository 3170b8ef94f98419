#pragma once
// The class-lexicon commands (clx_...): lexicons kept by name, their words, the best word for a
// table of class values, and their files.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the sixteen commands, replacing none.
void InsertClassLexiconCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
