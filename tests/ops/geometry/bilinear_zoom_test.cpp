#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/zoom.h"
#include "tests/ops/geometry/bilinear_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Grid;
using korv_test::GridAfter;
using korv_test::kOrdTypes;

using korv_test::kBilinearPi;
using korv_test::kNearestPi;

namespace {
Grid ZoomedGrid(ImageType type, const Grid& src, double fx, double fy) {
    return GridAfter(type, src, [&](const auto& s, auto& d) { Zoom(s, d, fx, fy, kBilinearPi); });
}
}  // namespace

// The worked examples, for every ordinal type where the values fit it.
TEST(BilinearZoom, WorkedExamplesOverTheOrdinalTypes) {
    struct Case {
        Grid src;
        double fx, fy;
        Grid expected;
    };
    const Case cases[] = {
        // Columns on or past the last source column take it.
        {{{0, 10}}, 2, 1, {{0, 5, 10, 10}}},
        {{{0, 10}, {20, 30}}, 2, 2, {{0, 5, 10, 10}, {10, 15, 20, 20}, {20, 25, 30, 30}, {20, 25, 30, 30}}},
        // One column: interpolated along the rows only.
        {{{0}, {10}}, 2, 2, {{0, 0}, {5, 5}, {10, 10}, {10, 10}}},
        {{{7}}, 3, 2, {{7, 7, 7}, {7, 7, 7}}},
        // Factors of 1 copy, the last row and column included.
        {{{1, 2, 3}, {4, 5, 6}}, 1, 1, {{1, 2, 3}, {4, 5, 6}}},
        // Halving samples positions 0, 2 and 4.
        {{{0, 1, 2, 3, 4}}, 0.5, 1, {{0, 2, 4}}},
    };
    for (const ImageType type : kOrdTypes)
        for (const Case& c : cases)
            EXPECT_EQ(ZoomedGrid(type, c.src, c.fx, c.fy), c.expected) << static_cast<int>(type);
}

// Halves are truncated toward zero in the integer types, kept in the real ones.
TEST(BilinearZoom, StoresTruncatedOrExact) {
    struct Case {
        ImageType type;
        Grid src, expected;
    };
    const Case cases[] = {
        {ImageType::Byte, {{0, 1}}, {{0, 0, 1, 1}}},     {ImageType::Int16, {{0, 1}}, {{0, 0, 1, 1}}},
        {ImageType::Int8, {{0, -1}}, {{0, 0, -1, -1}}},  {ImageType::Int32, {{0, -1}}, {{0, 0, -1, -1}}},
        {ImageType::Float, {{0, 1}}, {{0, 0.5, 1, 1}}},  {ImageType::Double, {{0, -1}}, {{0, -0.5, -1, -1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZoomedGrid(c.type, c.src, 2, 1), c.expected) << static_cast<int>(c.type);
}

TEST(BilinearZoom, SizeFormGivesTheAskedSize) {
    const ByteImage big = korv_test::Scrambled<ByteImage>(1000, 1000);
    ByteImage dest;
    Zoom(big, dest, HeightWidth(1, 1), kBilinearPi);
    ASSERT_TRUE(dest.SameHeightWidth(1, 1));
    EXPECT_EQ(dest.PixelAt(0, 0), big.PixelAt(0, 0));
    const FloatImage src = korv_test::Scrambled<FloatImage>(4, 14);
    FloatImage out;
    Zoom(src, out, HeightWidth(3, 18), kBilinearPi);
    EXPECT_TRUE(out.SameHeightWidth(3, 18));
}

TEST(BilinearZoom, RefusesBadArgumentsBeforeTouchingDest) {
    ByteImage src(4, 4), empty, dest(2, 3);
    struct Case {
        const ByteImage* source;
        ByteImage* target;
        double fx, fy;
        const char* text;
    };
    const Case cases[] = {
        {&empty, &dest, 1.0, 1.0, "[Zoom] src is not initialised"},
        {&src, &src, 1.0, 1.0, "[Zoom] src and dest are the same image"},
        {&src, &dest, 0.000001, 1.0, "[Zoom] factorX <= 0"},
        {&src, &dest, -1.0, 0.0, "[Zoom] factorX <= 0"},
        {&src, &dest, 1.0, 0.000001, "[Zoom] factorY <= 0"},
        {&src, &dest, korv_test::kNaN, 1.0, "[Zoom] factorX <= 0"},
        {&src, &dest, 0.0000011, 1.0, "[Zoom] image too small"},  // passes the factor check
        {&src, &dest, 1.0, 0.1, "[Zoom] image too small"},
        {&src, &dest, korv_test::kInf, 1.0, "[Zoom] resulting image too large"},
    };
    for (const PixelInterpolation pi : {kBilinearPi, static_cast<PixelInterpolation>(7)})
        for (const Case& c : cases) {
            EXPECT_EQ(ErrorOf([&] { Zoom(*c.source, *c.target, c.fx, c.fy, pi); }), c.text) << c.fx << " " << c.fy;
            EXPECT_TRUE(dest.SameHeightWidth(2, 3));
        }
    EXPECT_EQ(ErrorOf([&] { Zoom(src, dest, HeightWidth(0, 0), kBilinearPi); }), "[Zoom] factorX <= 0");
    EXPECT_EQ(ErrorOf([&] { Zoom(src, dest, HeightWidth(0, 3), kBilinearPi); }), "[Zoom] factorY <= 0");
    EXPECT_EQ(ErrorOf([&] { Zoom(empty, dest, HeightWidth(3, 3), kBilinearPi); }), "[Zoom] src is not initialised");
}

TEST(BilinearZoom, NearestIsTheZoomOfEveryType) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            const Img src = korv_test::Scrambled<Img>(7, 9);
            Img ours, all;
            Zoom(src, ours, 1.7, 0.6, kNearestPi);
            Zoom(src, all, 1.7, 0.6);
            EXPECT_TRUE(ours == all) << static_cast<int>(type);
            Zoom(src, ours, HeightWidth(5, 3), kNearestPi);
            Zoom(src, all, HeightWidth(5, 3));
            EXPECT_TRUE(ours == all) << static_cast<int>(type);
        });
}

TEST(BilinearZoom, SameResultOnOneAndOnAllThreads) {
    korv_test::ExpectSameOnAllThreads([](const auto& src, auto& dest) { Zoom(src, dest, 2.3, 1.7, kBilinearPi); });
}
