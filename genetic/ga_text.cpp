/*
 * Converts gene tables, parameter vectors and populations between text and vectors. Each reader
 * takes a count through one shared check, sizes its vector by it and then extracts the values in
 * order from the same stream. A refused count goes to RaiseOrDefer, and if that returns the reader
 * hands back an empty result.
 */
#include "genetic/ga_text.h"

#include <cstdint>
#include <iomanip>
#include <sstream>

#include "base/error.h"
#include "base/number_text.h"
#include "genetic/ga_error.h"

namespace QZ_GA {

namespace {
// Reads a count; refuses one that is negative or that the rest of the text cannot hold, so no
// table is sized from a number the text does not back.
bool ReadCount(std::istringstream& in, const std::string& text, const char* operation, int& count) {
    // Extraction from a stream that has already failed leaves its target untouched, so this preset
    // is what makes such a count read as 0.
    count = 0;
    in >> count;
    if (count == 0) return true;
    // tellg gives -1 once the stream has failed or reached its end, which counts as nothing left.
    // In "3 1 2 3" the position after the count is 1 of 7 characters, leaving 6, so 3 passes; a
    // bare "3" leaves 0 and is refused.
    const std::streamoff position = in.tellg();
    const std::int64_t left = position < 0 ? 0 : static_cast<std::int64_t>(text.size()) - position;
    if (count < 0 || count > left) {
        QZ_Korvcore_V3::RaiseOrDefer(Error(operation, "invalid count: " + QZ_Util::IntToStr(count)));
        return false;
    }
    return true;
}
}  // namespace

FPParamDescTab StrToFPParamDescTab(const std::string& text) {
    std::istringstream in(text);
    int count = 0;
    if (!ReadCount(in, text, "StrToFPParamDescTab", count)) return {};
    FPParamDescTab tab(static_cast<std::size_t>(count));
    for (FPParamDesc& d : tab) in >> d.low >> d.high >> d.delta >> d.microDelta >> d.mutationP >> d.deltaP;
    return tab;
}

std::vector<double> StrToParams(const std::string& text) {
    std::istringstream in(text);
    int count = 0;
    if (!ReadCount(in, text, "StrToParams", count)) return {};
    std::vector<double> params(static_cast<std::size_t>(count));
    for (double& v : params) in >> v;
    return params;
}

std::vector<std::vector<double>> StrToPopulation(const std::string& text) {
    std::istringstream in(text);
    int count = 0;
    if (!ReadCount(in, text, "StrToPopulation", count)) return {};
    std::vector<std::vector<double>> population(static_cast<std::size_t>(count));
    for (std::vector<double>& params : population) {
        int n = 0;
        // A value that cannot be read fails the stream for good, so later counts read as 0: "2 2 1
        // x 2 3 4" gives {1, 0} and an empty vector. A refused count discards the vectors already
        // read.
        if (!ReadCount(in, text, "StrToPopulation", n)) return {};
        params.resize(static_cast<std::size_t>(n));
        for (double& v : params) in >> v;
    }
    return population;
}

void WriteParams(std::ostream& os, const std::vector<double>& params) {
    const std::ios::fmtflags flags = os.flags();
    const std::streamsize precision = os.precision();
    os << std::setw(8) << params.size() << ' ';
    os.unsetf(std::ios::floatfield);
    os.precision(16);
    // A width holds for one output only, so it is set again for each value.
    for (double v : params) os << std::left << std::setw(23) << v << ' ';
    os.flags(flags);
    os.precision(precision);
}

std::string ParamsToStr(const std::vector<double>& params) {
    std::ostringstream os;
    WriteParams(os, params);
    return os.str();
}

std::vector<std::string> ParamsToStrTab(const std::vector<double>& params) {
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (double v : params) texts.push_back(QZ_Util::FloatToStr(v));
    return texts;
}

}  // namespace QZ_GA
