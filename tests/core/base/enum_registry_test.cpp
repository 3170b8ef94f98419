#include "core/base/enum_registry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/image_classes.h"
#include "parallel/op_code.h"

using namespace QZ_Util;

namespace {
enum class TwoWords { UseX, UseY };
enum class NeverRegistered { A };
}  // namespace
template <>
struct QZ_Util::EnumNames<TwoWords> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::UseXOrY";
    static constexpr const char* list = "UseX UseY ";  // the trailing blank is part of the real list
};

template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const QZ_Util::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(EnumRegistry, ConversionsBothWays) {
    EXPECT_EQ(StrToEnum<Connected>("FourConnected"), 1);
    EXPECT_EQ(EnumToStr<Connected>(2), "NotConnected");
    EXPECT_EQ(StrToEnum<TwoWords>("UseY"), 1);
    EXPECT_EQ(GetEnumRegistry().Find("enum QZ_Korvcore_V3::UseXOrY")->size(), 2u);
    EXPECT_EQ(EnumToStr<QZ_Korvcore_V3::OpCode>(QZ_Korvcore_V3::OpCode::ZoomNearest), "ZoomNearest");
    EXPECT_EQ(StrToEnum<QZ_Korvcore_V3::OpCode>("NrOfOpCodes"), 228);
}

TEST(EnumRegistry, ErrorTexts) {
    struct Case { std::string text, expected; };
    const Case cases[] = {
        {ErrorOf([] { StrToEnum<Connected>("fourconnected"); }),
         "[StrToEnum] illegal value for parameter, value = fourconnected"},
        {ErrorOf([] { StrToEnum<Connected>(""); }), "[StrToEnum] empty string not allowed as value for parameter"},
        {ErrorOf([] { EnumToStr<Connected>(3); }), "[EnumToStr] illegal value for enum Connected 3"},
        {ErrorOf([] { EnumToStr<Connected>(-1); }), "[EnumToStr] illegal value for enum Connected -1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
    const std::string key = std::string("enum ") + typeid(NeverRegistered).name();
    EXPECT_EQ(ErrorOf([] { StrToEnum<NeverRegistered>("A"); }), "[StrToEnum] " + key + " is not registered");
    EXPECT_EQ(ErrorOf([] { EnumToStr<NeverRegistered>(0); }), "[EnumToStr] " + key + " is not registered");
}

TEST(EnumRegistry, StreamOperators) {
    std::istringstream good("FourConnected");
    Connected c = EightConnected;
    good >> c;
    EXPECT_EQ(c, FourConnected);
    EXPECT_FALSE(good.bad());

    std::istringstream unknown("Connected");
    EXPECT_THROW(unknown >> c, QZ_Util::Error);
    EXPECT_TRUE(unknown.bad());

    std::istringstream blanks("   ");
    EXPECT_EQ(ErrorOf([&] { blanks >> c; }), "[StrToEnum] empty string not allowed as value for parameter");
    EXPECT_TRUE(blanks.bad());

    std::ostringstream out;
    out << NotConnected;
    EXPECT_EQ(out.str(), "NotConnected");
}
