/*
 * Checks how words turn into option enumerators, first by calling StrToEnum directly and then
 * through operator>> on a stream. Accepted words are compared by number. Refused ones must throw
 * QZ_Util::Error, and the tests compare its whole text, so rewording a message breaks them.
 */
#include "core/transform_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {
// T cannot be deduced from the argument, so callers name the enumeration. The converted value is
// dropped because only the error text matters.
template <class T>
std::string ReadError(const std::string& word) {
    return korv_test::ErrorOf<QZ_Util::Error>([&] { QZ_Util::StrToEnum<T>(word); });
}
}  // namespace

TEST(TransformOptions, WordListsGiveTheirPositions) {
    // Both fields are int, so results from nine enumerations can share one table.
    struct Case { int value, expected; };
    using QZ_Util::StrToEnum;
    const Case cases[] = {
        {StrToEnum<PixelInterpolation>("NearestPixelInterpolation"), 0},
        {StrToEnum<PixelInterpolation>("BilinearPixelInterpolation"), 1},
        {StrToEnum<AxisMapping>("MirrorInCenter"), 10},
        {StrToEnum<AxisMapping>("MirrorInXAxisAndRotate90"), 8},
        {StrToEnum<AxisType>("NegativeY"), 3},
        {StrToEnum<Border>("BottomAndLeftBorder"), 8},
        {StrToEnum<Border>("TopBorder"), 3},
        {StrToEnum<MirrorOperation>("MirrorInCentre"), 0},
        {StrToEnum<Orientation>("Landscape"), 1},
        {StrToEnum<ShiftDir>("ShiftRight"), 1},
        {StrToEnum<TransformDirection>("ReverseT"), 1},
        {StrToEnum<ZeroOrOriginal>("KeepOriginal"), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected);
    // Ties the enumerators to the numbers their words gave above, so a word list and its
    // enumeration cannot drift apart unnoticed.
    EXPECT_EQ(static_cast<int>(AxisMapping::MirrorInCenter), 10);
    EXPECT_EQ(static_cast<int>(Border::BottomAndLeftBorder), 8);
}

TEST(TransformOptions, WordsAreExact) {
    const std::string illegal = "[StrToEnum] illegal value for parameter, value = ";
    EXPECT_EQ(ReadError<PixelInterpolation>("nearestpixelinterpolation"), illegal + "nearestpixelinterpolation");
    EXPECT_EQ(ReadError<PixelInterpolation>("Bilinear"), illegal + "Bilinear");
    // A position is no substitute for its word: 1 is where BilinearPixelInterpolation stands, yet
    // "1" is refused.
    EXPECT_EQ(ReadError<PixelInterpolation>("1"), illegal + "1");
    // Each spelling belongs to its own enumeration only.
    EXPECT_EQ(ReadError<AxisMapping>("MirrorInCentre"), illegal + "MirrorInCentre");
    EXPECT_EQ(ReadError<MirrorOperation>("MirrorInCenter"), illegal + "MirrorInCenter");
    EXPECT_EQ(ReadError<Border>(""), "[StrToEnum] empty string not allowed as value for parameter");
}

TEST(TransformOptions, StreamReader) {
    std::istringstream line("ForwardT 12");
    // Starts at the other enumerator, so the check below proves that the reader wrote to it.
    TransformDirection dir = TransformDirection::ReverseT;
    int next = 0;
    line >> dir >> next;
    EXPECT_EQ(dir, TransformDirection::ForwardT);
    EXPECT_EQ(next, 12);  // positioned right behind the word

    // The quotes belong to the extracted word, so it matches no spelling.
    std::istringstream quoted("\"ZeroImage\"");
    ZeroOrOriginal zorg = ZeroOrOriginal::KeepOriginal;
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { quoted >> zorg; }),
              "[StrToEnum] illegal value for parameter, value = \"ZeroImage\"");
    EXPECT_EQ(zorg, ZeroOrOriginal::KeepOriginal);
    // The reader marks the stream as failed besides throwing.
    EXPECT_TRUE(quoted.fail());

    // After an earlier failed extraction the word is empty, even though one follows.
    std::istringstream afterBadNumber("x NearestPixelInterpolation");
    PixelInterpolation pi = PixelInterpolation::BilinearPixelInterpolation;
    double factor = 0;
    afterBadNumber >> factor;
    EXPECT_EQ(korv_test::ErrorOf<QZ_Util::Error>([&] { afterBadNumber >> pi; }),
              "[StrToEnum] empty string not allowed as value for parameter");
    EXPECT_EQ(pi, PixelInterpolation::BilinearPixelInterpolation);
}
