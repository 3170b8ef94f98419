/*
 * Checks nearest-pixel rotation: Rotate turns about a given centre and keeps the source's size,
 * while RotateFull enlarges the result and returns the offset at which the source's origin lands.
 * Sources are tagged by position, so a result pixel shows which source pixel was read, and what
 * falls outside must equal the border. Expected values are worked out by hand for zero, quarter
 * and half turns; at other angles the tests compare serial with parallel runs or check sizes and
 * offsets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/image_classes.h"
#include "ops/geometry/rotation.h"
#include "ops/geometry/rotation_full.h"
#include "tests/ops/geometry/tagged_image.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::TaggedByPosition;

namespace {
constexpr double kPi = std::numbers::pi;
using korv_test::kInf;
using korv_test::kNaN;

template <class Img>
class RotationTest : public ::testing::Test {
protected:
    using T = typename Img::PixelType;
    const T border = korv_test::Tag<T>(250);

    // Walks the pixels as one contiguous run from the first pixel. An image without pixels passes
    // too, so a caller that cares about the size has to check it separately.
    bool AllBorder(const Img& img) const {
        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
            if (!(img.GetFirstPixelPtr()[i] == border)) return false;
        return true;
    }
};
TYPED_TEST_SUITE(RotationTest, korv_test::AllImageClasses);
}  // namespace

TYPED_TEST(RotationTest, ZeroAngleCopiesAndNonFiniteAnglesGiveTheBorder) {
    const auto src = TaggedByPosition<TypeParam>(6, 5);
    TypeParam dest;
    // The last centre lies outside the image; at angle 0 it must make no difference, as offsets
    // are taken from it and added back unchanged.
    for (const XYCoord centre : {XYCoord{0, 0}, XYCoord{2, 3}, XYCoord{-100, 7}}) {
        Rotate(src, dest, centre, 0.0, this->border);
        EXPECT_TRUE(dest == src);
    }
    // Sine and cosine of these angles are NaN, so no position can fall inside the source. The
    // result must still get the source's size.
    for (double phi : {kInf, -kInf, kNaN}) {
        Rotate(src, dest, XYCoord{2, 2}, phi, this->border);
        EXPECT_TRUE(dest.SameHeightWidth(6, 5));
        EXPECT_TRUE(this->AllBorder(dest)) << phi;
    }
}

TYPED_TEST(RotationTest, QuarterAndHalfTurns) {
    const auto src = TaggedByPosition<TypeParam>(21, 21);
    TypeParam dest;
    // Destination (10, 11) is one below the centre and reads one to the right of it, (11, 10).
    // Destination (9, 10), one to the left, reads one below, (10, 11).
    Rotate(src, dest, XYCoord{10, 10}, kPi / 2, this->border);
    EXPECT_TRUE(dest.PixelAt(10, 11) == src.PixelAt(11, 10));
    EXPECT_TRUE(dest.PixelAt(9, 10) == src.PixelAt(10, 11));

    // Half turn about (5, 4): (x, y) reads (10 - x, 8 - y); column 11 and row 9 still read
    // column 0 and row 0 (-0.5 truncates to 0), what lies beyond is border.
    const auto small = TaggedByPosition<TypeParam>(12, 14);
    Rotate(small, dest, XYCoord{5, 4}, kPi, this->border);
    for (int y = 0; y <= 8; ++y)
        for (int x = 0; x <= 10; ++x) ASSERT_TRUE(dest.PixelAt(x, y) == small.PixelAt(10 - x, 8 - y));
    EXPECT_TRUE(dest.PixelAt(11, 0) == small.PixelAt(0, 8));
    EXPECT_TRUE(dest.PixelAt(0, 9) == small.PixelAt(10, 0));
    // Column 12 would read column -2; with the added half that is -1.5, which truncates to -1 and
    // lies outside.
    EXPECT_TRUE(dest.PixelAt(12, 0) == this->border);
    EXPECT_TRUE(dest.PixelAt(0, 10) == this->border);
}

TYPED_TEST(RotationTest, SinglePixelAndFarCentres) {
    const auto one = TaggedByPosition<TypeParam>(1, 1);
    TypeParam dest;
    // The pixel is its own centre, so its offset is 0 and no angle can move it.
    for (double phi : {0.3, 1.0, kPi, -2.5}) {
        Rotate(one, dest, XYCoord{0, 0}, phi, this->border);
        EXPECT_TRUE(dest == one) << phi;
    }
    // The offset (-5, -5) turns to (-5, 5), which added to the centre reads (0, 10), outside the
    // single pixel.
    Rotate(one, dest, XYCoord{5, 5}, kPi / 2, this->border);
    EXPECT_TRUE(this->AllBorder(dest));
    const auto src = TaggedByPosition<TypeParam>(4, 4);
    Rotate(src, dest, XYCoord{1000000, -1000000}, 0.5, this->border);
    EXPECT_TRUE(this->AllBorder(dest));
}

// The mode objects live in their own blocks, so one ends before the next begins. The same source,
// centre and angle are used in both modes, and the results must be equal pixel for pixel.
TYPED_TEST(RotationTest, ParallelEqualsSerial) {
    auto src = TaggedByPosition<TypeParam>(97, 131);
    TypeParam serial, parallel;
    for (double phi : {0.7, -2.1}) {
        {
            korv_test::ParallelMode mode(false);
            Rotate(src, serial, XYCoord{40, 60}, phi, this->border);
        }
        {
            korv_test::ParallelMode mode(true);
            Rotate(src, parallel, XYCoord{40, 60}, phi, this->border);
        }
        EXPECT_TRUE(serial == parallel);
        {
            korv_test::ParallelMode mode(false);
            RotateFull(src, serial, phi, this->border);
        }
        {
            korv_test::ParallelMode mode(true);
            RotateFull(src, parallel, phi, this->border);
        }
        EXPECT_TRUE(serial == parallel);
    }
}

TYPED_TEST(RotationTest, FullRotationAtZeroRepeatsTheFirstRowAndColumn) {
    const int h = 3, w = 5;
    const auto src = TaggedByPosition<TypeParam>(h, w);
    TypeParam dest;
    EXPECT_EQ(RotateFull(src, dest, 0.0, this->border), (XYCoord{4, 4}));
    // The result has 4 pixels of margin on each side, which also explains the offset (4, 4).
    ASSERT_TRUE(dest.SameHeightWidth(h + 8, w + 8));
    for (int y = 0; y < h + 8; ++y)
        for (int x = 0; x < w + 8; ++x) {
            // -0.5 truncates to 0, so column 3 and row 3 read the first column and row too.
            const int sx = x == 3 ? 0 : x - 4, sy = y == 3 ? 0 : y - 4;
            // Six columns, 3 to 8, lie inside for five source columns, because the first one is
            // read twice; the rows behave alike.
            const bool inside = x >= 3 && x < w + 4 && y >= 3 && y < h + 4;
            ASSERT_TRUE(dest.PixelAt(x, y) == (inside ? src.PixelAt(sx, sy) : this->border)) << x << "," << y;
        }
}

TYPED_TEST(RotationTest, FullRotationByAQuarterTurn) {
    const auto src = TaggedByPosition<TypeParam>(3, 4);
    TypeParam dest;
    // The source is 3 high and 4 wide; turned it is 4 high and 3 wide, and 8 more each way gives
    // 12 by 11. Source (0, 0) lands at column 7, row 4.
    EXPECT_EQ(RotateFull(src, dest, kPi / 2, this->border), (XYCoord{7, 4}));
    ASSERT_TRUE(dest.SameHeightWidth(12, 11));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 11; ++x) {
            // Stays null where the border is expected. Otherwise the source column is y - 4 and
            // the row 7 - x, so (5, 7) reads column 3, row 2. Column 8 and row 3 would give -1 and
            // read index 0 instead.
            const typename TypeParam::PixelType* expected = nullptr;
            if (x >= 5 && x <= 7 && y >= 4 && y <= 7) expected = &src.PixelAt(y - 4, 7 - x);
            else if (x == 8 && y >= 4 && y <= 7) expected = &src.PixelAt(y - 4, 0);
            else if (y == 3 && x >= 5 && x <= 7) expected = &src.PixelAt(0, 7 - x);
            else if (x == 8 && y == 3) expected = &src.PixelAt(0, 0);
            ASSERT_TRUE(dest.PixelAt(x, y) == (expected ? *expected : this->border)) << x << "," << y;
        }
}

TEST(RotateFull, SizesAndOffsets) {
    // Each side is the difference of the truncated extremes plus 8, and the offset is 4 less the
    // smallest extreme. For the quarter turn x runs from -3 to 0 and y from 0 to 4: width 11,
    // height 12, offset (7, 4). Non-finite angles leave no extent, hence 8 by 8.
    const struct {
        int h, w;
        double phi;
        HeightWidth size;
        XYCoord offset;
    } cases[] = {
        {3, 4, 0.3, {12, 11}, {4, 4}},     // extremes -0.89, 3.82, 0, 4.05 truncate to 0, 3, 0, 4
        {1, 1, 0.0, {9, 9}, {4, 4}},
        {3, 4, kInf, {8, 8}, {4, 4}},
        {3, 4, kNaN, {8, 8}, {4, 4}},
        {3, 4, kPi / 2, {12, 11}, {7, 4}},
    };
    for (const auto& c : cases) {
        ByteImage src(c.h, c.w), dest;
        // Filled with values no case expects, so an offset left unwritten would be noticed.
        XYCoord offset{-9, -9};
        const HeightWidth size = RotateFullHW(src, c.phi, offset);
        EXPECT_EQ(size.height, c.size.height) << c.phi;
        EXPECT_EQ(size.width, c.size.width) << c.phi;
        EXPECT_EQ(offset, c.offset) << c.phi;
        EXPECT_EQ(RotateFull(src, dest, c.phi, static_cast<unsigned char>(7)), c.offset);
        EXPECT_TRUE(dest.SameHeightWidth(c.size.height, c.size.width));
    }
    // The single pixel lands on the four pixels around (4, 4).
    ByteImage one(1, 1), dest;
    one.PixelAt(0, 0) = 5;
    // Columns 3 and 4 give -0.5 and 0.5, which both truncate to 0; column 5 gives 1.5 and is past
    // the only column.
    RotateFull(one, dest, 0.0, static_cast<unsigned char>(0));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(dest.PixelAt(x, y), (x == 3 || x == 4) && (y == 3 || y == 4) ? 5 : 0) << x << "," << y;
}

TEST(Rotation, Refusals) {
    // dest is 2 by 2, a size that no successful call here would leave, so finding it unchanged
    // shows that a refusal did not resize it.
    ByteImage src(3, 3), empty, dest(2, 2);
    const unsigned char b = 0;
    EXPECT_EQ(ErrorOf([&] { Rotate(empty, dest, XYCoord{}, 1.0, b); }), "[Rotate] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { Rotate(src, src, XYCoord{}, 1.0, b); }), "[Rotate] src and dest are the same image");
    EXPECT_EQ(ErrorOf([&] { RotateFull(empty, dest, 1.0, b); }), "[RotateFull] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { RotateFull(src, src, 1.0, b); }), "[RotateFull] src and dest are the same image");
    EXPECT_TRUE(dest.SameHeightWidth(2, 2));
    EXPECT_TRUE(src.SameHeightWidth(3, 3));
    // A turned long row needs more pixels than an image may have: refused before allocating.
    ByteImage row(1, 100000);
    // At 45 degrees the row spans about 70711 pixels both ways, so the result would need some 5
    // billion pixels.
    EXPECT_NE(ErrorOf([&] { RotateFull(row, dest, kPi / 4, b); }).find("[RotateFull] image of "), std::string::npos);
    EXPECT_TRUE(dest.SameHeightWidth(2, 2));
}
