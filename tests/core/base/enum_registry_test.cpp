/*
 * Checks the conversions between enum values and their names, by function and by stream, together
 * with the exact error texts. The names sit in one registry that all tests share, under keys such
 * as "enum QZ_Korvcore_V3::EchoMode", and a value is the position of its name in the list. The
 * library's enums are expected to be registered before any test runs. LateList is registered by
 * its own test, while NeverRegistered has to stay out of the registry because the error test
 * relies on that.
 */
#include "core/base/enum_registry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/core_enums.h"
#include "core/image_classes.h"
#include "parallel/op_code.h"
#include "tests/support/error_text.h"

using namespace QZ_Util;
using namespace QZ_Korvcore_V3;

namespace enum_test {
// Both enums live in a named namespace because the qualified name appears in the error texts and
// in the registry key.
enum class NeverRegistered { A };
enum class LateList { First, Second };
}  // namespace enum_test

namespace {
// Counts up from 0 until EnumToStr throws, so the error is the normal end of the list. For
// LogMode, 0 and 1 give names and 2 ends the loop; an enum that is not registered gives an empty
// vector.
template <class T>
std::vector<std::string> NamesOf() {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        try {
            names.push_back(EnumToStr<T>(i));
        } catch (const QZ_Util::Error&) {
            return names;
        }
    }
}
}  // namespace

TEST(EnumRegistry, ConversionsBothWays) {
    EXPECT_EQ(StrToEnum<Connected>("FourConnected"), 1);
    EXPECT_EQ(EnumToStr<Connected>(2), "NotConnected");
    EXPECT_EQ(StrToEnum<EchoMode>("EchoOff"), 1);
    EXPECT_EQ(EnumToStr<LogMode>(1), "LogCSV");
    EXPECT_EQ(EnumToStr<OpCode>(OpCode::ZoomNearest), "ZoomNearest");
    // The closing entry is registered like any other name, and its value equals the number of
    // names ahead of it. A code added before it changes this number.
    EXPECT_EQ(StrToEnum<OpCode>("NrOfOpCodes"), 228);
}

TEST(EnumRegistry, ErrorTexts) {
    struct Case { std::string text, expected; };
    // Each failing call runs while the array is being built, and its text is kept for the loop
    // below. The cases cover a name in the wrong case, the first value past the end, a negative
    // value and an enum without a list.
    const Case cases[] = {
        {korv_test::ErrorOf<QZ_Util::Error>([] { StrToEnum<EchoMode>("echooff"); }), "[StrToEnum] illegal value for parameter, value = echooff"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { StrToEnum<Connected>(""); }), "[StrToEnum] empty string not allowed as value for parameter"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { EnumToStr<LogMode>(2); }), "[EnumToStr] illegal value for enum QZ_Korvcore_V3::LogMode 2"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { EnumToStr<LogMode>(-1); }), "[EnumToStr] illegal value for enum QZ_Korvcore_V3::LogMode -1"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { EnumToStr<Connected>(3); }), "[EnumToStr] illegal value for enum Connected 3"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { StrToEnum<enum_test::NeverRegistered>("A"); }),
         "[StrToEnum] enum enum_test::NeverRegistered is not registered"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { EnumToStr<enum_test::NeverRegistered>(0); }),
         "[EnumToStr] enum enum_test::NeverRegistered is not registered"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(EnumRegistry, ConversionsRaiseAtOnceInsideParallelRegion) {
    std::string error;
#pragma omp parallel num_threads(1)
    // An exception may not leave an OpenMP region, so ErrorOf has to catch it in here. The text
    // arriving at all shows that the conversion threw and did not put the error off until after
    // the region.
    error = korv_test::ErrorOf<QZ_Util::Error>([] { StrToEnum<EchoMode>("x"); });
    EXPECT_EQ(error, "[StrToEnum] illegal value for parameter, value = x");
}

TEST(EnumRegistry, RegisterEnumNamesReplacesTheList) {
    // Runs of blanks, also at either end, separate names without adding empty ones.
    RegisterEnumNames<enum_test::LateList>("  First   Second ");
    EXPECT_EQ(NamesOf<enum_test::LateList>(), (std::vector<std::string>{"First", "Second"}));
    // The second call drops the old list instead of adding to it, so Second is gone and value 1 is
    // illegal again.
    RegisterEnumNames<enum_test::LateList>("One");
    EXPECT_EQ(NamesOf<enum_test::LateList>(), std::vector<std::string>{"One"});
    EXPECT_NE(GetEnumRegistry().Find("enum enum_test::LateList"), nullptr);
}

