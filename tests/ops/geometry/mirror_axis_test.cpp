/*
 * Checks rotations and mirrorings of whole images, both from a source into a destination with
 * MapAxis and in place with Mirror. Tagged pixels show which source position each result pixel
 * came from. Small pictures are written out by hand, large ones are compared with position
 * formulas, and Mirror is compared with the MapAxis mapping that should give the same picture.
 * Serial and parallel runs must also agree, and the last tests fix what happens with invalid
 * values, empty images and one image used as both source and destination.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "ops/geometry/mirror_axis.h"
#include "tests/ops/geometry/tagged_image.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::TagRows;
using korv_test::TaggedByPosition;
using Rows = std::vector<std::vector<int>>;

namespace {
template <class Img>
class MirrorAxisTest : public ::testing::Test {};
TYPED_TEST_SUITE(MirrorAxisTest, korv_test::AllImageClasses);

// dest pixel (x, y) must be src pixel (col(x, y), row(x, y)) for every pixel.
template <class Img, class Col, class Row>
void ExpectMapped(const Img& src, const Img& dest, Col col, Row row) {
    // The loops run over dest's own size, so a wrong size is not noticed here and callers assert
    // it separately. The ASSERT leaves this helper at the first wrong pixel, which keeps a bad
    // mapping from printing thousands of failures.
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth(); ++x)
            ASSERT_TRUE(dest.PixelAt(x, y) == src.PixelAt(col(x, y), row(x, y))) << "(" << x << ", " << y << ")";
}
}  // namespace

// A 2 x 3 source with tags 0 1 2 / 3 4 5.
TYPED_TEST(MirrorAxisTest, MapsTheElevenArrangements) {
    const auto src = TaggedByPosition<TypeParam>(2, 3);
    // Eleven mappings give eight different pictures, because a combined name applies its steps
    // from left to right and some pairs coincide. Rotate90 gives 3 0 / 4 1 / 5 2, and mirroring
    // that in the Y axis gives 0 3 / 1 4 / 2 5, the same as MirrorInXAxisAndRotate90. Rotate180
    // and MirrorInCenter also agree.
    const struct {
        AxisMapping mapping;
        Rows rows;
    } cases[] = {
        {AxisMapping::Copy, {{0, 1, 2}, {3, 4, 5}}},
        {AxisMapping::Rotate90, {{3, 0}, {4, 1}, {5, 2}}},
        {AxisMapping::Rotate180, {{5, 4, 3}, {2, 1, 0}}},
        {AxisMapping::Rotate270, {{2, 5}, {1, 4}, {0, 3}}},
        {AxisMapping::MirrorInXAxis, {{3, 4, 5}, {0, 1, 2}}},
        {AxisMapping::MirrorInYAxis, {{2, 1, 0}, {5, 4, 3}}},
        {AxisMapping::Rotate90AndMirrorInYAxis, {{0, 3}, {1, 4}, {2, 5}}},
        {AxisMapping::Rotate90AndMirrorInXAxis, {{5, 2}, {4, 1}, {3, 0}}},
        {AxisMapping::MirrorInXAxisAndRotate90, {{0, 3}, {1, 4}, {2, 5}}},
        {AxisMapping::MirrorInYAxisAndRotate90, {{5, 2}, {4, 1}, {3, 0}}},
        {AxisMapping::MirrorInCenter, {{5, 4, 3}, {2, 1, 0}}},
    };
    for (const auto& c : cases) {
        TypeParam dest(7, 1);  // any earlier size
        MapAxis(src, dest, c.mapping);
        EXPECT_EQ(TagRows(dest), c.rows) << static_cast<int>(c.mapping);
    }
}

// Sizes that cross the copy tiles, against the table of source positions: a few tiles, then
// whole blocks of 64-byte rows (8 to 64 pixels a side) with tiles and single pixels left over,
// in more than one square of blocks along both axes.
TYPED_TEST(MirrorAxisTest, LargeImagesFollowTheTable) {
    // No side is a multiple of 8: 37 = 32 + 5, 70 = 64 + 6, 300 = 296 + 4 and 333 = 328 + 5.
    // Pixels are therefore left over on both axes.
    for (const auto& [h, w] : {std::pair{37, 70}, std::pair{300, 333}}) {
        auto src = TaggedByPosition<TypeParam>(h, w);
        // Writes all h * w tags through one pointer, which relies on the pixels lying in one
        // unbroken run.
        for (int i = 0; i < h * w; ++i) src.GetFirstPixelPtr()[i] = korv_test::Tag<typename TypeParam::PixelType>(i * 7);
        TypeParam dest;
        MapAxis(src, dest, AxisMapping::Rotate90);
        ASSERT_TRUE(dest.SameHeightWidth(w, h));
        // The first lambda gives the source column and the second the source row. With h = 37,
        // destination pixel (0, 0) comes from source (0, 36), the bottom left corner, which is a
        // clockwise turn.
        ExpectMapped(src, dest, [](int, int y) { return y; }, [&](int x, int) { return h - 1 - x; });
        MapAxis(src, dest, AxisMapping::Rotate270);
        ExpectMapped(src, dest, [&](int, int y) { return w - 1 - y; }, [](int x, int) { return x; });
        MapAxis(src, dest, AxisMapping::Rotate90AndMirrorInXAxis);
        // Here both indices run backwards: for 37 x 70, destination (0, 0) comes from source (69,
        // 36), the bottom right corner.
        ExpectMapped(src, dest, [&](int, int y) { return w - 1 - y; }, [&](int x, int) { return h - 1 - x; });
        MapAxis(src, dest, AxisMapping::Rotate90AndMirrorInYAxis);
        ExpectMapped(src, dest, [](int, int y) { return y; }, [](int x, int) { return x; });
        MapAxis(src, dest, AxisMapping::Rotate180);
        // The same destination held a w x h picture until now, so this also checks that it is
        // reshaped back to h x w.
        ASSERT_TRUE(dest.SameHeightWidth(h, w));
        ExpectMapped(src, dest, [&](int x, int) { return w - 1 - x; }, [&](int, int y) { return h - 1 - y; });
    }
}

TYPED_TEST(MirrorAxisTest, FourQuarterTurnsAndTwoMirrorsAreTheIdentity) {
    const auto src = TaggedByPosition<TypeParam>(5, 9);
    TypeParam a(src), b;
    for (int i = 0; i < 4; ++i) {
        MapAxis(a, b, AxisMapping::Rotate90);
        // The result becomes the next source, so the turns add up. The size goes from 5 x 9 to 9 x
        // 5 and back, twice.
        a = b;
    }
    EXPECT_TRUE(a == src);
    for (auto op : {MirrorOperation::MirrorInCentre, MirrorOperation::MirrorInXAxis, MirrorOperation::MirrorInYAxis}) {
        TypeParam image(src);
        Mirror(image, op);
        // Without this check, a Mirror that did nothing would pass the identity test below.
        EXPECT_FALSE(image == src);
        Mirror(image, op);
        EXPECT_TRUE(image == src) << static_cast<int>(op);
    }
}

// Mirror in place gives the picture of the matching mapping, odd and even sizes, single rows and
// single columns included.
TYPED_TEST(MirrorAxisTest, MirrorEqualsTheMatchingMapping) {
    const struct {
        MirrorOperation op;
        AxisMapping mapping;
    } pairs[] = {{MirrorOperation::MirrorInCentre, AxisMapping::Rotate180},
                 {MirrorOperation::MirrorInXAxis, AxisMapping::MirrorInXAxis},
                 {MirrorOperation::MirrorInYAxis, AxisMapping::MirrorInYAxis}};
    for (const auto& [h, w] : {std::pair{3, 3}, {4, 6}, {5, 4}, {1, 7}, {7, 1}, {1, 1}})
        for (const auto& p : pairs) {
            const auto src = TaggedByPosition<TypeParam>(h, w);
            // Mirror overwrites its argument, so it works on a copy and src stays intact for
            // MapAxis.
            TypeParam mirrored(src), mapped;
            Mirror(mirrored, p.op);
            MapAxis(src, mapped, p.mapping);
            EXPECT_TRUE(mirrored == mapped) << h << " x " << w << " op " << static_cast<int>(p.op);
        }
}

// Rows, row pairs, halves of the buffer and groups of transposed rows shared out among the
// threads give the pictures of the calling thread alone, at sizes that leave odd pieces.
TYPED_TEST(MirrorAxisTest, AllThreadsGiveTheSerialPicture) {
    using P = typename TypeParam::PixelType;
    for (const auto& [h, w] : {std::pair{1, 1}, {1, 9}, {9, 1}, {37, 70}, {70, 37}, {67, 3}}) {
        auto src = TaggedByPosition<TypeParam>(h, w);
        for (int i = 0; i < h * w; ++i) src.GetFirstPixelPtr()[i] = korv_test::Tag<P>(i * 7);
        // Runs op once in each mode and returns the serial result first. The images start without
        // pixels, so op has to give them their size and content.
        auto both = [&](auto&& op) {
            std::pair<TypeParam, TypeParam> out;
            {
                // The inner braces end this guard before the parallel one is created, so the two
                // modes never overlap.
                const korv_test::ParallelMode one(false);
                op(out.first);
            }
            const korv_test::ParallelMode all(true);
            op(out.second);
            return out;
        };
        // Relies on the enumerators running from 0 without gaps, with MirrorInCenter last. A
        // mapping added after it would not be covered.
        for (int m = 0; m <= static_cast<int>(AxisMapping::MirrorInCenter); ++m) {
            const auto [serial, parallel] = both([&](TypeParam& dest) { MapAxis(src, dest, static_cast<AxisMapping>(m)); });
            EXPECT_TRUE(serial == parallel) << h << " x " << w << " mapping " << m;
        }
        for (auto op : {MirrorOperation::MirrorInCentre, MirrorOperation::MirrorInXAxis, MirrorOperation::MirrorInYAxis}) {
            const auto [serial, parallel] = both([&](TypeParam& image) {
                // Mirror refuses an image without pixels, so the source is copied in first.
                image = src;
                Mirror(image, op);
            });
            EXPECT_TRUE(serial == parallel) << h << " x " << w << " op " << static_cast<int>(op);
        }
    }
}

TEST(Mirror, ExamplesAndOddValues) {
    auto image = TaggedByPosition<ByteImage>(3, 3);
    Mirror(image, MirrorOperation::MirrorInCentre);
    EXPECT_EQ(TagRows(image), (Rows{{8, 7, 6}, {5, 4, 3}, {2, 1, 0}}));

    auto row = TaggedByPosition<ByteImage>(1, 4);
    // Mirroring in the X axis swaps rows and mirroring in the Y axis swaps columns, so a single
    // row or a single column stays as it was.
    Mirror(row, MirrorOperation::MirrorInXAxis);
    EXPECT_EQ(TagRows(row), (Rows{{0, 1, 2, 3}}));
    auto column = TaggedByPosition<ByteImage>(3, 1);
    Mirror(column, MirrorOperation::MirrorInYAxis);
    EXPECT_EQ(TagRows(column), (Rows{{0}, {1}, {2}}));

    const auto src = TaggedByPosition<ByteImage>(2, 2);
    auto same = src;
    // An operation value outside the enumeration leaves the image unchanged and raises no error,
    // unlike an invalid mapping in MapAxis.
    Mirror(same, static_cast<MirrorOperation>(3));
    EXPECT_TRUE(same == src);

    ByteImage empty;
    EXPECT_EQ(ErrorOf([&] { Mirror(empty, MirrorOperation::MirrorInXAxis); }), "[Mirror] image is not initialised");
}

TEST(MapAxis, RefusalsAndDestinationSizes) {
    const auto src = TaggedByPosition<Int16Image>(2, 3);
    Int16Image dest(4, 4);
    // A bad mapping value is refused before the destination is touched, so it keeps its 4 x 4
    // size.
    EXPECT_EQ(ErrorOf([&] { MapAxis(src, dest, static_cast<AxisMapping>(11)); }), "[MapAxis]Invalid axisMapping");
    EXPECT_EQ(ErrorOf([&] { MapAxis(src, dest, static_cast<AxisMapping>(-1)); }), "[MapAxis]Invalid axisMapping");
    EXPECT_TRUE(dest.SameHeightWidth(4, 4));

    // The pair is tested after the resize.
    const char* same = "[MapAxis]Invalid parameter setting. Cannot map the same axis twice";
    // Each destination side takes the length of the source axis named for it. The 2 x 3 source is
    // 2 long in Y, hence 2 x 2 here, and 3 long in X, hence 3 x 3 below. PositiveX with NegativeX
    // counts as the same axis twice, whatever the direction.
    EXPECT_EQ(ErrorOf([&] { MapAxis(src, dest, AxisType::PositiveY, AxisType::PositiveY); }), same);
    EXPECT_TRUE(dest.SameHeightWidth(2, 2));
    EXPECT_EQ(ErrorOf([&] { MapAxis(src, dest, AxisType::PositiveX, AxisType::NegativeX); }), same);
    EXPECT_TRUE(dest.SameHeightWidth(3, 3));

    // An empty source is no error: the destination ends without pixels.
    Int16Image empty;
    MapAxis(empty, dest, AxisMapping::Rotate90);
    EXPECT_FALSE(dest.IsInitialised());
}

TEST(MapAxis, TheSameImageOnBothSides) {
    auto image = TaggedByPosition<Int32Image>(2, 3);
    // The turn changes the size from 2 x 3 to 3 x 2, so the source pixels must not be lost when
    // the destination is resized.
    MapAxis(image, image, AxisMapping::Rotate90);
    EXPECT_EQ(TagRows(image), (Rows{{3, 0}, {4, 1}, {5, 2}}));
}
