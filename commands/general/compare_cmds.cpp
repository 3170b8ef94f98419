// Comparison and test commands: an "is" command answers true or false; its "test" partner
// answers nothing when the comparison holds and fails with both sides shown when it does not.

#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/string_utils.h"
#include "commands/general/general_rows.h"
#include "commands/general/word_args.h"
#include "core/coordinates.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {

using QZ_Util::StrToFloat;

// The two variable names and, for the "same" commands, the tolerance.
struct CompareArgs {
    std::string first;
    std::string second;
    double diff = 0.0;
};

// Reads the variable names, and for withDiff the tolerance, before one CheckInput covers them all.
// ReferenceName then turns the two words into variable names, so it works on words that were
// really read.
CompareArgs ReadCompareArgs(std::istream& args, const char* operation, bool withDiff) {
    std::string first;
    std::string second;
    CompareArgs a;
    args >> first >> second;
    // Without withDiff nothing more is extracted: a third read on a two-argument command would hit
    // the end of the input and fail the stream. diff then stays 0.0, and EqualVar and EqualArray
    // don't look at it.
    if (withDiff) args >> a.diff;
    CheckInput(args, operation);
    a.first = ReferenceName(first, operation);
    a.second = ReferenceName(second, operation);
    return a;
}

// A comparison gives no text when it holds, else the message its test command fails with.
using Outcome = std::optional<std::string>;

// Compares the stored texts character by character without any conversion, so "1.0" and "1" are
// not equal here although SameVar with a tolerance of 0 accepts them.
Outcome EqualVar(const CompareArgs& a, KorvsysCmdInt* ws) {
    const std::string first = ws->GetVar(a.first);
    const std::string second = ws->GetVar(a.second);
    if (first == second) return std::nullopt;
    return "not equal: '" + first + "' != '" + second + "'";
}

// Converts both texts to numbers and accepts a difference up to and including diff: 2 and 2.5 with
// diff 0.5 are the same, with diff 0.4 they are not. The message shows the converted numbers
// rather than the stored texts.
Outcome SameVar(const CompareArgs& a, KorvsysCmdInt* ws) {
    const std::string firstText = ws->GetVar(a.first);
    const std::string secondText = ws->GetVar(a.second);
    const double first = StrToFloat(firstText);
    const double second = StrToFloat(secondText);
    if (std::fabs(first - second) <= a.diff) return std::nullopt;
    return "not the same: '" + QZ_Util::FloatToStr(first) + "' != '" + QZ_Util::FloatToStr(second) +
           "'";
}

// Arrays of different sizes fail before any element is looked at; otherwise the first pair
// that fails is reported and the elements after it are never converted.
template <class ElementsHold>
Outcome CompareArrays(const CompareArgs& a, KorvsysCmdInt* ws, const std::string& failure, ElementsHold holds) {
    // ws fills both vectors before any comparison. If both come back empty the loop doesn't run
    // and the arrays count as matching.
    std::vector<std::string> first;
    std::vector<std::string> second;
    ws->GetArray(a.first, first);
    ws->GetArray(a.second, second);
    // This test also guards the loop below, which runs to the size of first and indexes second
    // with the same i.
    if (first.size() != second.size()) return failure + "sizes";
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The index in the message counts from 0: for {a, b} against {a, c} EqualArray gives "not
        // equal at index: 1". The failure prefix brings its own trailing space.
        if (!holds(first[i], second[i])) return failure + "at index: " + std::to_string(i);
    }
    return std::nullopt;
}

Outcome EqualArray(const CompareArgs& a, KorvsysCmdInt* ws) {
    return CompareArrays(a, ws, "not equal ",
                         [](const std::string& x, const std::string& y) { return x == y; });
}

Outcome SameArray(const CompareArgs& a, KorvsysCmdInt* ws) {
    // The lambda needs a for its tolerance; holding it by reference is enough because
    // CompareArrays calls the lambda before it returns. Elements are compared as numbers, with the
    // limit included as in SameVar.
    return CompareArrays(a, ws, "not the same ", [&a](const std::string& x, const std::string& y) {
        const double first = StrToFloat(x);
        return std::fabs(first - StrToFloat(y)) <= a.diff;
    });
}

// The coordinate comparisons: the "is" command is strict, the test inclusive.
template <bool strict>
Outcome SameCoord2D(const CompareArgs& a, KorvsysCmdInt* ws) {
    // Both coordinates are converted before the distance is taken, so a text that StrToCoord2D
    // rejects by throwing ends the command instead of counting as a difference.
    const std::string firstText = ws->GetVar(a.first);
    const std::string secondText = ws->GetVar(a.second);
    const Coord2D first = StrToCoord2D(firstText);
    const Coord2D second = StrToCoord2D(secondText);
    const double dx = first.x - second.x;
    const double dy = first.y - second.y;
    // Straight-line distance, not a limit for x and y separately: (0,0) and (3,4) are 5 apart, so
    // a diff of 4 fails although neither axis differs by more than 4.
    const double distance = std::sqrt(dx * dx + dy * dy);
    // The two forms differ just at the limit. With distance 5 and diff 5 the strict form reports a
    // difference and the inclusive one holds, so IsSameCoord2D answers false where TestSameCoord2D
    // passes.
    if (strict ? distance < a.diff : distance <= a.diff) return std::nullopt;
    return "not the same: '" + Coord2DToStr(first) + "' != '" + Coord2DToStr(second) + "'";
}

