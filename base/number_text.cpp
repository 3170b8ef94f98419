/*
 * Converts booleans, numbers and bracketed vectors to and from argument text. Numbers are printed
 * through one fixed-buffer helper and read through one stream helper, while the vector functions
 * first cut out a word and check its brackets. StrToIntVector builds on the others: it asks for
 * the size, fetches each element by position and converts it. RaiseOrDefer may come back to its
 * caller, so every call to it is followed by a return.
 */
#include "base/number_text.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/error.h"
#include "base/word_text.h"

namespace QZ_Util {

using QZ_Korvcore_V3::RaiseOrDefer;

namespace {
template <class... Args>
std::string Printed(const char* format, Args... args) {
    // Large enough for every format used below: the longest result, a negative 64-bit integer,
    // takes 20 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// One value by the stream's own extraction, as the command arguments are read elsewhere.
template <class T>
bool Extract(const std::string& text, T& value) {
    std::istringstream in(text);
    // An out-of-range number also sets failbit, but leaves the nearest limit in value, so the
    // callers return a literal 0 on failure.
    return static_cast<bool>(in >> value);
}

bool HasVectorBrackets(const std::string& word) {
    return !word.empty() && word.front() == '(' && word.back() == ')';
}

const char kNotAllBrackets[] = "[GetNthFromVector] not all brackets found: ";
}  // namespace

std::string BoolToStr(bool value) { return value ? "true" : "false"; }
std::string IntToStr(int value) { return Printed("%d", value); }
std::string IntToStr(long value) { return Printed("%ld", value); }
std::string IntToStr(long long value) { return Printed("%lld", value); }
std::string FloatToStr(double value) { return Printed("%.10g", value); }

bool StrToBool(const std::string& text) {
    const std::string word = FirstWord(text);
    if (word == "true") return true;
    if (word == "false") return false;
    RaiseOrDefer(Error("[StrToBool] illegal bool: " + text));
    return false;
}

template <class T>
    requires std::same_as<T, int> || std::same_as<T, long> || std::same_as<T, long long>
T StrToInt(const std::string& text) {
    T value{};
    if (Extract(text, value)) return value;
    RaiseOrDefer(Error("[StrToInt] illegal int: " + text));
    return 0;
}
// The template body is in this file, so these lines supply the code the header declares extern.
// Another type needs an entry here, in the header and in both requires clauses.
template int StrToInt<int>(const std::string&);
template long StrToInt<long>(const std::string&);
template long long StrToInt<long long>(const std::string&);

double StrToFloat(const std::string& text) {
    double value = 0;
    if (Extract(text, value)) return value;
    RaiseOrDefer(Error("[StrToFloat] illegal float: " + text));
    return 0;
}

std::string GetNthFromVector(const std::string& vectorText, int n) {
    if (n < 1) {
        RaiseOrDefer(Error("[GetNthFromVector] n should be >= 1"));
        return {};
    }
    const std::string word = FirstWord(vectorText);
    if (!HasVectorBrackets(word)) {
        RaiseOrDefer(Error(kNotAllBrackets + word));
        return {};
    }
    // For "(10,20,30)" and n = 2, start moves from 0 to the comma at 3, end is the comma at 6, and
    // the two characters from 4 give "20".
    std::size_t start = 0;  // the opening bracket, then each comma passed
    for (int i = 1; i < n; ++i) {
        start = word.find(',', start + 1);
        if (start == std::string::npos) {
            RaiseOrDefer(Error("[GetNthFromVector] can not find nth: " + word));
            return {};
        }
    }
    // The closing bracket ends the last element. Neighbouring delimiters give an empty element
    // without an error, as for n = 2 in "(1,,3)".
    const std::size_t end = word.find_first_of(",)", start + 1);
    if (end == std::string::npos) {
        RaiseOrDefer(Error("[GetNthFromVector] can not find nth: " + word));
        return {};
    }
    return word.substr(start + 1, end - start - 1);
}

int GetSizeOfVector(const std::string& vectorText) {
    const std::string word = FirstWord(vectorText);
    if (!HasVectorBrackets(word)) {
        RaiseOrDefer(Error(kNotAllBrackets + word));
        return 0;
    }
    if (vectorText == "()") return 0;
    int commas = 0;
    for (char ch : vectorText) commas += ch == ',';
    return commas + 1;
}

std::vector<int> StrToIntVector(const std::string& vectorText) {
    std::vector<int> values;
    const int size = GetSizeOfVector(vectorText);
    // When errors are deferred, an element that is no number still adds a 0, so later elements
    // keep their positions.
    for (int i = 1; i <= size; ++i) values.push_back(StrToInt(GetNthFromVector(vectorText, i)));
    return values;
}

std::string VarRefToName(const std::string& text, const std::string& operation) {
    // The length test comes first to keep both indexes valid, and it also refuses "&$" with no
    // name after it.
    if (text.size() < 3 || text[0] != '&' || text[1] != '$') {
        RaiseOrDefer(Error("[" + operation + "] wrong parameter: expected a reference to a var (starts with &$)"));
        return text.size() > 2 ? text.substr(2) : std::string();
    }
    return text.substr(2);
}

bool IsCloseTo(double a, double b, double tolerance) {
    // The margin scales with a alone, so argument order matters: with tolerance 0.5, a = 10 and b
    // = 6 pass (5 > 4), while a = 6 and b = 10 do not (3 < 4).
    return std::fabs(a * tolerance) > std::fabs(a - b);
}

}  // namespace QZ_Util
