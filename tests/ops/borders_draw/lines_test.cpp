/*
 * Checks DrawLines and DrawPolygon by drawing with value 1 into fresh images and comparing the set
 * pixels with lists, pictures or BresenhamLine. Points are (x, y), while images are built as
 * (height, width). Both functions check as they go, so an error leaves the earlier lines or edges
 * in place, and the tests fix that partial result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "core/line_geometry.h"
#include "ops/borders_draw/lines.h"
#include "tests/ops/borders_draw/picture.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::Drawn;
using korv_test::ErrorOf;
using korv_test::Picture;
using korv_test::PictureOf;

namespace {
template <class Img>
class LinesTest : public ::testing::Test {};
TYPED_TEST_SUITE(LinesTest, korv_test::AllImageClasses);

// Orders by row, then column, the order in which DrawnPixels scans, so the two vectors can be
// compared directly. Duplicates are kept, so a pixel listed twice would fail the comparison.
std::vector<XYCoord> Sorted(std::vector<XYCoord> v) {
    std::sort(v.begin(), v.end(), [](XYCoord a, XYCoord b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return v;
}

std::vector<XYCoord> DrawnPixels(const ByteImage& img) {
    std::vector<XYCoord> pixels;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.PixelAt(x, y) == 1) pixels.push_back({x, y});
    return pixels;
}
}  // namespace

// Each line drawn in both directions sets the same pixels.
TEST(DrawLines, ExamplesInBothDirections) {
    const struct {
        XYCoord a, b;
        std::vector<XYCoord> pixels;
    } cases[] = {
        {{0, 0}, {2, 1}, {{0, 0}, {1, 0}, {2, 1}}},
        {{2, 0}, {0, 1}, {{2, 0}, {0, 1}, {1, 1}}},
        {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{1, 0}, {1, 3}, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {{0, 3}, {1, 0}, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
        {{2, 2}, {2, 2}, {{2, 2}}},
    };
    for (const auto& c : cases) {
        for (bool reversed : {false, true}) {
            ByteImage img(4, 5);
            const XYLine line = reversed ? XYLine{c.b, c.a} : XYLine{c.a, c.b};
            DrawLines<unsigned char>(img, {line}, 1, ZeroOrOriginal::KeepOriginal);
            EXPECT_EQ(DrawnPixels(img), Sorted(c.pixels))
                << "(" << line.start.x << "," << line.start.y << ") to (" << line.end.x << "," << line.end.y << ")";
        }
    }
}

TEST(DrawLines, AgreesWithTheDigitalLineOfTheCoordinates) {
    std::mt19937 random(5);
    // Coordinates run from 0 to 39 in a 40 by 40 image, so no line is refused. The generator's
    // seed is fixed, which makes a failure repeatable.
    std::uniform_int_distribution<int> coord(0, 39);
    for (int trial = 0; trial < 2000; ++trial) {
        const XYCoord a{coord(random), coord(random)}, b{coord(random), coord(random)};
        ByteImage img(40, 40);
        DrawLines<unsigned char>(img, {XYLine{a, b}}, 1, ZeroOrOriginal::KeepOriginal);
        ASSERT_EQ(DrawnPixels(img), Sorted(BresenhamLine(a, b)))
            << "(" << a.x << "," << a.y << ") to (" << b.x << "," << b.y << ")";
    }
}

TEST(DrawLines, ALineOutsideStopsTheTable) {
    // With 5 columns and 4 rows, each bad point breaks exactly one limit: x too large, y too
    // large, x negative, y negative.
    for (const XYCoord bad : {XYCoord{5, 0}, XYCoord{0, 4}, XYCoord{-1, 0}, XYCoord{0, -1}}) {
        ByteImage img(4, 5);
        const XYLineTab lines = {{{0, 0}, {4, 0}}, {{0, 1}, {4, 1}}, {{0, 2}, bad}, {{0, 3}, {4, 3}}};
        EXPECT_EQ(ErrorOf([&] { DrawLines<unsigned char>(img, lines, 1, ZeroOrOriginal::KeepOriginal); }),
                  "[DrawLines] line 2 outside image");
        EXPECT_EQ(PictureOf<unsigned char>(img, 1), (Picture{"#####", "#####", ".....", "....."}));
    }
    ByteImage img(2, 2);
    EXPECT_EQ(ErrorOf([&] {
                  DrawLines<unsigned char>(img, {{{2, 0}, {0, 0}}}, 1, ZeroOrOriginal::KeepOriginal);
              }),
              "[DrawLines] line 0 outside image");
}

TEST(DrawPolygon, ClosesTheOutline) {
    // The triangle's diagonal is the closing edge from (4, 4) back to (0, 0). One vertex gives one
    // pixel, two give a single line, and an empty table draws nothing without an error.
    const struct {
        XYCoordTab vertices;
        Picture expected;
    } cases[] = {
        {{{0, 0}, {4, 0}, {4, 4}}, {"#####", ".#..#", "..#.#", "...##", "....#"}},
        {{{2, 3}}, {".....", ".....", ".....", "..#..", "....."}},
        {{{0, 4}, {4, 0}}, {"....#", "...#.", "..#..", ".#...", "#...."}},
        {{}, {".....", ".....", ".....", ".....", "....."}},
    };
    for (const auto& c : cases) {
        ByteImage img(5, 5);
        DrawPolygon<unsigned char>(img, c.vertices, 1, ZeroOrOriginal::KeepOriginal);
        EXPECT_EQ(PictureOf<unsigned char>(img, 1), c.expected);
    }
}

TEST(DrawPolygon, AVertexOutsideStopsBeforeTheClosingEdge) {
    ByteImage img(5, 5);
    EXPECT_EQ(ErrorOf([&] {
                  DrawPolygon<unsigned char>(img, {{0, 0}, {4, 0}, {4, 4}, {12, 480}, {0, 4}}, 1,
                                             ZeroOrOriginal::KeepOriginal);
              }),
              "[DrawPolygon] coord (12,480) outside image");
    // The edges up to (4, 4) are drawn before (12, 480) is refused. The diagonal to (0, 0) is
    // absent, so the outline is not closed after an error.
    EXPECT_EQ(PictureOf<unsigned char>(img, 1), (Picture{"#####", "....#", "....#", "....#", "....#"}));
    ByteImage first(5, 5);
    EXPECT_EQ(ErrorOf([&] {
                  DrawPolygon<unsigned char>(first, {{5, -1}, {0, 0}}, 1, ZeroOrOriginal::KeepOriginal);
              }),
              "[DrawPolygon] coord (5,-1) outside image");
    // A bad first vertex is refused before anything is drawn.
    EXPECT_EQ(Drawn<unsigned char>(first, 1), 0);
}

TYPED_TEST(LinesTest, WholePixelsClearingAndRefusal) {
    using Pixel = typename TypeParam::PixelType;
    const Pixel v = korv_test::Tag<Pixel>(9), old = korv_test::Tag<Pixel>(4);
    TypeParam img(3, 4);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = old;
    DrawLines(img, {{{0, 0}, {3, 0}}, {{0, 0}, {0, 2}}}, v, ZeroOrOriginal::KeepOriginal);
    // The row has 4 pixels and the column 3, sharing the corner: 4 + 3 - 1 = 6 of the 12 pixels,
    // which leaves 6 old ones.
    EXPECT_EQ(Drawn(img, v), 6);
    EXPECT_EQ(Drawn(img, old), 6);
    // A failing table keeps the clearing.
    EXPECT_NE(ErrorOf([&] { DrawLines(img, {{{0, 0}, {9, 9}}}, v, ZeroOrOriginal::ZeroImage); }), korv_test::kNoError);
    EXPECT_EQ(Drawn(img, Pixel{}), 12);
    DrawPolygon(img, {}, v, ZeroOrOriginal::ZeroImage);
    EXPECT_EQ(Drawn(img, Pixel{}), 12);
    TypeParam empty;
    // An empty table does not bypass the check on the image.
    EXPECT_EQ(ErrorOf([&] { DrawLines(empty, {}, v, ZeroOrOriginal::KeepOriginal); }),
              "[DrawLines] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { DrawPolygon(empty, {}, v, ZeroOrOriginal::KeepOriginal); }),
              "[DrawPolygon] image is not initialised");
}
