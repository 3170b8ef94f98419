#include <gtest/gtest.h>

#include <complex>

#include "core/image_classes.h"
#include "ops/geometry/roi_rotated.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class RoiRotatedTest : public ::testing::Test {
protected:
    using T = typename Img::PixelType;

    // A source whose pixel (x, y) holds x and y: channels (x, y, 1) or the complex x + iy.
    static T At(int x, int y) {
        if constexpr (requires { typename T::Channel; })
            return T(static_cast<typename T::Channel>(x), static_cast<typename T::Channel>(y), 1);
        else
            return T(x, y);
    }
    static Img Source() {
        Img img(30, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) img.PixelAt(x, y) = At(x, y);
        return img;
    }
};

using RoirClasses = ::testing::Types<ComplexFloatImage, ComplexDoubleImage, RGB888Image, RGB161616Image, HSV888Image,
                                     HSV161616Image, YUV888Image, YUV161616Image>;
TYPED_TEST_SUITE(RoiRotatedTest, RoirClasses);
}  // namespace

TYPED_TEST(RoiRotatedTest, CutsTheRectangleOutUpright) {
    const TypeParam src = this->Source();
    TypeParam dest;
    const XYCoord middle{10, 10}, e1{20, 10}, e2{10, 15};
    // Landscape: endpoint1's side (10 long) runs along x; endpoint1's column and endpoint2's row
    // fall outside.
    ROIR(src, dest, middle, e1, e2, Orientation::Landscape, 0);
    ASSERT_TRUE(dest.SameHeightWidth(5, 10));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_TRUE(dest.PixelAt(x, y) == this->At(10 + x, 10 + y));

    // A margin of 2 on every side.
    ROIR(src, dest, middle, e1, e2, Orientation::Landscape, 2);
    ASSERT_TRUE(dest.SameHeightWidth(9, 14));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 14; ++x) ASSERT_TRUE(dest.PixelAt(x, y) == this->At(8 + x, 8 + y));

    // Portrait: the shorter side (endpoint2's) is turned to run along x.
    ROIR(src, dest, middle, e1, e2, Orientation::Portrait, 0);
    ASSERT_TRUE(dest.SameHeightWidth(10, 5));
    for (int x = 0; x < 5; ++x) EXPECT_TRUE(dest.PixelAt(x, 0) == this->At(20, 10 + x)) << x;
    for (int y = 0; y < 10; ++y) EXPECT_TRUE(dest.PixelAt(0, y) == this->At(20 - y, 10)) << y;
}

TYPED_TEST(RoiRotatedTest, PartsOutsideTheSourceAreZero) {
    const TypeParam src = this->Source();
    TypeParam dest;
    ROIR(src, dest, XYCoord{0, 0}, XYCoord{4, 0}, XYCoord{0, 3}, Orientation::Landscape, 2);
    ASSERT_TRUE(dest.SameHeightWidth(7, 8));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && y >= 2;
            ASSERT_TRUE(dest.PixelAt(x, y) == (inside ? this->At(x - 2, y - 2) : typename TypeParam::PixelType{}));
        }
}

TEST(ROIR, Refusals) {
    RGB888Image src(30, 20), empty, dest(3, 3);
    const XYCoord in{5, 5};
    const struct {
        const RGB888Image* source;
        RGB888Image* target;
        XYCoord middle, e1, e2;
        int border;
        const char* text;
    } cases[] = {
        {&empty, &dest, in, in, in, 0, "[ROIR] src is not initialised"},
        {&src, &src, in, in, in, 0, "[ROIR] src and dest are the same image"},
        {&src, &dest, {20, 5}, {30, 0}, {0, 30}, 0, "[ROIR] middle pixel outsite of image"},
        {&src, &dest, in, {5, 30}, {-1, 0}, 0, "[ROIR] endpoint1 outsite of image"},
        {&src, &dest, in, in, {0, -1}, 0, "[ROIR] endpoint2 outsite of image"},
        // A side of length 0 and no margin leave nothing to cut out.
        {&src, &dest, in, in, {9, 5}, 0, "[ROI] height or width <= 0"},
        // Turned by -pi, endpoint2 ends at row 0; a margin of 3 reaches above the top.
        {&src, &dest, {10, 0}, {0, 0}, {10, 10}, 3, "[ROI] top or left < 0"},
        {&src, &dest, in, {15, 5}, {5, 10}, -100, "[ROI] height or width <= 0"},
        {&src, &dest, in, {15, 5}, {5, 10}, 2000000000, "[ROIR] image of "},
    };
    for (const auto& c : cases) {
        const std::string text =
            ErrorOf([&] { ROIR(*c.source, *c.target, c.middle, c.e1, c.e2, Orientation::Landscape, c.border); });
        EXPECT_EQ(text.substr(0, std::string(c.text).size()), c.text);
        EXPECT_TRUE(dest.SameHeightWidth(3, 3));
    }
    ROIR(src, dest, XYCoord{10, 0}, XYCoord{0, 0}, XYCoord{10, 10}, Orientation::Landscape, 0);
    EXPECT_TRUE(dest.SameHeightWidth(10, 10));
}

TEST(ROIR, SideLengthsAreCeilingsAndTiesTakeEndpoint1) {
    ComplexFloatImage src(20, 20), dest;
    // (0,0) to (3,1) is 3.16 long: 4. Both sides 4 long: endpoint1's side is the reference.
    ROIR(src, dest, XYCoord{0, 0}, XYCoord{3, 1}, XYCoord{0, 4}, Orientation::Portrait, 0);
    EXPECT_TRUE(dest.SameHeightWidth(4, 4));
    ROIR(src, dest, XYCoord{5, 5}, XYCoord{5, 9}, XYCoord{9, 5}, Orientation::Landscape, 0);
    EXPECT_TRUE(dest.SameHeightWidth(4, 4));
    // A reference side of length 0 has angle 0.
    ROIR(src, dest, XYCoord{5, 5}, XYCoord{5, 5}, XYCoord{5, 8}, Orientation::Portrait, 1);
    EXPECT_TRUE(dest.SameHeightWidth(5, 2));
}
