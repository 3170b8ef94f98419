/*
 * Checks the five edge strips modes of FixEdges by comparing every pixel, or chosen corners, with
 * a tagged source image. Copy and zero work inside a dest of the source's size, while remove
 * shrinks it through a region and extend grows it as ExtendBorder does. Strip sizes are passed as
 * top, bottom, left, right throughout. The refusal tests also fix which check answers first and
 * what dest holds afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/borders_draw/borders.h"
#include "ops/borders_draw/fix_edges.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Tag;

namespace {
template <class Img>
class FixEdgesTest : public ::testing::Test {};
TYPED_TEST_SUITE(FixEdgesTest, korv_test::AllImageClasses);

// The tag number is 1 + 10 * y + x, so positions get distinct numbers as long as the width is at
// most 10. In a 5 by 6 image they run from 1 at (0, 0) to 46 at (5, 4).
template <class Img>
Img EdgeTagged(int height, int width) {
    Img img(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.PixelAt(x, y) = Tag<typename Img::PixelType>(1 + 10 * y + x);
    return img;
}

// Independent model of which pixels belong to a strip. A bottom or right of zero or less means no
// strip on that side; without the > 0 test, a bottom of -3 would still be compared against a row
// past the image.
struct Strips {
    int top, bottom, left, right;
    bool Has(int x, int y, int height, int width) const {
        return y < top || (bottom > 0 && y >= height - bottom) || x < left || (right > 0 && x >= width - right);
    }
};
}  // namespace

// Copy and zero write the strips only: every other pixel keeps what dest held.
TYPED_TEST(FixEdgesTest, CopyAndZeroWriteOnlyTheStrips) {
    using Pixel = typename TypeParam::PixelType;
    const TypeParam src = EdgeTagged<TypeParam>(5, 6);
    // Sizes may overlap or cover everything: {5, 0, 6, 0} on 5 rows and 6 columns takes the whole
    // image, so top may equal the height and left the width. {2, -3, 0, 4} takes rows 0 and 1 and
    // columns 2 to 5.
    const Strips table[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 1, 0}, {2, -3, 0, 4}, {5, 0, 6, 0}, {1, 4, 2, -1}};
    for (const Strips& s : table) {
        for (FixEdge edge : {EdgeCopy, EdgeZero}) {
            SCOPED_TRACE(std::to_string(s.top) + " " + std::to_string(s.bottom) + " " + std::to_string(s.left) + " " +
                         std::to_string(s.right) + " edge " + std::to_string(edge));
            TypeParam dest(5, 6);
            // 90 lies above the largest source tag number, 46, so an untouched pixel can be told
            // from a copied one.
            const Pixel old = Tag<Pixel>(90);
            for (std::int64_t i = 0; i < dest.NrPixels(); ++i) dest.GetFirstPixelPtr()[i] = old;
            FixEdges(src, dest, edge, s.top, s.bottom, s.left, s.right);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x) {
                    const Pixel want = !s.Has(x, y, 5, 6) ? old : edge == EdgeCopy ? src.PixelAt(x, y) : Pixel{};
                    ASSERT_TRUE(dest.PixelAt(x, y) == want) << "pixel (" << x << ", " << y << ")";
                }
        }
    }
}

TYPED_TEST(FixEdgesTest, RemoveCutsAndExtendGrows) {
    const TypeParam src = EdgeTagged<TypeParam>(5, 6);
    TypeParam dest;
    // Rows 5 - 1 - 1 = 3 and columns 6 - 2 - 2 = 2 remain, and dest (0, 0) comes from source
    // (left, top) = (2, 1).
    FixEdges(src, dest, EdgeRemove, 1, 1, 2, 2);
    ASSERT_EQ(dest.GetHeight(), 3);
    ASSERT_EQ(dest.GetWidth(), 2);
    EXPECT_TRUE(dest.PixelAt(0, 0) == src.PixelAt(2, 1));
    EXPECT_TRUE(dest.PixelAt(1, 2) == src.PixelAt(3, 3));

    FixEdges(src, dest, EdgeRemove, 0, 0, 0, 0);
    EXPECT_TRUE(dest == src);
    // A negative bottom or right cuts nothing on that side.
    FixEdges(src, dest, EdgeRemove, 2, -5, 1, -1);
    ASSERT_EQ(dest.GetHeight(), 3);
    ASSERT_EQ(dest.GetWidth(), 5);
    EXPECT_TRUE(dest.PixelAt(4, 2) == src.PixelAt(5, 4));

    const TypeParam small = EdgeTagged<TypeParam>(2, 2);
    FixEdges(small, dest, EdgeExtend, 1, 0, 3, 1);
    TypeParam extended;
    // ExtendBorder takes top, left, right, bottom, so the same sizes 1, 0, 3, 1 are passed here as
    // 1, 3, 1, 0.
    ExtendBorder(small, extended, 1, 3, 1, 0);
    EXPECT_TRUE(dest == extended);
    // The result has 2 + 1 + 1 = 4 rows and 2 + 3 + 1 = 6 columns, and its outer corners repeat
    // the nearest source corners.
    FixEdges(small, dest, EdgeExtend, 1, 1, 3, 1);
    ASSERT_EQ(dest.GetHeight(), 4);
    ASSERT_EQ(dest.GetWidth(), 6);
    EXPECT_TRUE(dest.PixelAt(0, 0) == small.PixelAt(0, 0));
    EXPECT_TRUE(dest.PixelAt(5, 3) == small.PixelAt(1, 1));
}

TEST(FixEdges, ZeroFrameLeavesOnlyTheCentre) {
    ByteImage src(3, 3), dest(3, 3);
    for (int i = 0; i < 9; ++i) dest.GetFirstPixelPtr()[i] = 9;
    FixEdges(src, dest, EdgeZero, 1, 1, 1, 1);
    EXPECT_EQ(korv_test::Values(dest), (std::vector<unsigned char>{0, 0, 0, 0, 9, 0, 0, 0, 0}));
}

// The one pixel is its own top strip. The pad is read directly because pixel equality would not
// show a leftover 7.
TEST(FixEdges, ZeroClearsTheFourthByteToo) {
    RGB888Image src(1, 1), dest(1, 1);
    RGB888Pixel marked(1, 2, 3);
    marked.pad = 7;
    dest.PixelAt(0, 0) = marked;
    FixEdges(src, dest, EdgeZero, 1, 0, 0, 0);
    EXPECT_EQ(dest.PixelAt(0, 0).pad, 0);
}

TEST(FixEdges, Refusals) {
    const ByteImage src(4, 5);
    ByteImage empty;
    const std::string outside =
        "[FixEdges] upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask";
    struct Case {
        FixEdge edge;
        int top, bottom, left, right;
        std::string expected;
    };
    // The source has 4 rows and 5 columns. A bottom of 4 or a right of 5 is already refused,
    // whereas top and left are refused here only when negative or beyond the size. Remove passes
    // that first check with top 4, or with 2 + 2 rows, and is then refused by the region step.
    // Extend accepts no negative bottom, unlike the other modes.
    const Case cases[] = {
        {EdgeCopy, -1, 0, 0, 0, outside},
        {EdgeCopy, 0, 4, 0, 0, outside},
        {EdgeZero, 0, 0, -1, 0, outside},
        {EdgeRemove, 0, 0, 0, 5, outside},
        // Strips wider than the image.
        {EdgeCopy, 5, 0, 0, 0, outside},
        {EdgeZero, 0, 0, 6, 0, outside},
        {EdgeRemove, 2, 2, 0, 0, "[ROI] height or width <= 0"},
        {EdgeRemove, 0, 0, 3, 2, "[ROI] height or width <= 0"},
        {EdgeRemove, 4, -1, 0, 0, "[ROI] topLeft outside image"},
        {EdgeExtend, 1, -1, 0, 0, "[ExtendBorder] top, left, right and bottom should be >= 0"},
    };
    for (const Case& c : cases) {
        // dest starts as a single 7, so a refusal that had resized or written it would show.
        ByteImage dest = korv_test::Row<ByteImage>({7});
        EXPECT_EQ(ErrorOf([&] { FixEdges(src, dest, c.edge, c.top, c.bottom, c.left, c.right); }), c.expected);
        EXPECT_EQ(korv_test::Values(dest), std::vector<unsigned char>{7});
    }
    ByteImage dest;
    // The same empty image serves as both arguments, which shows that the initialised check comes
    // before the same-image check.
    EXPECT_EQ(ErrorOf([&] { FixEdges(empty, empty, EdgeCopy, 0, 0, 0, 0); }), "[FixEdges] src is not initialised");
    ByteImage same(2, 2);
    EXPECT_EQ(ErrorOf([&] { FixEdges(same, same, EdgeCopy, 0, 0, 0, 0); }),
              "[FixEdges] src and dest are the same image");
    // An edge value no word gives: dest is sized first, then refused.
    EXPECT_EQ(ErrorOf([&] { FixEdges(src, dest, static_cast<FixEdge>(4), 0, 0, 0, 0); }),
              "[FixEdges] Invalid operand edge");
    EXPECT_EQ(dest.GetHeight(), 4);
}

TEST(FixEdges, ConnectivityTravelsWithRemoveOnly) {
    Int16Image src(3, 3), removed, copied;
    src.SetConnected(Connected::FourConnected);
    removed.SetConnected(Connected::EightConnected);
    copied.SetConnected(Connected::EightConnected);
    FixEdges(src, removed, EdgeRemove, 1, 1, 1, 1);
    FixEdges(src, copied, EdgeCopy, 1, 1, 1, 1);
    EXPECT_EQ(removed.GetConnected(), Connected::FourConnected);
    EXPECT_EQ(copied.GetConnected(), Connected::EightConnected);
}
