// Math commands: real functions, integer results, random numbers and two coordinate
// computations on numbers written on the command line.

#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "base/string_utils.h"
#include "commands/general/general_rows.h"
#include "commands/general/word_args.h"
#include "core/coordinates.h"
#include "core/line_geometry.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {

using QZ_Util::StrToFloat;
using QZ_Util::StrToInt;

constexpr double kHalfPi = 1.5707963267948966;

// All words first, then the input test, then the conversions.
template <std::size_t N>
void ReadWords(std::istream& args, std::string (&words)[N], const char* operation) {
    // N comes from the caller's array, so its size sets how many words a command needs. When the
    // input ends early the remaining words stay empty, and CheckInput raises the error before an
    // empty word reaches a conversion: "3" given to Pow ends as an input error.
    for (std::string& word : words) args >> word;
    CheckInput(args, operation);
}

// The one-argument case of ReadWords. A missing word is reported under the operation's name, while
// text that is no number is left to StrToFloat.
double ReadReal(std::istream& args, const char* operation) {
    std::string words[1];
    ReadWords(args, words, operation);
    return StrToFloat(words[0]);
}

// One real argument, one real result, no domain test.
template <double (*function)(double)>
void RealFunction(std::istream& args, std::ostream& reply, const char* operation) {
    reply << function(ReadReal(args, operation));
}

// Throws and so does not return; the callers rely on this and go on to compute without an else
// branch.
void Refuse(const char* operation, const char* message) { throw Error(operation, message); }

// Both limits are allowed: 1 gives 0 and -1 gives pi. The test keeps out arguments for which
// std::acos would return NaN.
void ACos(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const double x = ReadReal(args, "ACos");
    if (x < -1 || x > 1) Refuse("ACos", "value < -1 or value > 1");
    reply << std::acos(x);
}

// The same closed range as ACos, with results from -pi/2 to pi/2.
void ASin(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const double x = ReadReal(args, "ASin");
    if (x < -1 || x > 1) Refuse("ASin", "value < -1 or value > 1");
    reply << std::asin(x);
}

void ATan(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const double x = ReadReal(args, "ATan");
    if (x < -kHalfPi || x > kHalfPi) Refuse("ATan", "value < -pi/2 or value > pi/2");
    reply << std::atan(x);
}

// The first word is y and the second x, as in std::atan2. The signs of both select the quadrant:
// "1 -1" gives 3*pi/4, about 2.356, where the plain quotient -1 would lead to -pi/4.
void ATan2(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string words[2];
    ReadWords(args, words, "ATan2");
    const double y = StrToFloat(words[0]);
    const double x = StrToFloat(words[1]);
    reply << std::atan2(y, x);
}

// The standard functions are overloaded for several floating types. These plain double versions
// give RealFunction one definite function to take as its template argument.
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double CosH(double x) { return std::cosh(x); }
double Exp(double x) { return std::exp(x); }
double Fabs(double x) { return std::fabs(x); }
double Floor(double x) { return std::floor(x); }
double Sin(double x) { return std::sin(x); }
double SinH(double x) { return std::sinh(x); }
double Tan(double x) { return std::tan(x); }
double TanH(double x) { return std::tanh(x); }
// Gives 1, 0 or -1, so -3.5 becomes -1. A NaN fails both comparisons and comes out as 0.
double Sgn(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// The handlers from here to SgnCmd bind a function to RealFunction and supply the name shown in an
// input error. They suit functions that need no domain test; those that do have handlers of their
// own.
void CeilCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<Ceil>(args, reply, "Ceil"); }
void CosCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<Cos>(args, reply, "Cos"); }
void CosHCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<CosH>(args, reply, "CosH"); }
void ExpCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<Exp>(args, reply, "Exp"); }
void FabsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<Fabs>(args, reply, "Fabs"); }
void FloorCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    RealFunction<Floor>(args, reply, "Floor");
}
void SinCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<Sin>(args, reply, "Sin"); }
void SinHCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<SinH>(args, reply, "SinH"); }
void TanCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<Tan>(args, reply, "Tan"); }
void TanHCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<TanH>(args, reply, "TanH"); }
void SgnCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) { RealFunction<Sgn>(args, reply, "Sgn"); }

// Hands the number to CastToInt as it is; unlike Round, no half is added first.
void FloatToInt(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    reply << CastToInt<std::int32_t>(ReadReal(args, "FloatToInt"));
}

void FMod(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string words[2];
    ReadWords(args, words, "FMOD");
    const double x = StrToFloat(words[0]);
    const double y = StrToFloat(words[1]);
    // Tested before the call because std::fmod has no useful result for a zero divisor. Otherwise
    // the remainder takes the sign of x: "-7.5 2" gives -1.5.
    if (y == 0) Refuse("FMod", "division by zero");
    reply << std::fmod(x, y);
}

void InitRandomGen(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    unsigned long long seed = 0;
    args >> seed;
    CheckInput(args, "InitRandomGen");
    // The low 32 bits of the number form the seed, so 4294967297, which is 2^32 + 1, seeds like 1.
    // A "-1" is wrapped to the largest unsigned value by the stream and arrives here as -1 again.
    QZ_Util::RandomSeed(static_cast<int>(static_cast<std::uint32_t>(seed)));
}

// Natural logarithm. Zero is refused along with negative values, since std::log would give minus
// infinity for it and NaN below it.
void Log(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const double x = ReadReal(args, "Log");
    if (x <= 0) Refuse("Log", "value <= 0");
    reply << std::log(x);
}