// The three-axis counterpart of SameCoord2D with the same strict switch: (0,0,0) and (1,2,2) are 3
// apart, so a diff of 3 holds for the inclusive form and not for the strict one.
template <bool strict>
Outcome SameCoord3D(const CompareArgs& a, KorvsysCmdInt* ws) {
    const std::string firstText = ws->GetVar(a.first);
    const std::string secondText = ws->GetVar(a.second);
    const Coord3D first = StrToCoord3D(firstText);
    const Coord3D second = StrToCoord3D(secondText);
    const double dx = first.x - second.x;
    const double dy = first.y - second.y;
    const double dz = first.z - second.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (strict ? distance < a.diff : distance <= a.diff) return std::nullopt;
    return "not the same: '" + Coord3DToStr(first) + "' != '" + Coord3DToStr(second) + "'";
}

using Comparison = Outcome (*)(const CompareArgs&, KorvsysCmdInt*);

// Turns a comparison into a yes-no answer: an empty Outcome becomes true, and a message becomes
// false and is dropped. Exceptions from reading the arguments or converting values pass through,
// so bad input is an error and not a "false".
template <Comparison compare>
void Is(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws, const char* operation, bool withDiff) {
    reply << QZ_Util::BoolToStr(!compare(ReadCompareArgs(args, operation, withDiff), ws).has_value());
}

// Runs a comparison for its failure: the message is raised under the command's name, and a
// comparison that holds leaves no trace. This form takes no reply stream, which is why the test
// handlers below leave theirs unnamed.
template <Comparison compare>
void Test(std::istream& args, KorvsysCmdInt* ws, const char* operation, bool withDiff) {
    if (const Outcome failure = compare(ReadCompareArgs(args, operation, withDiff), ws)) throw Error(operation, *failure);
}

// The handlers from here on give Is and Test the signature the row table needs. Each fixes the
// comparison, the name used in errors and whether a tolerance is read. That last flag must match
// the comparison: a "same" comparison given false would run with a tolerance of 0.
void IsEqualVar(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Is<EqualVar>(args, reply, ws, "IsEqualVar", false);
}
void TestEqualVar(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Test<EqualVar>(args, ws, "TestEqualVar", false);
}
void IsSameVar(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Is<SameVar>(args, reply, ws, "IsSameVar", true);
}
void TestSameVar(std::istream& args, std::ostream&, KorvsysCmdInt* ws) { Test<SameVar>(args, ws, "TestSameVar", true); }
void IsEqualArray(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Is<EqualArray>(args, reply, ws, "IsEqualArray", false);
}
void TestEqualArray(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Test<EqualArray>(args, ws, "TestEqualArray", false);
}
void IsSameArray(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Is<SameArray>(args, reply, ws, "IsSameArray", true);
}
void TestSameArray(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Test<SameArray>(args, ws, "TestSameArray", true);
}
// Takes the strict form, while TestSameCoord2D below takes the inclusive one; the 3D pair is split
// the same way. Swapping the template argument changes the answer for distances exactly at the
// tolerance.
void IsSameCoord2D(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Is<SameCoord2D<true>>(args, reply, ws, "IsSameCoord2D", true);
}
void TestSameCoord2D(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Test<SameCoord2D<false>>(args, ws, "TestSameCoord2D", true);
}
void IsSameCoord3D(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Is<SameCoord3D<true>>(args, reply, ws, "IsSameCoord3D", true);
}
void TestSameCoord3D(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Test<SameCoord3D<false>>(args, ws, "TestSameCoord3D", true);
}

}  // namespace

// Pairs the lower-case command names with their handlers and usage texts. The rows have static
// storage, so they outlive this call. A usage text that lists <diff> belongs to a handler that
// passes true for withDiff.
CmdIntRows CompareCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"isequalvar", IsEqualVar, "<&varName1><&varName2>"},
        {"testequalvar", TestEqualVar, "<&varName1><&varName2>"},
        {"testsamevar", TestSameVar, "<&varName1><&varName2> <diff>"},
        {"issamevar", IsSameVar, "<&varName1><&varName2> <diff>"},
        {"isequalarray", IsEqualArray, "<&varName1><&varName2>"},
        {"testequalarray", TestEqualArray, "<&varName1><&varName2>"},
        {"issamearray", IsSameArray, "<&varName1><&varName2> <diff>"},
        {"testsamearray", TestSameArray, "<&varName1><&varName2> <diff>"},
        {"issamecoord2d", IsSameCoord2D, "<&c1> <&c2> <diff>"},
        {"testsamecoord2d", TestSameCoord2D, "<&c1> <&c2> <diff>"},
        {"issamecoord3d", IsSameCoord3D, "<&c1> <&c2> <diff>"},
        {"testsamecoord3d", TestSameCoord3D, "<&c1> <&c2> <diff>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
