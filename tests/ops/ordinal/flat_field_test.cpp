/*
 * Tests the flat field correction, which computes (raw - dark) / (bright - dark) with one dark and
 * one bright value per column. FlatFieldLine reduces an image to a row of column means,
 * FlatFieldCorrectionLine applies two such rows to a raw image, and FlatFieldCorrectionLine2 takes
 * whole reference images and does both steps. The tests follow that order, and each also checks
 * the error texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ops/ordinal/flat_field.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::GridOf;
using korv_test::GridValues;
using korv_test::kInf;
using korv_test::kNaN;
using korv_test::ValuesOfGrid;

TEST(FlatField, LineHoldsTheColumnMeansOfEveryType) {
    for (const auto type : korv_test::kOrdTypes) {
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            // Starts as 5 x 5 so that the call has to replace the old size with 1 x 3. The means
            // are (1 + 3) / 2 = 2, (2 + 4) / 2 = 3 and (3 + 6) / 2 = 4.5, the last one showing
            // that integer pixels are not averaged in integers.
            FloatImage line(5, 5);
            FlatFieldLine(GridOf<Img>(2, 3, {1, 2, 3, 3, 4, 6}), line);
            EXPECT_EQ(ValuesOfGrid(line), (GridValues{1, 3, {2, 3, 4.5}}));
        });
    }
    FloatImage line;
    ByteImage empty;
    EXPECT_EQ(ErrorOf([&] { FlatFieldLine(empty, line); }), "[FlatFieldLine] image is not initialised");
}

TEST(FlatField, CorrectionPerColumn) {
    const auto dark = GridOf<FloatImage>(1, 2, {10, 20});
    const auto bright = GridOf<FloatImage>(1, 2, {110, 20});
    for (const auto type : korv_test::kOrdTypes) {
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            FloatImage corr;
            FlatFieldCorrectionLine(GridOf<Img>(2, 2, {60, 30, 60, 20}), dark, bright, corr);
            // Column 0 gives (60 - 10) / (110 - 10) = 0.5. In column 1 bright equals dark, so 30
            // gives 10 / 0 = infinity and 20 gives 0 / 0 = NaN. The comparison goes through
            // SameValues because NaN does not equal itself under ==.
            EXPECT_TRUE(korv_test::SameValues(ValuesOfGrid(corr).values, {0.5, kInf, 0.5, kNaN}));
            EXPECT_EQ(corr.GetHeight(), 2);
        });
    }
    // A DoubleImage raw is corrected in double and rounded once; Int32 pixels are rounded to float first.
    const auto fine = GridOf<FloatImage>(1, 1, {0});
    const auto one = GridOf<FloatImage>(1, 1, {3});
    FloatImage fromDouble, fromInt;
    // 16777217 is 2^24 + 1, the first whole number that float cannot hold; as a float it becomes
    // 16777216.
    FlatFieldCorrectionLine(GridOf<DoubleImage>(1, 1, {16777217}), fine, one, fromDouble);
    EXPECT_EQ(fromDouble.GetFirstPixelPtr()[0], static_cast<float>(16777217.0 / 3.0));
    FlatFieldCorrectionLine(GridOf<Int32Image>(1, 1, {16777217}), fine, one, fromInt);
    EXPECT_EQ(fromInt.GetFirstPixelPtr()[0], 16777216.0f / 3.0f);
}

TEST(FlatField, CorrectionChecksInOrder) {
    const auto raw = GridOf<Int16Image>(2, 4, {});
    const auto row = GridOf<FloatImage>(1, 4, {});
    const auto tall = GridOf<FloatImage>(2, 4, {});
    const auto wide = GridOf<FloatImage>(1, 5, {});
    const FloatImage empty;
    const Int16Image emptyRaw;
    struct Case {
        const Int16Image* raw;
        const FloatImage *dark, *bright;
        const char* message;
    };
    // Several rows hold more than one fault, which fixes the order of the checks: three empty
    // images report raw, a tall dark beside a wide bright reports the height of dark, and two wide
    // references report dark.
    const Case cases[] = {
        {&emptyRaw, &empty, &empty, "[FlatFieldCorrectionLine] raw image is not initialised"},
        {&raw, &empty, &empty, "[FlatFieldCorrectionLine] dark image is not initialised"},
        {&raw, &row, &empty, "[FlatFieldCorrectionLine] bright image is not initialised"},
        {&raw, &tall, &wide, "[FlatFieldCorrectionLine] dark image must have height of 1"},
        {&raw, &row, &tall, "[FlatFieldCorrectionLine] bright image must have height of 1"},
        {&raw, &wide, &wide, "[FlatFieldCorrectionLine] dark image must have same width as raw image"},
        {&raw, &row, &wide, "[FlatFieldCorrectionLine] bright image must have same width as raw image"},
    };
    for (const auto& c : cases) {
        // The pixel 7 must survive each refused call, so nothing may be written before the checks
        // are done.
        FloatImage corr = GridOf<FloatImage>(1, 1, {7});
        EXPECT_EQ(ErrorOf([&] { FlatFieldCorrectionLine(*c.raw, *c.dark, *c.bright, corr); }), c.message);
        EXPECT_EQ(ValuesOfGrid(corr), (GridValues{1, 1, {7}}));
    }
}

TEST(FlatField, WholeReferencesAreReducedFirst) {
    // References of different heights are each reduced to their own column means.
    const auto dark = GridOf<ByteImage>(2, 2, {10, 20, 10, 40});
    const auto bright = GridOf<ByteImage>(1, 2, {110, 130});
    FloatImage corr;
    FlatFieldCorrectionLine2(GridOf<ByteImage>(1, 2, {60, 80}), dark, bright, corr);
    EXPECT_EQ(ValuesOfGrid(corr), (GridValues{1, 2, {0.5, 0.5}}));

    const ByteImage empty;
    // An empty reference fails while it is being reduced, so the message carries the name of
    // FlatFieldLine; faults of raw are reported under FlatFieldCorrectionLine.
    EXPECT_EQ(ErrorOf([&] { FlatFieldCorrectionLine2(dark, empty, bright, corr); }),
              "[FlatFieldLine] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { FlatFieldCorrectionLine2(empty, dark, bright, corr); }),
              "[FlatFieldCorrectionLine] raw image is not initialised");
    EXPECT_EQ(ErrorOf([&] { FlatFieldCorrectionLine2(GridOf<ByteImage>(1, 3, {}), dark, bright, corr); }),
              "[FlatFieldCorrectionLine] dark image must have same width as raw image");
}
