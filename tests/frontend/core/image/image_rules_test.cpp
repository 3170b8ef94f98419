// Window coordinates, zoom steps, polar lines, generated names, captions and save paths.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/core/image/image_rules.h"

namespace {

using namespace Korvane;

TEST(ImageRules, WindowCoordinatesRoundTiesToEven) {
    struct Case {
        std::int32_t v, factor, expected;
    };
    // Ties go to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4, -2.5 gives
    // -2. Factor 0 returns the value unchanged. The smallest value with factor -1 has a quotient
    // of 2147483648, which does not fit 32 bits, and is expected back as it was.
    const Case cases[] = {
        {5, 2, 2}, {7, 2, 4}, {6, 2, 3}, {0, 3, 0},  {4, 3, 1},   {5, 3, 2},
        {5, 1, 5}, {-5, 2, -2}, {-7, 2, -4}, {-1, 3, 0}, {-2, 3, -1}, {9, 0, 9},
        {std::numeric_limits<std::int32_t>::min(), -1, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<std::int32_t>::max(), 1, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(ToWindow(c.v, c.factor), c.expected) << c.v << " / " << c.factor;
}

TEST(ImageRules, ZoomStepsStayWithinTheImage) {
    struct Case {
        std::int32_t factor, height, width, out, in;
    };
    // Zooming out doubles the factor but stops at the shorter side: factor 2 on 3x500 gives 3, not
    // 4. Zooming in halves it, dropping the remainder, and stops at 1, so 3 gives 1. In the last
    // row doubling would overflow 32 bits; the result must stay at the maximum.
    const Case cases[] = {
        {1, 100, 100, 2, 1},   // zooming in at 1 stays at 1
        {2, 3, 500, 3, 1},     // bounded by the height
        {4, 500, 5, 5, 2},     // bounded by the width
        {3, 100, 100, 6, 1},
        {1, 1, 1, 1, 1},
        {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 1073741823},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomOutFactor(c.factor, c.height, c.width), c.out) << c.factor;
        EXPECT_EQ(ZoomInFactor(c.factor), c.in) << c.factor;
    }
}

TEST(ImageRules, PolarLineEnds) {
    const double pi = std::acos(-1.0);
    struct Case {
        const char* what;
        double r, phi;
        ImagePoint from, to;
    };
    // The line is x * cos(phi) + y * sin(phi) = r, with x as column and y as row, in an image 20
    // high and 30 wide. The ends lie on the borders 20 and 30 themselves. The radius rounds ties
    // to even: 4.5 gives 4, 5.5 gives 6.
    const Case cases[] = {
        {"vertical at round(r)", 4.5, 0, {4, 0}, {4, 20}},
        {"horizontal at round(r)", 5.5, pi / 2, {0, 6}, {30, 6}},
        // x + y = 10 * sqrt(2) * cos(45°) ... crossing the left and top borders at 10.
        {"diagonal", 10 / std::sqrt(2.0), pi / 4, {0, 10}, {10, 0}},
        // Near the bottom right corner: x = 30 meets row 20.6 (rounds out), y = 20 meets
        // column 30.19 (rounds in); the only crossing runs to (0, 0).
        {"one crossing", 30 * std::cos(0.3) + 20.6 * std::sin(0.3), 0.3, {30, 20}, {0, 0}},
        {"no crossing", -100, pi / 4, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Starting both ends at (9, 9) shows that they are written even when the line misses the
        // image and (0, 0) is expected.
        ImagePoint from{9, 9}, to{9, 9};
        PolarLineEnds(c.r, c.phi, 20, 30, from, to);
        EXPECT_EQ(from, c.from) << c.what;
        EXPECT_EQ(to, c.to) << c.what;
    }
}

TEST(ImageRules, GeneratedNamesCountAndQuote) {
    // One counter serves all the cases and goes up with each name whatever its base, so the
    // expected numbers depend on the order of the rows.
    ImageNumbers numbers;
    struct Case {
        const char* base;
        const char* expected;
    };
    // An old "%" with its digits is replaced, so "lena%3" becomes "lena%2" as the second name. A
    // bare "%" at the end counts as an old number too. A name with a blank is put in quotes with
    // the number inside them.
    const Case cases[] = {
        {"clipboard", "clipboard%1"},
        {"lena%3", "lena%2"},
        {"my pic.bmp", "\"my pic.bmp%3\""},
        {"ends%", "ends%4"},
        {"\"a b%7\"", "\"a b%5\""},
        {"\"quoted\"", "\"quoted\"%6"},  // the number follows the closing quote
    };
    for (const Case& c : cases) EXPECT_EQ(numbers.NewImageName(c.base), c.expected) << c.base;
}

TEST(ImageRules, CaptionsAndPrefixes) {
    EXPECT_EQ(ImageCaption("a", "ByteImage", "Default", 2, false), "a (ByteImage Default) R=2");
    EXPECT_EQ(ImageCaption("a", "ByteImage", "Clip", 1, true), "a (MC ByteImage Clip) R=1");
    // The prefix is removed where it first occurs, not just at the start. The trailing "2nd"
    // stays, as no blank follows it.
    EXPECT_EQ(WithoutPrefix("*S 2nd a 2nd", "2nd "), "*S a 2nd");
    EXPECT_EQ(WithoutPrefix("a", "3rd "), "a");
    EXPECT_TRUE(IsImageTypeWord("YUV161616Image"));
    // Type words are matched with their exact case.
    EXPECT_FALSE(IsImageTypeWord("byteimage"));
}

TEST(ImageRules, SavePathsByFileName) {
    struct Case {
        const char* file;
        SaveKind kind;
    };
    // An ending counts anywhere in the name, and the order of the checks decides between two:
    // ".bmp" wins over ".npy" and ".qza" over ".png". ".bmp" must be in lower case while ".png"
    // may be in either. Names that match none are saved as an image stream.
    const Case cases[] = {
        {"/x/a.bmp", SaveKind::DisplayBitmap}, {"a.bmp.npy", SaveKind::DisplayBitmap}, {"a.BMP", SaveKind::ImageStream},
        {"a.npy", SaveKind::NumPy},            {"a.qza", SaveKind::TextImage},         {"a.qz", SaveKind::ImageStream},
        {"/x/a.png", SaveKind::Png},           {"A.PNG", SaveKind::Png},               {"a.qza.png", SaveKind::TextImage},
        {"a.png.qz", SaveKind::Png},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveKindOf(c.file), c.kind) << c.file;
    // Outer blanks go first, then the quotes; the blank inside the name stays.
    EXPECT_EQ(ProposedFileName("  \"my pic\"  "), "my pic");
    EXPECT_EQ(ProposedFileName("plain"), "plain");
    EXPECT_EQ(FileNameOnly("/tmp/x/lena.qz"), "lena.qz");
    EXPECT_EQ(FileNameOnly("lena.qz"), "lena.qz");
}

}  // namespace