TEST(EnumRegistry, StartUpRegistrations) {
    using Names = std::vector<std::string>;
    // These lists fix the order as well as the spelling: moving a name changes the value it
    // converts to.
    EXPECT_EQ(NamesOf<EchoMode>(), (Names{"EchoOn", "EchoOff"}));
    EXPECT_EQ(NamesOf<LogMode>(), (Names{"LogNormal", "LogCSV"}));
    EXPECT_EQ(NamesOf<IOType>(), (Names{"BinIO", "AsciiIO"}));
    EXPECT_EQ(NamesOf<CFAType>(), (Names{"BayerGB", "BayerGR", "BayerBG", "BayerRG"}));
    EXPECT_EQ(NamesOf<Connected>(), (Names{"EightConnected", "FourConnected", "NotConnected"}));
    EXPECT_EQ(NamesOf<DisplayLUT>(),
              (Names{"Default", "Stretch", "Clip", "Binary", "Labelled", "FloatLinear", "FloatLog"}));
    EXPECT_EQ(NamesOf<CoordConversion>(),
              (Names{"CConv_LeftTop", "CConv_RightTop", "CConv_LeftBotom", "CConv_RightBotom", "CConv_Round"}));
    EXPECT_EQ(NamesOf<UseXOrY>(), (Names{"UseX", "UseY"}));  // the list's trailing blank adds no name
    EXPECT_EQ(NamesOf<RGBColor>(), (Names{"Red", "Green", "Blue"}));
    EXPECT_EQ(NamesOf<HSVColor>(), (Names{"Hue", "Saturation", "Value"}));
    EXPECT_EQ(NamesOf<YUVColor>(), (Names{"Y", "U", "V"}));
    EXPECT_EQ(NamesOf<PyReturnType>(), (Names{"None", "String", "Integer", "Float", "Bool"}));

    // The constants carry the values of their names.
    EXPECT_EQ(StrToEnum<DisplayLUT>("FloatLog"), FloatLog);
    // The names in this group are the last of their lists, so a name added or lost ahead of one
    // shifts its value away from the constant.
    EXPECT_EQ(StrToEnum<CoordConversion>("CConv_Round"), CConv_Round);
    EXPECT_EQ(StrToEnum<PyReturnType>("Bool"), Bool);
    EXPECT_EQ(StrToEnum<CFAType>("BayerRG"), BayerRG);
    EXPECT_EQ(StrToEnum<YUVColor>("V"), V);
    EXPECT_EQ(GetEnumRegistry().Find("enum QZ_Korvcore_V3::EchoMode")->size(), 2u);
}

TEST(EnumRegistry, StreamOperators) {
    std::istringstream good("FourConnected");
    // Starts at a value other than the expected one, so that a read which leaves it alone fails
    // the check.
    Connected c = EightConnected;
    good >> c;
    EXPECT_EQ(c, FourConnected);
    EXPECT_FALSE(good.bad());

    // The word is part of all three names but equals none of them; only a whole name is accepted.
    std::istringstream unknown("Connected");
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { unknown >> c; }), "[StrToEnum] illegal value for parameter, value = Connected");
    // The operator marks the stream bad in addition to throwing.
    EXPECT_TRUE(unknown.bad());

    // The blanks are skipped and no word follows, which is reported as an empty name.
    std::istringstream blanks("   ");
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { blanks >> c; }), "[StrToEnum] empty string not allowed as value for parameter");
    EXPECT_TRUE(blanks.bad());

    std::istringstream words("LogCSV Red");
    LogMode mode = LogNormal;
    RGBColor colour = Blue;
    // Each read takes one word, so enums of different types can follow one another in a stream.
    words >> mode >> colour;
    EXPECT_EQ(mode, LogCSV);
    EXPECT_EQ(colour, Red);

    std::ostringstream out;
    out << NotConnected << ' ' << LogCSV << ' ' << CConv_LeftBotom;
    EXPECT_EQ(out.str(), "NotConnected LogCSV CConv_LeftBotom");
}

TEST(EnumRegistry, StreamRaisingOnBadStillPassesTheRegistryError) {
    std::istringstream in("red");
    // With this mask, setting badbit makes the stream throw std::ios_base::failure. The operator
    // must still let the registry's error out, since that one names the illegal value.
    in.exceptions(std::ios::badbit);
    RGBColor colour = Blue;
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { in >> colour; }), "[StrToEnum] illegal value for parameter, value = red");
    EXPECT_TRUE(in.bad());
}
