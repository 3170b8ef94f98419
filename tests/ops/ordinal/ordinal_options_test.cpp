/*
 * Reads option enums from text streams and checks both outcomes, the value a word stands for and
 * the error for a wrong or missing word. The helper folds the two into one string, so a test
 * compares either a decimal number or an error text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ops/ordinal/ordinal_options.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
// The value read from `line`, or the error text.
template <class E>
std::string Read(const std::string& line) {
    std::istringstream is(line);
    E value{};
    const std::string error = ErrorOf<QZ_Util::Error>([&] { is >> value; });
    return error == korv_test::kNoError ? std::to_string(static_cast<int>(value)) : error;
}
}  // namespace

TEST(OrdinalOptions, EveryWordAtItsPosition) {
    EXPECT_EQ(Read<BinningMode>("AverageBinning"), "0");
    EXPECT_EQ(Read<BinningMode>("SumBinning"), "1");
    EXPECT_EQ(Read<ObjectBrightness>("DarkObject"), "0");
    EXPECT_EQ(Read<ObjectBrightness>("BrightObject"), "1");
    const char* views[] = {"Left", "Right", "Top", "Bottom", "Back", "Front"};
    // The array index is the expected number, so the words must stay in the enum's numeric order:
    // "Top" at index 2 must read as "2".
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Read<ViewPoint>(views[i]), std::to_string(i));
    EXPECT_EQ(QZ_Util::EnumToStr(ViewPoint::Front), "Front");
}

TEST(OrdinalOptions, WrongAndMissingWords) {
    EXPECT_EQ(Read<ViewPoint>("front"), "[StrToEnum] illegal value for parameter, value = front");
    EXPECT_EQ(Read<ObjectBrightness>("BRIGHTOBJECT"), "[StrToEnum] illegal value for parameter, value = BRIGHTOBJECT");
    // Blanks hold no word, so the error is the one for an empty string and quotes nothing.
    EXPECT_EQ(Read<BinningMode>("   "), "[StrToEnum] empty string not allowed as value for parameter");
    // The word is converted even after an earlier argument failed, and the stream ends bad.
    std::istringstream is("x DarkObject");
    // "x" is no number, so this read sets the fail state and later reads extract nothing, although
    // DarkObject is still in the stream.
    int number = 0;
    is >> number;
    // Starts as the other enumerator, so a word stored despite the error would show.
    ObjectBrightness value = ObjectBrightness::BrightObject;
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { is >> value; }),
              "[StrToEnum] empty string not allowed as value for parameter");
    // The failed number sets only failbit; badbit must come from reading the enum.
    EXPECT_TRUE(is.bad());
    EXPECT_EQ(value, ObjectBrightness::BrightObject);
}
