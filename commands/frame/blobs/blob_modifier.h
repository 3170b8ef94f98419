#pragma once
// The reader of the "&$" modifier reference that the blob and blob-analysis commands share.

#include <string>

#include "ops/blob_analysis/blob_analysis.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Looks in `text` for a reference "&$<name>" to an array variable whose elements are
// "<key> <value>" pairs that overwrite fields of `modifier` (which the caller set to the
// defaults). The text is cut before the "&"; a text without "$" and an unknown variable change
// nothing. Errors: "[BlobAnalyse] modifier: expected a reference to a var (starts with &$)",
// "[BlobAnalyse] unknown modifier <key>", "[StrToInt] illegal int: <value>".
void ReadBlobAnalyseModifier(std::string& text, BlobAnalyseModifier& modifier, KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
