#pragma once
// Text forms of gene tables, parameter vectors and populations, by which scripts hand them to
// the engine and get them back.
//
// The readers use stream extraction: items are separated by white space and a value that
// cannot be read stays 0 (the vectors are made at their full length first). A negative count,
// or one larger than the characters left in the text, is refused with "invalid count: ".

#include <ostream>
#include <string>
#include <vector>

#include "genetic/fitness.h"

namespace QZ_GA {

// A count n, then n x 6 values in the field order of FPParamDesc.
FPParamDescTab StrToFPParamDescTab(const std::string& text);
// A count n, then n values.
std::vector<double> StrToParams(const std::string& text);
// A count m, then m times a count and that many values.
std::vector<std::vector<double>> StrToPopulation(const std::string& text);

// The count in a field of 8 (aligned as the stream's adjustment says), a blank, then every value
// with 16 significant digits in general notation, left-aligned in 23 characters and followed by
// a blank. The stream's precision and format flags are restored afterwards.
void WriteParams(std::ostream& os, const std::vector<double>& params);
// WriteParams into a fresh stream: the count right-aligned.
std::string ParamsToStr(const std::vector<double>& params);
// Each value as FloatToStr writes it (ten significant digits).
std::vector<std::string> ParamsToStrTab(const std::vector<double>& params);

}  // namespace QZ_GA
