#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/edges/compass_operators.h"
#include "ops/edges/roberts.h"
#include "tests/ops/edges/edge_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_edges_test::Synthetic;
using korv_edges_test::VerticalStep;
using korv_test::ErrorOf;

namespace {
// A 3 x 3 image whose centre sees mask k of Kirsch strongest: the three neighbours under that
// mask's weights of 5 are 5, the rest 0 (75 against at most 35: no 8-bit wrap).
template <class Img>
Img KirschWinner(int k) {
    static constexpr int kClockwise[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    Img img(3, 3);
    // The east mask's 5s sit at clockwise positions 2, 3, 4; mask k turns them k places back.
    for (int p : {2, 3, 4}) {
        const int* cell = kClockwise[(p - k + 8) % 8];
        img.PixelAt(cell[0], cell[1]) = 5;
    }
    return img;
}
}  // namespace

TEST(CompassTest, StepResponsesAndTheirWinners) {
    const Int16Image step = VerticalStep<Int16Image>(5, 6, 3, 100);
    Int16Image mag, dir;
    Kirsch(step, mag, dir, GradientBoth, short(100));
    EXPECT_EQ(mag.PixelAt(2, 2), 1500);
    EXPECT_EQ(dir.PixelAt(2, 2), 0);
    // In column c the east, north-east and south-east masks all give 900: east wins.
    EXPECT_EQ(mag.PixelAt(3, 2), 900);
    EXPECT_EQ(dir.PixelAt(3, 2), 0);
    Robinson(step, mag, dir, GradientBoth, short(100));
    EXPECT_EQ(mag.PixelAt(2, 2), 400);
    EXPECT_EQ(dir.PixelAt(2, 2), 0);
    // Bright above: the first dark row below answers the north mask.
    const Int16Image above = Synthetic<Int16Image>(6, 5, [](int, int y) { return y < 3 ? 100 : 0; });
    Kirsch(above, mag, dir, GradientBoth, short(100));
    EXPECT_EQ(mag.PixelAt(2, 3), 1500);
    EXPECT_EQ(dir.PixelAt(2, 3), -157);
}

TEST(CompassTest, DirectionValuesPerMaskAndType) {
    struct Case {
        int scale;
        std::vector<int> values;
    };
    for (const Case& c : {Case{100, {0, -78, -157, -235, 314, 235, 157, 78}}, Case{1, {0, 0, -1, -2, 3, 2, 1, 0}}})
        for (int k = 0; k < 8; ++k) {
            Int16Image mag, dir;
            Kirsch(KirschWinner<Int16Image>(k), mag, dir, GradientDirection, static_cast<short>(c.scale));
            EXPECT_EQ(dir.PixelAt(1, 1), c.values[k]) << c.scale << " k " << k;
        }
    for (const Case& c : {Case{40, {0, -31, -62, -94, 125, 94, 62, 31}}, Case{100, {0, -78, 99, 21, 58, -21, -99, 78}}})
        for (int k = 0; k < 8; ++k) {
            Int8Image mag, dir;
            Kirsch(KirschWinner<Int8Image>(k), mag, dir, GradientDirection, static_cast<char>(c.scale));
            EXPECT_EQ(dir.PixelAt(1, 1), c.values[k]) << c.scale << " k " << k;
        }
    DoubleImage mag, dir;
    Kirsch(KirschWinner<DoubleImage>(5), mag, dir, GradientBoth, 2.0);
    EXPECT_EQ(dir.PixelAt(1, 1), 2.0 * 2.356194490192345);
    EXPECT_EQ(mag.PixelAt(1, 1), 75.0);
}

TEST(CompassTest, FlatAndTinySourcesGiveZero) {
    for (const Int16Image& src : {Synthetic<Int16Image>(4, 4, [](int, int) { return 9; }),
                                  Synthetic<Int16Image>(1, 1, [](int, int) { return 9; })}) {
        Int16Image mag, dir;
        Robinson(src, mag, dir, GradientBoth, short(100));
        EXPECT_EQ(mag.GetHeight(), src.GetHeight());
        for (std::int64_t i = 0; i < mag.NrPixels(); ++i) {
            EXPECT_EQ(mag.GetFirstPixelPtr()[i], 0);
            EXPECT_EQ(dir.GetFirstPixelPtr()[i], 0);
        }
    }
}

TEST(CompassTest, ByteImageHasMagnitudeOnly) {
    const ByteImage step = VerticalStep<ByteImage>(4, 5, 2, 10);
    ByteImage mag(1, 1), dir(1, 1);
    for (Gradient g : {GradientDirection, GradientBoth})
        EXPECT_EQ(ErrorOf([&] { Kirsch(step, mag, dir, g, static_cast<unsigned char>(1)); }),
                  "[TMEdgeDetection] edge detection for direction does not work for images with unsigned pixels");
    EXPECT_EQ(mag.GetWidth(), 1);
    EXPECT_EQ(dir.GetWidth(), 1);
    // Negative responses wrap high: the north mask's -10 is stored as 246 and beats east's 150.
    Kirsch(step, mag, dir, GradientMagnitude, static_cast<unsigned char>(1));
    EXPECT_EQ(mag.PixelAt(1, 1), 246);
    EXPECT_EQ(dir.GetWidth(), 1);
}

TEST(CompassTest, Int8ResponsesWrapBeforeTheyCompete) {
    // Kirsch east on a step of 40 gives 600, stored as 88; the winner is the largest stored value.
    const Int8Image step = VerticalStep<Int8Image>(4, 5, 2, 40);
    Int8Image mag, dir;
    Kirsch(step, mag, dir, GradientMagnitude, char(1));
    EXPECT_EQ(mag.PixelAt(1, 1), 88);
}

TEST(CompassTest, SourceMayBeTheMagnitude) {
    Int32Image src = VerticalStep<Int32Image>(4, 5, 2, 10), dir;
    Kirsch(src, src, dir, GradientBoth, 1);
    EXPECT_EQ(src.PixelAt(1, 1), 150);
}

TEST(CompassTest, RefusalsNameTheirOperation) {
    const Int16Image empty, src(3, 3);
    Int16Image mag, dir;
    EXPECT_EQ(ErrorOf([&] { Kirsch(empty, mag, dir, GradientBoth, short(1)); }), "[Kirsch] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { Robinson(empty, mag, dir, GradientBoth, short(1)); }), "[Robinson] src is not initialised");
    const Mask<int> m3(3, 3, 1, 1, std::vector<int>(9, 1));
    const Mask<int> m5(3, 5, 1, 1, std::vector<int>(15, 1));
    struct Case {
        std::vector<Mask<int>> masks;
        std::string text;
    };
    for (const Case& c : {Case{{m3, Mask<int>()}, "[TMEdgeDetection] mask.size == 0"},
                          Case{{m3, m5}, "[TMEdgeDetection] masks should be of same sizes"},
                          Case{{}, "[TMEdgeDetection] no masks"}})
        EXPECT_EQ(ErrorOf([&] {
                      TMEdgeDetection(src, mag, dir, c.masks, std::vector<short>(c.masks.size()), GradientBoth);
                  }),
                  c.text);
    EXPECT_EQ(ErrorOf([&] { TMEdgeDetection(empty, mag, dir, {m3}, std::vector<short>{0}, GradientBoth); }),
              "[TMEdgeDetection] src is not initialised");
    EXPECT_EQ(mag.NrPixels(), 0);
}

TEST(RobertsTest, DiagonalDifferencesAndTheirMagnitude) {
    // 10 10 / 10 9: d1 = 9 - 10 is stored as 255 on a ByteImage.
    const ByteImage b = Synthetic<ByteImage>(2, 2, [](int x, int y) { return x == 1 && y == 1 ? 9 : 10; });
    ByteImage bm, bd;
    Roberts(b, bm, bd, GradientMagnitude, static_cast<unsigned char>(1), static_cast<unsigned char>(0));
    EXPECT_EQ(bm.PixelAt(0, 0), 255);
    // d1 = d2 = 127 on an Int8Image: 2 x 127^2 is beyond the table, sqrt truncated is 179 = -77.
    const Int8Image c = Synthetic<Int8Image>(2, 2, [](int, int y) { return y == 1 ? 127 : 0; });
    Int8Image cm, cd;
    Roberts(c, cm, cd, GradientMagnitude, char(1), char(0));
    EXPECT_EQ(cm.PixelAt(0, 0), -77);
    // Real pixels are truncated before they are subtracted: 1.4 - 0.5 gives 1 - 0.
    FloatImage f(2, 2);
    f.PixelAt(0, 0) = 0.5f;
    f.PixelAt(1, 1) = 1.4f;
    FloatImage fm, fd;
    Roberts(f, fm, fd, GradientMagnitude, 1.0f, 0.0f);
    EXPECT_EQ(fm.PixelAt(0, 0), 1.0f);
    const Int16Image one = Synthetic<Int16Image>(1, 1, [](int, int) { return 5; });
    Int16Image om, od;
    Roberts(one, om, od, GradientBoth, short(1), short(0));
    EXPECT_EQ(om.PixelAt(0, 0), 0);
}

// The direction is the engine's angle of (d1, d2): 0 along the down-right diagonal, pi/2 along
// the down-left one, +pi for the opposite of down-right.
TEST(RobertsTest, DirectionIsTheAngleOfTheTwoDiagonals) {
    struct Case {
        int topLeft, topRight, botLeft, botRight;
        int direction;
    };
    for (const Case c : {Case{0, 0, 0, 10, 0}, Case{10, 0, 0, 0, 3141}, Case{0, 0, 10, 0, 1570},
                         Case{0, 10, 0, 0, -1570}, Case{0, 0, 10, 10, 785}}) {
        Int16Image src(3, 3), mag, dir;
        src.PixelAt(0, 0) = static_cast<short>(c.topLeft);
        src.PixelAt(1, 0) = static_cast<short>(c.topRight);
        src.PixelAt(0, 1) = static_cast<short>(c.botLeft);
        src.PixelAt(1, 1) = static_cast<short>(c.botRight);
        Roberts(src, mag, dir, GradientDirection, short(1000), short(0));
        EXPECT_EQ(dir.PixelAt(0, 0), c.direction) << c.topLeft << c.topRight << c.botLeft << c.botRight;
        EXPECT_EQ(mag.NrPixels(), 0);
    }
    // A ByteImage writes directions too.
    const ByteImage b = Synthetic<ByteImage>(2, 2, [](int x, int y) { return x == 1 && y == 1 ? 10 : 0; });
    ByteImage bm, bd;
    Roberts(b, bm, bd, GradientBoth, static_cast<unsigned char>(100), static_cast<unsigned char>(0));
    EXPECT_EQ(bm.PixelAt(0, 0), 10);
    EXPECT_EQ(bd.PixelAt(0, 0), 0);
}

TEST(RobertsTest, BordersRepeatTheEdgePixels) {
    const Int32Image src = Synthetic<Int32Image>(3, 4, [](int x, int y) { return x * x + 7 * y; });
    Int32Image mag, dir;
    Roberts(src, mag, dir, GradientBoth, 1000, 0);
    EXPECT_EQ(mag.PixelAt(3, 2), 0);  // bottom-right: both differences 0
    // Bottom row: d1 = right neighbour - pixel, d2 = -d1: magnitude sqrt(2) d1.
    const int d1 = 2 * 2 - 1 * 1;
    EXPECT_EQ(mag.PixelAt(1, 2), static_cast<int>(std::sqrt(2.0 * d1 * d1) + 0.5));
    EXPECT_EQ(dir.PixelAt(1, 2), static_cast<int>(-std::atan(1.0) * 1000));
    // Right column: d1 = d2 = the pixel below minus the pixel.
    EXPECT_EQ(dir.PixelAt(3, 0), static_cast<int>(std::atan(1.0) * 1000));
}

TEST(RobertsTest, MinEdgeAndSelection) {
    const Int8Image src = Synthetic<Int8Image>(4, 4, [](int x, int) { return x * 6; });  // d1 = 6, d2 = -6: mag 8
    Int8Image mag, dir, keep(1, 1);
    Roberts(src, mag, dir, GradientBoth, char(10), char(20));
    EXPECT_EQ(mag.PixelAt(1, 1), 8);
    EXPECT_EQ(dir.PixelAt(1, 1), 0);
    Roberts(src, mag, dir, GradientBoth, char(10), char(8));
    EXPECT_EQ(dir.PixelAt(1, 1), -7);  // -pi/4 x 10
    Roberts(src, mag, keep, GradientMagnitude, char(10), char(8));
    EXPECT_EQ(keep.GetWidth(), 1);
    Roberts(src, keep, dir, GradientDirection, char(10), char(8));
    EXPECT_EQ(keep.GetWidth(), 1);
    const Int8Image empty;
    EXPECT_EQ(ErrorOf([&] { Roberts(empty, mag, dir, GradientBoth, char(1), char(0)); }),
              "[Roberts] src is not initialised");
}
