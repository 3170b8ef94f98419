/*
 * Checks two filters that keep edges and a zero-crossing detector against small images whose
 * results can be worked out by hand. The SNN tests pin which member of each mirrored pair is kept,
 * how the radius is rounded and what the edge modes do to the border. The suppression tests put
 * one bright neighbour around a centre pixel, then move on to ridges, ties and images without an
 * interior. The crossing test runs a table of tiny images. Wrong input is checked through the
 * exact error text, so a reworded message or a changed order of checks fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/filters/snn_filters.h"
#include "ops/filters/suppression_crossings.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::ImageOf;

namespace {

// The type parameter is the image class, not the pixel type, so tests take the pixel type from
// PixelType. The fixture holds no state; each test builds its own images.
template <class Img>
class EdgeKeepingTest : public ::testing::Test {};
TYPED_TEST_SUITE(EdgeKeepingTest, korv_test::OrdinalImageClasses);

// Pixels go row by row into doubles, which hold 8- to 32-bit integers and floats exactly, so one
// table of expected numbers serves all these types. Only the pixel count shows in the result, not
// the shape: a 1 x 4 and a 2 x 2 image can compare equal. A NaN pixel would never compare equal.
template <class Img>
std::vector<double> ValuesOf(const Img& img) {
    std::vector<double> v;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) v.push_back(static_cast<double>(img.GetFirstPixelPtr()[i]));
    return v;
}

TYPED_TEST(EdgeKeepingTest, SnnWorkedExamples) {
    using T = typename TypeParam::PixelType;
    // The mean of whole numbers is cut, not rounded, in integer images, so the expected values
    // split on this flag.
    const bool real = std::is_floating_point_v<T>;
    // A pair is two cells mirrored through the centre: 1 and 9, 2 and 8, 3 and 7, 4 and 6. Both
    // members lie equally far from 5, and a tie keeps the second. The centre is not counted: 30 /
    // 4 is 7.5, while with the 5 it would be 35 / 5 = 7. The median takes the upper of the two
    // middle values of 6 7 8 9, hence 8.
    const auto nine = ImageOf<TypeParam>(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    TypeParam mean, median;
    SNN_MeanFilter(nine, mean, 2, EdgeRemove);
    SNN_MedianFilter(nine, median, 2, EdgeRemove);
    EXPECT_EQ(ValuesOf(mean), std::vector<double>{real ? 7.5 : 7.0});  // every pair a tie: 9 8 7 6
    EXPECT_EQ(ValuesOf(median), std::vector<double>{8});

    // Centre 5 with first member 4 and second 9 keeps 4.
    const auto near = ImageOf<TypeParam>(3, 3, {4, 5, 5, 5, 5, 5, 5, 5, 9});
    SNN_MeanFilter(near, mean, 2, EdgeRemove);
    // The pair 4 and 9 gives 4, since 4 is 1 away from the centre and 9 is 4 away; the other three
    // pairs give 5. The mean is 19 / 4 = 4.75, cut to 4 for integers.
    EXPECT_EQ(ValuesOf(mean), std::vector<double>{real ? 4.75 : 4.0});

    // Height and width differ, so a swap of rows and columns shows up in the copies and in the
    // border checks below.
    const auto src = korv_test::RandomImage<TypeParam>(6, 7, 11);
    for (FixEdge edge : {EdgeCopy, EdgeZero, EdgeRemove, EdgeExtend}) {
        TypeParam copy;
        SNN_MedianFilter(src, copy, 1, edge);  // R = 1: a copy, no border removed
        EXPECT_EQ(ValuesOf(copy), ValuesOf(src)) << edge;
    }
    // A pixel with a whole window gets the same value under every edge mode.
    std::vector<double> inner;
    for (FixEdge edge : {EdgeCopy, EdgeZero, EdgeRemove, EdgeExtend}) {
        TypeParam out;
        SNN_MeanFilter(src, out, 2, edge);
        // Radius 2 needs one cell on each side, so EdgeRemove drops one row and one column at the
        // start and source pixel (2, 2) moves to (1, 1).
        inner.push_back(edge == EdgeRemove ? static_cast<double>(out.PixelAt(1, 1)) : static_cast<double>(out.PixelAt(2, 2)));
        if (edge == EdgeCopy) {
            EXPECT_EQ(static_cast<double>(out.PixelAt(0, 3)), static_cast<double>(src.PixelAt(0, 3)));
        }
        if (edge == EdgeZero) {
            // PixelAt takes the column first: (6, 5) is the bottom right corner of the 6-row,
            // 7-column image.
            EXPECT_EQ(static_cast<double>(out.PixelAt(6, 5)), 0.0);
        }
        if (edge == EdgeExtend) {
            EXPECT_EQ(out.GetWidth(), 7);
        }
    }
    // One entry per edge mode was pushed, and all four must equal the first.
    EXPECT_EQ(inner, std::vector<double>(4, inner[0]));
}

TEST(EdgeKeeping, SnnRadiusAndSizes) {
    const auto five = korv_test::RandomImage<DoubleImage>(5, 5, 2);
    DoubleImage out;
    // The radius is rounded to the nearest whole number with halves going up: 2.5 gives 3, a 5 x 5
    // window that fits this image once. Below, 1.49 gives 1, which copies, and 0.49 gives 0, which
    // is refused.
    SNN_MeanFilter(five, out, 2.5, EdgeRemove);  // R = 3: one filtered pixel
    EXPECT_EQ(out.GetHeight(), 1);
    EXPECT_EQ(out.GetWidth(), 1);
    SNN_MeanFilter(five, out, 1.49, EdgeRemove);
    EXPECT_EQ(ValuesOf(out), ValuesOf(five));

    Int16Image signedOut;  // kept values summing to -5 with n = 4 truncate to -1
    // Around the centre 0 the pairs are -1 and 5 three times and -2 and 5 once; the nearer members
    // sum to -5. A mean of -1.25 tells truncation from rounding down, which would give -2.
    SNN_MeanFilter(ImageOf<Int16Image>(3, 3, {-1, -1, -1, -2, 0, 5, 5, 5, 5}), signedOut, 2, EdgeRemove);
    EXPECT_EQ(signedOut.PixelAt(0, 0), -1);

    ByteImage copyAll;  // 4 x 5 with R = 3: no whole window, the strips cover everything
    const auto small = korv_test::RandomImage<ByteImage>(4, 5, 4);
    // Radius 3 takes two rows at the top and two at the bottom, exactly the 4 rows there are.
    SNN_MedianFilter(small, copyAll, 3, EdgeCopy);
    EXPECT_EQ(ValuesOf(copyAll), ValuesOf(small));

    FloatImage one;
    // Extending a single pixel fills the whole window with its own value, so a radius larger than
    // the image still works in this mode.
    SNN_MedianFilter(ImageOf<FloatImage>(1, 1, {3.5}), one, 4.0f, EdgeExtend);
    EXPECT_EQ(ValuesOf(one), std::vector<double>{3.5});

    const float nan = std::numeric_limits<float>::quiet_NaN();
    FloatImage kept;  // a NaN centre keeps every second member: 9 8 7 6
    // Each comparison with NaN is false, so the test that would keep the first member fails for
    // every pair.
    SNN_MeanFilter(ImageOf<FloatImage>(3, 3, {1, 2, 3, 4, nan, 6, 7, 8, 9}), kept, 2.0f, EdgeRemove);
    EXPECT_EQ(ValuesOf(kept), std::vector<double>{7.5});

    const DoubleImage empty;
    struct Case {
        std::string got, want;
    };
    // A copy serves as both source and dest, so that five stays unchanged for the rows after it.
    DoubleImage same = five;
    // The calls run while the table is being built, from top to bottom; the loop below only
    // compares texts. Radius 3 leaves 4 - 4 = 0 rows under EdgeRemove, and two-row strips do not
    // fit an image of 2 rows. The unknown edge value 9 is reported at radius 2 but not at radius
    // 1, where the filter copies without looking at the edge mode.
    const std::vector<Case> cases = {
        {ErrorOf([&] { SNN_MeanFilter(empty, out, 2.0, EdgeCopy); }), "[SNN_MeanFilter] src is not initialised"},
        {ErrorOf([&] { SNN_MedianFilter(same, same, 2.0, EdgeCopy); }),
         "[SNN_MedianFilter] src and dest are the same image"},
        {ErrorOf([&] { SNN_MeanFilter(five, out, 0.49, EdgeCopy); }), "[SNN_MeanFilter] radius must be >= 1"},
        {ErrorOf([&] { SNN_MeanFilter(five, out, std::nan(""), EdgeCopy); }), "[SNN_MeanFilter] radius must be >= 1"},
        {ErrorOf([&] { SNN_MeanFilter(five, out, 3e9, EdgeCopy); }), "[SNN_MeanFilter] radius must be >= 1"},
        {ErrorOf([&] { SNN_MedianFilter(ImageOf<DoubleImage>(4, 5, std::vector<double>(20)), out, 3.0, EdgeRemove); }),
         "[ROI] height or width <= 0"},
        {ErrorOf([&] { SNN_MedianFilter(ImageOf<DoubleImage>(2, 5, std::vector<double>(10)), out, 3.0, EdgeZero); }),
         "[FixEdges] upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask"},
        {ErrorOf([&] { SNN_MeanFilter(five, out, 2.0, static_cast<FixEdge>(9)); }), "[FixEdges] Invalid operand edge"},
        {ErrorOf([&] { SNN_MeanFilter(five, out, 1.0, static_cast<FixEdge>(9)); }), korv_test::kNoError},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    Int32Image negative;
    EXPECT_EQ(ErrorOf([&] { SNN_MeanFilter(ImageOf<Int32Image>(3, 3, std::vector<double>(9)), negative, -2, EdgeCopy); }),
              "[SNN_MeanFilter] radius must be >= 1");
}

// The sector table at and around its boundaries, on a 3 x 3 DoubleImage whose centre is 5:
// each row gives the neighbours that must suppress it (set to 9) when the angle is theta.
TEST(EdgeKeeping, NonMaximumSuppressionSectors) {
    // All cells are 1 except the centre 5 and one neighbour 9, so only that neighbour can suppress
    // the centre. A row marked false must leave the 5 standing.
    const double pi = 3.141592653589793;
    struct Case {
        double theta;
        int row, col;  // the neighbour straight ahead
        bool suppressed;
    };
    const std::vector<Case> cases = {
        {0.0, 1, 2, true},              // right
        {pi, 1, 2, true},               // pi folds nowhere: the last sector, weight 0, left and right
        {-pi, 1, 0, true},              // folds to 0
        {pi / 4, 2, 2, true},           // lower right diagonal
        {pi / 2, 2, 1, true},           // straight below
        {-pi / 2, 0, 1, true},          // folds to pi / 2: straight above too
        {1.5707962267948965, 2, 1, true},  // the narrow band's lower edge
        {3 * pi / 4, 2, 0, true},       // lower left diagonal
        {pi / 2, 1, 2, false},          // a neighbour beside the gradient does not suppress
    };
    for (const Case& c : cases) {
        std::vector<double> mag(9, 1.0);
        mag[4] = 5;
        mag[static_cast<std::size_t>(c.row * 3 + c.col)] = 9;
        DoubleImage dir = ImageOf<DoubleImage>(3, 3, std::vector<double>(9, c.theta)), dest;
        // A 3 x 3 image has one pixel with all its neighbours; the frame comes out as 0 whatever
        // it held, which the corner check covers.
        NonMaximumSuppression(ImageOf<DoubleImage>(3, 3, mag), dest, dir, 1.0);
        EXPECT_EQ(dest.PixelAt(1, 1), c.suppressed ? 0.0 : 5.0) << "theta " << c.theta;
        EXPECT_EQ(dest.PixelAt(0, 0), 0.0);
    }
}

TYPED_TEST(EdgeKeepingTest, NonMaximumSuppressionRidgesAndTies) {
    using T = typename TypeParam::PixelType;
    // A vertical ridge with direction 0: the ridge survives, its sides go.
    const auto ridge = ImageOf<TypeParam>(3, 5, {1, 2, 7, 2, 1, 1, 2, 7, 2, 1, 1, 2, 7, 2, 1});
    // Zeros rather than an angle let the same direction image serve integer and real types.
    const auto zero = ImageOf<TypeParam>(3, 5, std::vector<double>(15, 0));
    TypeParam dest;
    NonMaximumSuppression(ridge, dest, zero, T{1});
    // Only the three inner pixels of the middle row can survive: each 2 has the 7 beside it and
    // goes, while the 7 stands above both its 2s.
    EXPECT_EQ(ValuesOf(dest), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
    // Ties never suppress; dirScale 0 suppresses nothing either.
    const auto flat = ImageOf<TypeParam>(3, 4, std::vector<double>(12, 4));
    const auto dir = korv_test::RandomImage<TypeParam>(3, 4, 6, 0, 3);
    NonMaximumSuppression(flat, dest, dir, T{1});
    EXPECT_EQ(ValuesOf(dest), (std::vector<double>{0, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0}));
    // The ridge is its own direction image here, and the 2s beside the 7 now stay.
    NonMaximumSuppression(ridge, dest, ridge, T{0});
    EXPECT_EQ(ValuesOf(dest), (std::vector<double>{0, 0, 0, 0, 0, 0, 2, 7, 2, 0, 0, 0, 0, 0, 0}));
    // Two rows and two columns leave no inner pixel, so the output is all zeros although nothing
    // is suppressed by a neighbour.
    NonMaximumSuppression(ImageOf<TypeParam>(2, 2, {3, 3, 3, 3}), dest, ImageOf<TypeParam>(2, 2, {0, 0, 0, 0}), T{1});
    EXPECT_EQ(ValuesOf(dest), std::vector<double>(4, 0));

    const TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { NonMaximumSuppression(empty, dest, zero, T{1}); }),
              "[NonMaximumSuppression] image is not initialised");
    // The ridge has 5 columns and the flat image 4. An empty direction image gets this same size
    // message, while an empty source is reported as not initialised.
    EXPECT_EQ(ErrorOf([&] { NonMaximumSuppression(ridge, dest, flat, T{1}); }),
              "[NonMaximumSuppression] image and direction should be of same size");
    EXPECT_EQ(ErrorOf([&] { NonMaximumSuppression(ridge, dest, empty, T{1}); }),
              "[NonMaximumSuppression] image and direction should be of same size");
}

TEST(EdgeKeeping, ZeroCrossingCases) {
    // The output is 1 at a crossing and 0 elsewhere. Of two neighbours with opposite signs the one
    // of smaller magnitude is marked, both when equal; a zero between opposite signs is marked
    // itself.
    struct Case {
        const char* what;
        int height, width;
        std::vector<double> src;
        Connected connected;
        std::vector<double> want;
    };
    const auto E = Connected::EightConnected, F = Connected::FourConnected;
    // In the 2 x 2 rows the -1 in the last corner meets opposite values above and to its left, yet
    // four-connected gives nothing: pairs lying wholly in the last row or column are not examined.
    // Eight-connected finds it through the diagonal from the first pixel. NotConnected behaves as
    // four-connected.
    const std::vector<Case> cases = {
        {"one pixel", 1, 1, {-4}, E, {0}},
        {"3 -1", 1, 2, {3, -1}, E, {0, 1}},
        {"2 -2", 1, 2, {2, -2}, F, {1, 1}},
        {"5 0 -5", 1, 3, {5, 0, -5}, E, {0, 1, 0}},
        {"0 -3", 1, 2, {0, -3}, E, {0, 0}},
        {"column as a row", 3, 1, {5, 0, -5}, F, {0, 1, 0}},
        {"2 x 2, four", 2, 2, {1, 1, 1, -1}, F, {0, 0, 0, 0}},
        {"2 x 2, eight", 2, 2, {1, 1, 1, -1}, E, {1, 0, 0, 1}},
        {"first column has no lower left", 2, 2, {1, -1, -1, 1}, E, {1, 1, 1, 0}},
        {"zero on the frame", 3, 3, {0, 0, 0, 1, 0, -1, 0, 0, 0}, F, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"zero in the first column", 3, 3, {1, 0, 0, 0, 0, 0, -1, 0, 0}, F, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"diagonal zero, eight", 3, 3, {1, 0, 0, 0, 0, 0, 0, 0, -1}, E, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"diagonal zero, four", 3, 3, {1, 0, 0, 0, 0, 0, 0, 0, -1}, Connected::NotConnected, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"large opposite values", 1, 2, {65536, -65536}, E, {1, 1}},
        {"negative zero", 1, 2, {-0.0, 3}, E, {0, 0}},
    };
    for (const Case& c : cases) {
        DoubleImage dest;
        ZeroCrossings(ImageOf<DoubleImage>(c.height, c.width, c.src), dest, c.connected);
        EXPECT_EQ(ValuesOf(dest), c.want) << c.what;
        // The product of these values is -2^32, which 32 bits cannot hold, so the Int32 run guards
        // against finding opposite signs by multiplying.
        if (c.src[0] == 65536) {
            Int32Image wide;
            ZeroCrossings(ImageOf<Int32Image>(c.height, c.width, c.src), wide, c.connected);
            EXPECT_EQ(ValuesOf(wide), c.want);
        }
    }
    ByteImage bytes;
    ZeroCrossings(korv_test::RandomImage<ByteImage>(4, 4, 1), bytes, Connected::EightConnected);
    // Unsigned pixels have no negative values, so nothing can cross.
    EXPECT_EQ(ValuesOf(bytes), std::vector<double>(16, 0));
    Int8Image same = ImageOf<Int8Image>(1, 2, {1, -1});
    const Int8Image empty;
    EXPECT_EQ(ErrorOf([&] { ZeroCrossings(same, same, Connected::EightConnected); }),
              "[ZeroCrossings] src and dest are the same image");
    EXPECT_EQ(ErrorOf([&] { ZeroCrossings(empty, same, Connected::EightConnected); }),
              "[ZeroCrossings] src is not initialised");
}

}  // namespace
