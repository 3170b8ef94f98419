/*
 * Checks SetAllPixels and CountPixel together: a fill must reach every pixel, and a count must
 * follow the pixel type's own equality. The typed tests run over AllImageClasses, with SomeValue
 * giving a non-zero pixel for each type. The later tests compare raw bytes, because equality
 * cannot see the pad byte or the sign of zero. Tests that choose between one thread and all change
 * the global mcpCalib.autoMultiCore and must put it back before they end.
 */
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <string>
#include <limits>

#include "core/image_classes.h"
#include "ops/borders_draw/fill_and_count.h"
#include "parallel/mcp_calib.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class FillAndCountTest : public ::testing::Test {};
using korv_test::AllImageClasses;
TYPED_TEST_SUITE(FillAndCountTest, AllImageClasses);

// Picks a constructor by the shape of T: one number for arithmetic types, two for types with
// real(), three otherwise. The result must differ from Pixel(), since the tests count both in the
// same image.
template <class T>
T SomeValue() {
    if constexpr (std::is_arithmetic_v<T>) return T(7);
    else if constexpr (requires { T().real(); }) return T(7, -2);
    else return T(7, 8, 9);
}
}  // namespace

TYPED_TEST(FillAndCountTest, CountAfterFillIsThePixelCount) {
    using Pixel = typename TypeParam::PixelType;
    TypeParam img(3, 5);
    const Pixel value = SomeValue<Pixel>();
    EXPECT_EQ(CountPixel(img, value), 0);
    SetAllPixels(img, value);
    EXPECT_EQ(CountPixel(img, value), 15);
    // x is 4 and y is 2, the last pixel of 3 rows by 5 columns. The 15 matches fall to 14, and
    // exactly one default pixel appears.
    img.PixelAt(4, 2) = Pixel();
    EXPECT_EQ(CountPixel(img, value), 14);
    EXPECT_EQ(CountPixel(img, Pixel()), 1);
}

TYPED_TEST(FillAndCountTest, UninitialisedImage) {
    TypeParam empty;
    const auto value = SomeValue<typename TypeParam::PixelType>();
    try {
        SetAllPixels(empty, value);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[SetAllPixels] image is not initialised");
    }
    try {
        CountPixel(empty, value);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[CountPixel] image is not initialised");
    }
}

TEST(CountPixel, FloatingEquality) {
    DoubleImage img(1, 4);
    img.PixelAt(0, 0) = std::numeric_limits<double>::quiet_NaN();
    img.PixelAt(1, 0) = -0.0;
    img.PixelAt(2, 0) = 0.0;
    img.PixelAt(3, 0) = 1.0;
    // NaN does not equal itself, so the stored NaN is not counted. Below, 0.0 matches both -0.0
    // and 0.0, giving 2.
    EXPECT_EQ(CountPixel(img, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(CountPixel(img, 0.0), 2);
}

TEST(CountPixel, ColourPixelsIgnoreTheFourthByte) {
    RGB888Image img(1, 2);
    RGB888Pixel marked(1, 2, 3);
    marked.pad = 99;
    img.PixelAt(0, 0) = marked;
    img.PixelAt(1, 0) = RGB888Pixel(1, 2, 3);
    EXPECT_EQ(CountPixel(img, RGB888Pixel(1, 2, 3)), 2);
}

TEST(SetAllPixels, WritesTheWholePixelOnEveryPath) {
    RGB888Pixel value(10, 20, 30);
    value.pad = 0x5A;
    for (bool allThreads : {false, true}) {
        const bool saved = mcpCalib.autoMultiCore;
        // The flag is the inverse of allThreads: automatic choice is switched off to get the
        // all-threads run.
        mcpCalib.autoMultiCore = !allThreads;
        RGB888Image img(301, 257);
        SetAllPixels(img, value);
        // Restored before the loop because a failing ASSERT returns from the test at once and
        // would leave the flag changed for later tests.
        mcpCalib.autoMultiCore = saved;
        const auto* p = img.GetFirstPixelPtr();
        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
            ASSERT_TRUE(p[i] == value && p[i].pad == 0x5A) << i;
    }
}

namespace {
// Every byte of every pixel equal to the value's bytes.
template <class Img>
bool AllBytesAre(const Img& img, const typename Img::PixelType& value) {
    // Uses memcmp, not ==, so a wrong pad byte or a 0.0 written in place of -0.0 is noticed.
    const auto* p = img.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        if (std::memcmp(&p[i], &value, sizeof value) != 0) return false;
    return true;
}
}  // namespace

TEST(SetAllPixels, EveryFillPathWritesEveryPixel) {
    // A value of one repeated byte, other values in a small image (vector loop) and in one past
    // the streaming size, whose pieces start at odd addresses: head, streamed middle and tail.
    for (bool allThreads : {false, true}) {
        const bool saved = mcpCalib.autoMultiCore;
        mcpCalib.autoMultiCore = !allThreads;
        for (const std::int32_t w : {7, 2049}) {
            SCOPED_TRACE(std::to_string(w) + (allThreads ? " all threads" : " one thread"));
            Int16Image shorts(1031, w);
            // -1 and 0x0101 consist of two equal bytes; -300 is 0xFED4, whose bytes differ, so it
            // cannot be filled bytewise.
            for (const short v : {short(-1), short(0x0101), short(-300)}) {
                SetAllPixels(shorts, v);
                EXPECT_TRUE(AllBytesAre(shorts, v)) << v;
            }
            DoubleImage doubles(1031, w);
            for (const double v : {0.0, -0.0, 2.5}) {
                SetAllPixels(doubles, v);
                EXPECT_TRUE(AllBytesAre(doubles, v)) << v;
            }
            RGB888Pixel colour(10, 20, 30);
            colour.pad = 0x5A;
            RGB888Image colours(1031, w);
            SetAllPixels(colours, colour);
            EXPECT_TRUE(AllBytesAre(colours, colour));
        }
        mcpCalib.autoMultiCore = saved;
    }
}
