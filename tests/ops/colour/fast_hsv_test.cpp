/*
 * Checks that the table-driven conversions to HSV give exactly what the formula conversions give,
 * for every 24-bit colour. The two tables are shared state that outlives a call: each is built by
 * its first use or, for RGB, by an explicit init, and stays until it is freed or the library
 * exits. The fixture therefore frees both around each test, so that a test can rely on starting
 * without them.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/image_classes.h"
#include "core/library_init.h"
#include "ops/colour/color_space_conversion.h"
#include "ops/colour/fast_hsv.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

// Every 24-bit colour once: pixel c1 x 65536 + c2 x 256 + c3 holds (c1, c2, c3).
template <class Img>
Img EveryColour() {
    // 4096 x 4096 is 2^24 pixels, one for each colour, so a colour's own number is also its
    // position in the image.
    Img image(4096, 4096);
    auto* p = image.GetFirstPixelPtr();
    for (std::int32_t i = 0; i < (1 << 24); ++i)
        p[i] = typename Img::PixelType(static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                                       static_cast<std::uint8_t>(i));
    return image;
}

// Each case starts with both tables absent.
class FastHSV : public ::testing::Test {
protected:
    // Freeing must also work when a table is absent, as it is after a test that built none or
    // after ExitLibrary.
    void SetUp() override { FreeFastHSVTables(); }
    void TearDown() override { FreeFastHSVTables(); }
};

}  // namespace

TEST_F(FastHSV, EveryRGBColourAsTheFormulaGivesIt) {
    const auto src = EveryColour<RGB888Image>();
    HSV888Image byFormula, byTable;
    ConvertRGB888ToHSVImage(src, byFormula);
    FastRGBToHSV(src, byTable);
    EXPECT_TRUE(byTable == byFormula);
    EXPECT_EQ(byTable.GetFirstPixelPtr()[0xFFFF00], HSV888Pixel(43, 255, 255));  // (255, 255, 0)
}

TEST_F(FastHSV, EveryYUVColourAsTheFormulasGiveIt) {
    const auto src = EveryColour<YUV888Image>();
    // The reference goes through 8-bit RGB, so the table has to reproduce the rounding and
    // clamping of that middle step too.
    RGB888Image rgb;
    HSV888Image byFormula, byTable;
    ConvertYUV888ToRGB888Image(src, rgb);
    ConvertRGB888ToHSVImage(rgb, byFormula);
    FastYUVToHSV(src, byTable);
    EXPECT_TRUE(byTable == byFormula);
}

TEST_F(FastHSV, TablesAreBuiltOnFirstUseEachOnItsOwn) {
    YUV888Image yuv(1, 2);
    yuv.GetFirstPixelPtr()[0] = YUV888Pixel(16, 128, 128);
    yuv.GetFirstPixelPtr()[1] = YUV888Pixel(235, 128, 128);
    HSV888Image dest(3, 3);

    // An uninitialised source fails before any table is built.
    EXPECT_EQ(ErrorOf([&] { FastYUVToHSV(YUV888Image(), dest); }), "[FastYUVToHSV] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { FastRGBToHSV(RGB888Image(), dest); }), "[FastRGBToHSV] src is not initialised");
    EXPECT_FALSE(FastYUVToHSVPresent());
    EXPECT_FALSE(FastRGBToHSVPresent());
    EXPECT_TRUE(dest.SameHeightWidth(3, 3));

    FastYUVToHSV(yuv, dest);
    EXPECT_TRUE(FastYUVToHSVPresent());
    EXPECT_FALSE(FastRGBToHSVPresent());
    // Luma 16 is black and 235 is white, so the value channel runs from 0 to 255 between them.
    EXPECT_EQ(dest.GetFirstPixelPtr()[0], HSV888Pixel(0, 0, 0));
    EXPECT_EQ(dest.GetFirstPixelPtr()[1], HSV888Pixel(0, 0, 255));

    InitFastRGBToHSV();
    EXPECT_TRUE(FastRGBToHSVPresent());
    InitFastRGBToHSV();  // a present table is kept
    EXPECT_TRUE(FastRGBToHSVPresent());

    // The library's exit releases both.
    ExitLibrary();
    EXPECT_FALSE(FastYUVToHSVPresent());
    EXPECT_FALSE(FastRGBToHSVPresent());
}

TEST_F(FastHSV, OneAndSeveralThreadsAgree) {
    RGB888Image src(301, 257);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i)
        src.GetFirstPixelPtr()[i] = RGB888Pixel(i % 251, (i * 7) % 256, (i / 256) % 256);
    HSV888Image serial, parallel;
    {
        // No table exists yet, so this one-thread run builds it and the run below reads the same
        // one.
        const korv_test::ParallelMode mode(false);
        FastRGBToHSV(src, serial);
    }
    {
        const korv_test::ParallelMode mode(true);
        FastRGBToHSV(src, parallel);
    }
    EXPECT_TRUE(serial == parallel);
    // Both runs share one table, so their agreement says nothing about its contents; the formula
    // settles that.
    HSV888Image byFormula;
    ConvertRGB888ToHSVImage(src, byFormula);
    EXPECT_TRUE(serial == byFormula);
}
