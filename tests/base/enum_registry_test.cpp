/*
 * Checks the mapping between enum constants and their names, which a registry holds for each enum
 * type, and the stream operators that use it. Failing lookups are compared by their exact error
 * text, caught through ErrorOf. The library's enums are expected to be registered before the tests
 * run, while one enum declared here is registered inside its test and another is left out to show
 * the errors for an unknown type.
 */
#include "base/enum_registry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/color_channels.h"
#include "core/coordinates.h"
#include "core/display_lut.h"
#include "core/image_classes.h"
#include "core/image_io.h"
#include "ops/convert/cfa_conversion.h"
#include "parallel/op_code.h"
#include "tests/support/error_text.h"

using namespace QZ_Util;
using namespace QZ_Korvcore_V3;

namespace enum_test {
// Must stay unregistered, because ErrorTexts expects the not-registered messages for it.
enum class NeverRegistered { A };
enum class LateList { First, Second };
}  // namespace enum_test

namespace {
// Asks for the names of 0, 1, 2 and so on until EnumToStr throws, which is the only way out of the
// loop. The length of the result is therefore the number of registered names, and an unregistered
// enum gives an empty list.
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
    // Values count from 0 in list order, so FourConnected, the second name, is 1.
    EXPECT_EQ(StrToEnum<Connected>("FourConnected"), 1);
    EXPECT_EQ(EnumToStr<Connected>(2), "NotConnected");
    EXPECT_EQ(StrToEnum<IOType>("AsciiIO"), 1);
    EXPECT_EQ(EnumToStr<CFAType>(1), "BayerGR");
    EXPECT_EQ(EnumToStr(DisplayLUT::Labelled), "Labelled");  // a value of the enum itself
    EXPECT_EQ(EnumToStr<OpCode>(OpCode::ZoomNearest), "ZoomNearest");
    EXPECT_EQ(StrToEnum<OpCode>("NrOfOpCodes"), 228);
}

TEST(EnumRegistry, ErrorTexts) {
    // The failing indices sit right at the ends of the lists: 2 is the first past IOType's two
    // names, 3 the first past Connected's three, and -1 is just below the range.
    struct Case { std::string text, expected; };
    const Case cases[] = {
        {korv_test::ErrorOf<QZ_Util::Error>([] { StrToEnum<IOType>("binio"); }), "[StrToEnum] illegal value for parameter, value = binio"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { StrToEnum<Connected>(""); }), "[StrToEnum] empty string not allowed as value for parameter"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { EnumToStr<IOType>(2); }), "[EnumToStr] illegal value for enum QZ_Korvcore_V3::IOType 2"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { EnumToStr<IOType>(-1); }), "[EnumToStr] illegal value for enum QZ_Korvcore_V3::IOType -1"},
        {korv_test::ErrorOf<QZ_Util::Error>([] { EnumToStr(static_cast<DisplayLUT>(7)); }),
         "[EnumToStr] illegal value for enum QZ_Korvcore_V3::DisplayLUT 7"},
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
    // ErrorOf has to catch within this statement, since an exception may not leave an OpenMP
    // region. The single thread also means that error has one writer.
    error = korv_test::ErrorOf<QZ_Util::Error>([] { StrToEnum<IOType>("x"); });
    EXPECT_EQ(error, "[StrToEnum] illegal value for parameter, value = x");
}

TEST(EnumRegistry, RegisterEnumNamesReplacesTheList) {
    // Blanks before, between and after the names only separate them, so this gives exactly two
    // names.
    RegisterEnumNames<enum_test::LateList>("  First   Second ");
    EXPECT_EQ(NamesOf<enum_test::LateList>(), (std::vector<std::string>{"First", "Second"}));
    // Registering again drops the old list instead of adding to it: index 1 is no longer valid and
    // NamesOf stops after One.
    RegisterEnumNames<enum_test::LateList>("One");
    EXPECT_EQ(NamesOf<enum_test::LateList>(), std::vector<std::string>{"One"});
    EXPECT_NE(GetEnumRegistry().Find("enum enum_test::LateList"), nullptr);
}

// Pins the order as well as the spelling, because a name's position is the number it converts to;
// reordering a list would change those numbers.
TEST(EnumRegistry, StartUpRegistrations) {
    using Names = std::vector<std::string>;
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

    // The constants carry the values of their names.
    EXPECT_EQ(StrToEnum<DisplayLUT>("FloatLog"), static_cast<int>(DisplayLUT::FloatLog));
    EXPECT_EQ(StrToEnum<CoordConversion>("CConv_Round"), static_cast<int>(CoordConversion::CConv_Round));
    EXPECT_EQ(StrToEnum<CFAType>("BayerRG"), static_cast<int>(CFAType::BayerRG));
    EXPECT_EQ(StrToEnum<YUVColor>("V"), static_cast<int>(YUVColor::V));
    EXPECT_EQ(StrToEnum<HSVColor>("Saturation"), static_cast<int>(HSVColor::Saturation));
    // The lookup key is the word enum and the qualified type name; Connected is keyed without a
    // namespace.
    EXPECT_EQ(GetEnumRegistry().Find("enum QZ_Korvcore_V3::CFAType")->size(), 4u);
    EXPECT_EQ(GetEnumRegistry().Find("enum Connected")->size(), 3u);
}

TEST(EnumRegistry, StreamOperators) {
    std::istringstream good("FourConnected");
    // Starts at a value other than the expected one, so an extraction that stored nothing would be
    // noticed.
    Connected c = Connected::EightConnected;
    good >> c;
    EXPECT_EQ(c, Connected::FourConnected);
    // Tests bad() and not good(), because reading a word up to the end of the text may set eofbit,
    // which is no error.
    EXPECT_FALSE(good.bad());

    // Connected is the name of the type and not of a constant, so the lookup fails. The operator
    // must then do both: mark the stream bad and let the registry's error through.
    std::istringstream unknown("Connected");
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { unknown >> c; }), "[StrToEnum] illegal value for parameter, value = Connected");
    EXPECT_TRUE(unknown.bad());

    // Skipping the blanks leaves no word, so the conversion gets an empty name and reports that.
    std::istringstream blanks("   ");
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { blanks >> c; }), "[StrToEnum] empty string not allowed as value for parameter");
    EXPECT_TRUE(blanks.bad());

    std::istringstream words("AsciiIO Red");
    IOType ioType = IOType::BinIO;
    RGBColor colour = RGBColor::Blue;
    words >> ioType >> colour;
    EXPECT_EQ(ioType, IOType::AsciiIO);
    EXPECT_EQ(colour, RGBColor::Red);

    std::ostringstream out;
    out << Connected::NotConnected << ' ' << IOType::AsciiIO << ' ' << CoordConversion::CConv_LeftBotom;
    EXPECT_EQ(out.str(), "NotConnected AsciiIO CConv_LeftBotom");
}

TEST(EnumRegistry, StreamRaisingOnBadStillPassesTheRegistryError) {
    // Differs from Red only in case, which is enough to make the lookup fail.
    std::istringstream in("red");
    // With badbit in the mask, setting that bit makes the stream throw std::ios_base::failure. The
    // caller must still receive the registry's error, with the bit set.
    in.exceptions(std::ios::badbit);
    RGBColor colour = RGBColor::Blue;
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { in >> colour; }), "[StrToEnum] illegal value for parameter, value = red");
    EXPECT_TRUE(in.bad());
}
