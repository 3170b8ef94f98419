#include <gtest/gtest.h>

#include <string>

#include "core/image_classes.h"
#include "ops/geometry/bilinear.h"
#include "tests/ops/geometry/bilinear_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kBilinearPi;
using korv_test::kNearestPi;
using korv_test::kOrdTypes;

namespace {
// dest must be the block of src whose top-left pixel is (left, top), zero where it lies outside.
template <class Img>
void ExpectBlockOf(const Img& dest, const Img& src, int left, int top, int height, int width) {
    ASSERT_TRUE(dest.SameHeightWidth(height, width)) << dest.GetHeight() << " x " << dest.GetWidth();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const XYCoord at{left + x, top + y};
            const auto expected = src.IsInImage(at) ? src.PixelAt(at.x, at.y) : typename Img::PixelType{};
            ASSERT_EQ(dest.PixelAt(x, y), expected) << x << ", " << y;
        }
}
}  // namespace

// Sides 20 (towards endpoint1) and 10 (towards endpoint2) from the middle point (10, 10).
TEST(BilinearROIR, UprightRectangles) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            const Img src = korv_test::Scrambled<Img>(24, 40);
            const XYCoord middle{10, 10}, e1{30, 10}, e2{10, 20};
            Img dest;
            ROIR(src, dest, middle, e1, e2, Orientation::Landscape, kBilinearPi, 0);
            ExpectBlockOf(dest, src, 10, 10, 10, 20);
            ROIR(src, dest, middle, e1, e2, Orientation::Landscape, kBilinearPi, 2);
            ExpectBlockOf(dest, src, 8, 8, 14, 24);
            // Portrait takes the shorter side, towards endpoint2, as the width.
            ROIR(src, dest, middle, e1, e2, Orientation::Portrait, kBilinearPi, 0);
            EXPECT_TRUE(dest.SameHeightWidth(20, 10));
            // Equal sides: endpoint1 gives the width either way.
            for (const Orientation o : {Orientation::Portrait, Orientation::Landscape}) {
                ROIR(src, dest, middle, XYCoord{20, 10}, e2, o, kNearestPi, 0);
                ExpectBlockOf(dest, src, 10, 10, 10, 10);
            }
            // Reaching past the source: the frame's zeros.
            ROIR(src, dest, XYCoord{0, 0}, XYCoord{5, 0}, XYCoord{0, 5}, Orientation::Landscape, kBilinearPi, 2);
            ExpectBlockOf(dest, src, -2, -2, 9, 9);
        });
}

TEST(BilinearROIR, Refusals) {
    const ByteImage src = korv_test::Scrambled<ByteImage>(16, 16);
    ByteImage empty, dest(2, 2);
    struct Case {
        const ByteImage* source;
        ByteImage* target;
        XYCoord middle, e1, e2;
        int border;
        const char* text;
    };
    const Case cases[] = {
        {&empty, &dest, {0, 0}, {1, 0}, {0, 1}, 0, "[ROIR] src is not initialised"},
        {&src, const_cast<ByteImage*>(&src), {0, 0}, {1, 0}, {0, 1}, 0, "[ROIR] src and dest are the same image"},
        {&src, &dest, {16, 0}, {1, 0}, {0, 1}, 0, "[ROIR] middle pixel outsite of image"},
        {&src, &dest, {0, 0}, {1, -1}, {0, 1}, 0, "[ROIR] endpoint1 outsite of image"},
        {&src, &dest, {0, 0}, {1, 0}, {0, 16}, 0, "[ROIR] endpoint2 outsite of image"},
        // The frame is as wide as the longest side, not a side plus the border.
        {&src, &dest, {5, 0}, {5, 10}, {15, 0}, 3, "[ROI] top or left < 0"},
        {&src, &dest, {3, 3}, {3, 3}, {3, 3}, 0, "[ROI] height or width <= 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] {
                      ROIR(*c.source, *c.target, c.middle, c.e1, c.e2, Orientation::Portrait, kBilinearPi, c.border);
                  }),
                  c.text);
        EXPECT_TRUE(dest.SameHeightWidth(2, 2));
    }
}
