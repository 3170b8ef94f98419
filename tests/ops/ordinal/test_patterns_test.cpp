/*
 * Checks ramp and sine patterns against tables of expected pixels. Each case names its pixel type
 * at run time; PatternOf turns that into an image class, draws the pattern and returns the pixels
 * as doubles, so one table can mix types. A pixel is the sum of an x term and a y term, and a
 * period of 0 or less switches its term off.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ops/ordinal/test_patterns.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::GridOf;
using korv_test::GridValues;
using korv_test::kNaN;
using korv_test::ValuesOfGrid;

namespace {
enum class PatternKind { Ramp, Sinus };

// px and py are the periods along x and y, and v is the height one term reaches. The expected
// pixels run row by row.
struct PatternCase {
    const char* what;
    PatternKind kind;
    ImageType type;
    std::int32_t h, w;
    int px, py;
    double v;
    std::vector<double> expected;
};

std::vector<double> PatternOf(const PatternCase& c) {
    std::vector<double> out;
    korv_test::WithOrdClass(c.type, [&](auto cls) {
        using Img = typename decltype(cls)::type;
        // Starting from 3 proves that a pattern with both periods off writes zeros and does not
        // just leave the image alone.
        auto img = GridOf<Img>(c.h, c.w, std::vector<double>(static_cast<std::size_t>(c.h * c.w), 3));
        // A ramp term follows (x mod px) / (px - 1) * v: period 5 and height 100 give 0, 25, 50,
        // 75, 100, then 0 again. A sine term follows sin(2 * pi * x / px) * v.
        if (c.kind == PatternKind::Ramp) RampPattern(img, c.px, c.py, c.v);
        else SinusPattern(img, c.px, c.py, c.v);
        out = ValuesOfGrid(img).values;
    });
    return out;
}

constexpr auto kRamp = PatternKind::Ramp;
constexpr auto kSinus = PatternKind::Sinus;
}  // namespace

TEST(TestPatterns, TermsAndTheirSumPerPixelType) {
    // Kept as a float so that third + third rounds as the pixels do; the same sum in double would
    // differ in its last digits.
    const float third = 100.0f / 3.0f;
    // A ramp of period 1 divides 0 by 0. Int32 then gets the smallest int, whose low 16 bits are
    // 0, so an Int16 gains nothing. Negative sines wrap modulo 256 in a byte: -86 becomes 170.
    const std::vector<PatternCase> cases = {
        {"ramp along the rows", kRamp, ImageType::Int16, 1, 7, 5, 0, 100, {0, 25, 50, 75, 100, 0, 25}},
        {"ramp down the columns", kRamp, ImageType::Int16, 7, 1, 0, 5, 100, {0, 25, 50, 75, 100, 0, 25}},
        {"14.999999999999998 truncates to 14", kRamp, ImageType::Byte, 1, 12, 12, 0, 15,
         {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}},
        {"byte sum wraps", kRamp, ImageType::Byte, 2, 2, 2, 2, 200, {0, 200, 200, 144}},
        {"float keeps 400", kRamp, ImageType::Float, 2, 2, 2, 2, 200, {0, 200, 200, 400}},
        {"float terms are rounded before the sum", kRamp, ImageType::Float, 2, 2, 4, 4, 100,
         {0, third, third, static_cast<double>(third + third)}},
        {"both periods off clear the image", kRamp, ImageType::Double, 1, 3, -3, 0, 100, {0, 0, 0}},
        {"period 1 makes a real term NaN", kRamp, ImageType::Double, 1, 2, 1, 3, 100, {kNaN, kNaN}},
        {"period 1 adds the smallest int to an int32", kRamp, ImageType::Int32, 1, 2, 1, 0, 100,
         {-2147483648.0, -2147483648.0}},
        {"period 1 adds nothing to 16 bits", kRamp, ImageType::Int16, 2, 1, 1, 2, 100, {0, 100}},
        {"sine with period 4", kSinus, ImageType::Int16, 1, 5, 4, 0, 100, {0, 100, 0, -100, 0}},
        {"negative byte sines wrap", kSinus, ImageType::Byte, 1, 4, 4, 0, 100, {0, 100, 0, 156}},
        {"sine with period 6", kSinus, ImageType::Byte, 1, 6, 6, 0, 100, {0, 86, 86, 0, 170, 170}},
        {"sin pi is not quite 0 in double", kSinus, ImageType::Double, 1, 3, 4, 0, 100,
         {0, 100, std::sin(0.5 * 8.0 * std::atan(1.0)) * 100}},
        {"period 1 contributes 0", kSinus, ImageType::Int8, 2, 2, 1, 4, 100, {0, 0, 100, 100}},
        {"sine both periods off", kSinus, ImageType::Int32, 1, 2, 0, -1, 5, {0, 0}},
    };
    // NaN is unequal to itself, so a plain == on the vectors would fail for the period 1 row.
    for (const auto& c : cases) EXPECT_TRUE(korv_test::SameValues(PatternOf(c), c.expected)) << c.what;
}

TEST(TestPatterns, AnImageWithoutPixelsIsRefused) {
    ByteImage empty;
    EXPECT_EQ(ErrorOf([&] { RampPattern(empty, 2, 2, 1); }), "[RampPattern] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { SinusPattern(empty, 2, 2, 1); }), "[SinusPattern] image is not initialised");
}

TEST(TestPatterns, SameResultOnOneAndOnAllThreads) {
    Int16Image serial(517, 301), parallel(517, 301);
    DoubleImage serialD(517, 301), parallelD(517, 301);
    {
        const korv_test::ParallelMode one(false);
        // No side is a multiple of its period, so the last repeat is cut off, and a thread has to
        // take its phase from the pixel's own coordinates.
        RampPattern(serial, 32, 17, 120);
        SinusPattern(serialD, 13, 29, 7.5);
    }
    {
        const korv_test::ParallelMode all(true);
        RampPattern(parallel, 32, 17, 120);
        SinusPattern(parallelD, 13, 29, 7.5);
    }
    EXPECT_EQ(ValuesOfGrid(serial), ValuesOfGrid(parallel));
    EXPECT_EQ(ValuesOfGrid(serialD), ValuesOfGrid(parallelD));
}