// Base 10 with the same limit as Log: 1000 gives 3.
void Log10(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const double x = ReadReal(args, "Log10");
    if (x <= 0) Refuse("Log10", "value <= 0");
    reply << std::log10(x);
}

// Both words must be integers; StrToInt rejects other text. The remainder follows the sign of x,
// so "-7 3" gives -1 and not 2.
void Mod(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string words[2];
    ReadWords(args, words, "Mod");
    const int x = StrToInt(words[0]);
    const int y = StrToInt(words[1]);
    // Must come before the % below, because an integer remainder by zero is undefined in C++ and
    // may end the process.
    if (y == 0) Refuse("Mod", "division by zero");
    // The smallest int divided by -1 overflows the quotient; its remainder is 0.
    reply << (y == -1 ? 0 : x % y);
}

// Has no domain test, so the result of std::pow is written as it comes: "2 10" gives 1024, and a
// negative base with a fractional exponent gives NaN.
void Pow(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string words[2];
    ReadWords(args, words, "Pow");
    const double x = StrToFloat(words[0]);
    const double y = StrToFloat(words[1]);
    reply << std::pow(x, y);
}

void Random(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string words[2];
    ReadWords(args, words, "Random");
    const double low = StrToFloat(words[0]);
    const double high = StrToFloat(words[1]);
    // Two doubles are passed here and two ints in RandomInt; the argument types tell the two uses
    // of QZ_Util::Random apart, so changing the type of low or high changes what is drawn.
    reply << QZ_Util::Random(low, high);
}

// A high below low is an empty range: low comes back (a number is still drawn).
void RandomInt(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    std::string words[2];
    ReadWords(args, words, "RandomInt");
    const int low = StrToInt(words[0]);
    const int high = StrToInt(words[1]);
    reply << QZ_Util::Random(low, high);
}

// Half away from zero; a negative value is written as "-" and its rounded magnitude, so values
// between -0.5 and 0 give "-0". Beyond the int range (and NaN) the result is the smallest int.
void Round(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    const double x = ReadReal(args, "Round");
    constexpr std::int32_t kOutOfRange = std::numeric_limits<std::int32_t>::min();
    // Zero and positive values get a half added before the cast: 2.5 becomes 3.0 and gives 3, 2.4
    // becomes 2.9 and gives 2. NaN fails this test and takes the path below.
    if (x >= 0) {
        reply << CastToInt<std::int32_t>(x + 0.5);
        return;
    }
    // For a negative x this is its magnitude plus a half: -2.5 gives 3 and is written "-3", while
    // -0.3 gives 0.8, is cut to 0 and is written "-0".
    const std::int32_t magnitude = CastToInt<std::int32_t>(0.5 - x);
    // The out-of-range marker is negative already; without this test a second minus sign would be
    // put before it.
    if (magnitude == kOutOfRange) reply << kOutOfRange;
    else reply << '-' << magnitude;
}

void Sqrt(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "Sqrt";
    const double x = ReadReal(args, kOperation);
    if (x <= 0) Refuse(kOperation, "value <= 0");
    reply << std::sqrt(x);
}

// Reads typed values straight from the stream, unlike the commands that read words first, so one
// CheckInput after both arguments covers them. The conversion word selects how the real coordinate
// becomes a pixel position.
void Coord2DToXYCoordCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    Coord2D c;
    CoordConversion conversion = CoordConversion::CConv_LeftTop;
    args >> c >> conversion;
    CheckInput(args, "Coord2DToXYCoord");
    reply << Coord2DToXYCoord(c, conversion);
}

// Takes two lines, each written as a polar coordinate, and answers with what PolarIntersection
// returns. Lines without a single crossing point are not tested for here.
void PolarLinesIntersection(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    PolarCoord first;
    PolarCoord second;
    args >> first >> second;
    CheckInput(args, "PolarLinesIntersection");
    reply << PolarIntersection(first, second);
}

}  // namespace

// Maps the lower-case command names to the handlers; the usage texts give the argument order,
// which matters for "atan2", where y comes first. The rows have static storage, so they remain
// valid after the return.
CmdIntRows MathCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"coord2dtoxycoord", Coord2DToXYCoordCmd,
         "<coord2D> <CConv_LeftTop | CConv_RightTop | CConv_LeftBotom | CConv_RightBotom | CConv_Round>"},
        {"polarlinesintersection", PolarLinesIntersection, "<polarCoord1> <polarCoord2>"},
        {"asin", ASin, "<value>"},
        {"acos", ACos, "<value>"},
        {"atan", ATan, "<value>"},
        {"atan2", ATan2, "<y><x>"},
        {"ceil", CeilCmd, "<value>"},
        {"cos", CosCmd, "<value>"},
        {"cosh", CosHCmd, "<value>"},
        {"exp", ExpCmd, "<value>"},
        {"fabs", FabsCmd, "<value>"},
        {"floattoint", FloatToInt, "<value>"},
        {"floor", FloorCmd, "<value>"},
        {"fmod", FMod, "<x><y>"},
        {"initrandomgen", InitRandomGen, "<seed>"},
        {"log", Log, "<value>"},
        {"log10", Log10, "<value>"},
        {"mod", Mod, "<x><y>"},
        {"pow", Pow, "<x><y>"},
        {"random", Random, "<low><high>"},
        {"randomint", RandomInt, "<low><high>"},
        {"round", Round, "<value>"},
        {"sgn", SgnCmd, "<value>"},
        {"sin", SinCmd, "<value>"},
        {"sinh", SinHCmd, "<value>"},
        {"sqrt", Sqrt, "<value>"},
        {"tan", TanCmd, "<value>"},
        {"tanh", TanHCmd, "<value>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
