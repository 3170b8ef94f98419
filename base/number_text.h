#pragma once
// Numbers, booleans and bracketed vectors as argument texts. Failures are QZ_Util::Error
// raised through RaiseOrDefer: inside a parallel region the error is recorded and a neutral
// result (false, 0, empty) comes back instead.

#include <concepts>
#include <string>
#include <vector>

namespace QZ_Util {

std::string BoolToStr(bool value);
std::string IntToStr(int value);
std::string IntToStr(long value);  // std::int64_t on this platform
std::string IntToStr(long long value);
std::string FloatToStr(double value);  // "%.10g"

// The first word must be exactly "true" or "false".
bool StrToBool(const std::string& text);

// One number by stream extraction; leading white space is skipped and whatever follows the
// number is ignored ("12x" gives 12, "3.7" gives 3). Out of range counts as illegal.
// StrToInt(text) gives an int; StrToInt<long long>(text) the wide form.
template <class T = int>
    requires std::same_as<T, int> || std::same_as<T, long> || std::same_as<T, long long>
T StrToInt(const std::string& text);
double StrToFloat(const std::string& text);

// Vector texts such as (1,2,3): only the first word counts; () is the empty vector.
std::string GetNthFromVector(const std::string& vectorText, int n);  // n counts from 1
int GetSizeOfVector(const std::string& vectorText);
std::vector<int> StrToIntVector(const std::string& vectorText);

// "&$name" gives "name"; anything else is an error in `operation`'s name.
std::string VarRefToName(const std::string& text, const std::string& operation);

// |a * tolerance| > |a - b|, strictly: a value a of 0 is close to nothing.
bool IsCloseTo(double a, double b, double tolerance);

extern template int StrToInt<int>(const std::string&);
extern template long StrToInt<long>(const std::string&);
extern template long long StrToInt<long long>(const std::string&);

}  // namespace QZ_Util
