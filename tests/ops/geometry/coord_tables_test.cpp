/*
 * Tests a search that collects the coordinates of each pixel equal to a given value into a table
 * and returns how many it found. The typed test fixes the order of the table and its replacement
 * on each call; the plain tests cover what counts as equal and how an uninitialised image is
 * reported. Outside a parallel region the error reaches the caller at once and the table survives,
 * inside one it is held back until RethrowDeferred.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <complex>
#include <limits>

#include "base/error.h"
#include "core/image_classes.h"
#include "ops/geometry/coord_tables.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Tag;

namespace {
template <class Img>
class CoordTablesTest : public ::testing::Test {};
TYPED_TEST_SUITE(CoordTablesTest, korv_test::AllImageClasses);
}  // namespace

TYPED_TEST(CoordTablesTest, ListsMatchesInRowOrder) {
    using T = typename TypeParam::PixelType;
    // Height comes first here but x first in PixelAt, so x runs to 4 and y to 2. The matches are
    // planted out of scan order, so the expected order can only come from the search.
    TypeParam image(3, 5);
    for (const XYCoord p : {XYCoord{4, 0}, XYCoord{1, 1}, XYCoord{0, 2}, XYCoord{1, 0}}) image.PixelAt(p.x, p.y) = Tag<T>(3);
    XYCoordTab tab{{9, 9}};
    EXPECT_EQ(XYCoordTabFromImage(image, tab, Tag<T>(3)), 4);
    EXPECT_EQ(tab, (XYCoordTab{{1, 0}, {4, 0}, {1, 1}, {0, 2}}));

    // No match empties the table; all matching gives every position in memory order.
    EXPECT_EQ(XYCoordTabFromImage(image, tab, Tag<T>(4)), 0);
    EXPECT_TRUE(tab.empty());
    TypeParam same(2, 3);
    EXPECT_EQ(XYCoordTabFromImage(same, tab, T{}), 6);
    EXPECT_EQ(tab, (XYCoordTab{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
}

TEST(XYCoordTabFromImage, FloatingEquality) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FloatImage image(1, 3);
    image.PixelAt(0, 0) = nan;
    image.PixelAt(1, 0) = 0.0f;
    image.PixelAt(2, 0) = -0.0f;
    XYCoordTab tab;
    // Equality is the type's own: NaN equals nothing, itself included, while -0 matches both
    // zeros.
    EXPECT_EQ(XYCoordTabFromImage(image, tab, nan), 0);
    EXPECT_EQ(XYCoordTabFromImage(image, tab, -0.0f), 2);

    ComplexDoubleImage complex(1, 3);
    complex.PixelAt(0, 0) = {1, 2};
    // Shares only its real part with the value sought, and the next pixel only its imaginary part,
    // so neither matches.
    complex.PixelAt(1, 0) = {1, 3};
    complex.PixelAt(2, 0) = {2, 2};
    EXPECT_EQ(XYCoordTabFromImage(complex, tab, std::complex<double>(1, 2)), 1);
    EXPECT_EQ(tab, (XYCoordTab{{0, 0}}));

    // The fourth byte of an 8-bit colour pixel is no channel.
    RGB888Image colour(1, 2);
    colour.PixelAt(1, 0).pad = 7;
    EXPECT_EQ(XYCoordTabFromImage(colour, tab, RGB888Pixel{}), 2);
}

TEST(XYCoordTabFromImage, UninitialisedImageLeavesTheTable) {
    ByteImage empty;
    XYCoordTab tab{{1, 2}};
    EXPECT_EQ(ErrorOf([&] { XYCoordTabFromImage(empty, tab, static_cast<unsigned char>(0)); }),
              "[XYCoordTabFromImage] image is not initialised");
    EXPECT_EQ(tab, (XYCoordTab{{1, 2}}));
}

// Called from another operation's parallel loop, the error waits for that operation and the
// table comes back empty.
TEST(XYCoordTabFromImage, InsideAParallelRegionTheErrorIsDeferred) {
    DoubleImage empty;
    // Starting at -1 shows up a thread that never ran or never stored its count.
    int counts[2] = {-1, -1};
    bool emptied[2] = {false, false};
#pragma omp parallel num_threads(2)
    {
        const int t = omp_get_thread_num();
        XYCoordTab tab{{1, 2}};
        counts[t] = XYCoordTabFromImage(empty, tab, 0.0);
        emptied[t] = tab.empty();
    }
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(counts[t], 0);
        EXPECT_TRUE(emptied[t]);
    }
    ASSERT_TRUE(DeferredErrorPending());
    EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }), "[XYCoordTabFromImage] image is not initialised");
}
