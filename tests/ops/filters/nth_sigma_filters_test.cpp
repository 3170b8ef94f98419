/*
 * Checks the rank, range, sigma and variance filters. The rank and range tests mostly run over a
 * list of image classes: a random image is filtered under several edge modes, and the result is
 * compared pixel by pixel with korv_test::Reference, which hands each window's selected cells to a
 * small lambda that sorts them or takes their extremes. EdgeExtend is compared with a hand-written
 * clamped median instead. Small images with worked results cover wrapping, truncation and the
 * deviation limit, and the last test compares error texts where arguments are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/filters/nth_range_filters.h"
#include "ops/filters/sigma_variance_filters.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

// The fixture holds no state. TypeParam is an image class rather than a pixel type, so the tests
// take T from its PixelType.
template <class Img>
class SelectingFiltersTest : public ::testing::Test {};
TYPED_TEST_SUITE(SelectingFiltersTest, korv_test::OrdinalImageClasses);

// The 3 x 3 median with every neighbour's row and column clamped into the image.
template <class Img>
void MedianReferenceOfClamped(const Img& src, Img& dest) {
    using T = typename Img::PixelType;
    const int h = src.GetHeight(), w = src.GetWidth();
    // The copy gives dest its size; the loops below then overwrite all its pixels.
    dest = src;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            std::vector<T> v;
            // PixelAt takes the column first, then the row. At the corner (0, 0) the clamping
            // reads pixel (0, 0) four times, (1, 0) and (0, 1) twice each and (1, 1) once, which
            // still makes nine values.
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) v.push_back(src.PixelAt(std::clamp(c + j, 0, w - 1), std::clamp(r + i, 0, h - 1)));
            std::sort(v.begin(), v.end());
            // Index 4 is the fifth of nine sorted values, the same as nth = 5 in NthFilter, whose
            // ranks start at 1.
            dest.PixelAt(c, r) = v[4];
        }
}

template <class T>
bool SamePixels(const NumImage<T>& a, const NumImage<T>& b) {
    // The sizes must be compared first: std::equal is given no end for b, so it would read past
    // b's pixels if b were smaller. Reals are compared by value, so 0 equals -0 and a NaN equals
    // nothing.
    return a.GetHeight() == b.GetHeight() && a.GetWidth() == b.GetWidth() &&
           std::equal(a.GetFirstPixelPtr(), a.GetFirstPixelPtr() + a.NrPixels(), b.GetFirstPixelPtr());
}

TYPED_TEST(SelectingFiltersTest, EveryRankOfASmallMaskAndTheRange) {
    using T = typename TypeParam::PixelType;
    const auto src = korv_test::RandomImage<TypeParam>(9, 11, 3);
    const Mask<int> mask = korv_test::RandomMask(3, 4, 5);
    // The highest rank NthFilter accepts is the number of non-zero cells, so it is counted from
    // the mask rather than assumed to be 3 * 4 = 12.
    const int n = static_cast<int>(std::count_if(mask.values.begin(), mask.values.end(), [](int v) { return v != 0; }));
    // EdgeExtend is not in this list; it is checked against MedianReferenceOfClamped and on a
    // single pixel further down.
    for (FixEdge edge : {EdgeCopy, EdgeZero, EdgeRemove}) {
        for (int nth = 1; nth <= n; ++nth) {
            TypeParam dest;
            NthFilter(src, dest, nth, edge, mask);
            // Sorting the picked values in place is enough here, since a rank does not depend on
            // the order the cells were gathered in. Ranks start at 1, so nth = 1 is the smallest
            // value, at index 0.
            const auto want = korv_test::Reference(src, edge, mask, [&](std::vector<T>& picked, const auto&, T) {
                std::sort(picked.begin(), picked.end());
                return picked[static_cast<std::size_t>(nth - 1)];
            });
            EXPECT_TRUE(SamePixels<T>(dest, want)) << "nth " << nth << " edge " << edge;
        }
        TypeParam range;
        RangeFilter(src, range, edge, mask);
        // The difference is cast back to T, so for the narrow types, which subtract as int, a
        // spread too large for T wraps as the filter's own result must. minmax_element needs at
        // least one picked cell to point at.
        const auto want = korv_test::Reference(src, edge, mask, [](const std::vector<T>& picked, const auto&, T) {
            const auto [low, high] = std::minmax_element(picked.begin(), picked.end());
            return static_cast<T>(*high - *low);
        });
        EXPECT_TRUE(SamePixels<T>(range, want)) << "range, edge " << edge;
    }
}

// Selected cells that fill a rectangle (inside a larger mask, origin off centre): 8-bit images
// take these through a sliding histogram.
TYPED_TEST(SelectingFiltersTest, EveryRankOfARectangle) {
    using T = typename TypeParam::PixelType;
    const auto src = korv_test::RandomImage<TypeParam>(12, 17, 9);
    std::vector<int> cells(20, 0);
    // Sets rows 1 to 3 and columns 0 to 3 of the 4 x 5 mask, which makes 12 cells and so the ranks
    // 1 to 12 below. The value 2 rather than 1 shows that a cell only has to be non-zero.
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < 4; ++j) cells[static_cast<std::size_t>(i * 5 + j)] = 2;
    // The origin is column 3, row 0, which lies outside the selected rectangle: a window's own
    // pixel is not among the values ranked.
    const Mask<int> mask(4, 5, 3, 0, cells);
    for (FixEdge edge : {EdgeCopy, EdgeRemove}) {
        for (int nth = 1; nth <= 12; ++nth) {
            TypeParam dest;
            NthFilter(src, dest, nth, edge, mask);
            const auto want = korv_test::Reference(src, edge, mask, [&](std::vector<T>& picked, const auto&, T) {
                std::sort(picked.begin(), picked.end());
                return picked[static_cast<std::size_t>(nth - 1)];
            });
            EXPECT_TRUE(SamePixels<T>(dest, want)) << "nth " << nth << " edge " << edge;
        }
    }
    // EdgeExtend filters a wider framed copy: the same as filtering that copy directly.
    TypeParam extended, direct;
    // Rank 5 of a full 3 x 3 mask is the median. Repeating the border pixels outwards reads the
    // same values as clamping the coordinates, so both images must agree right up to the edges.
    NthFilter(src, extended, 5, EdgeExtend, Mask<int>(3, 3, 1));
    MedianReferenceOfClamped(src, direct);
    EXPECT_TRUE(SamePixels<T>(extended, direct));
}

// Rectangles of more cells than the networks take: 8-bit images take these through histograms
// kept per source column; a one-row rectangle has no row to move them to.
TYPED_TEST(SelectingFiltersTest, EveryRankOfALargeRectangle) {
    using T = typename TypeParam::PixelType;
    const auto src = korv_test::RandomImage<TypeParam>(15, 70, 21);
    // top, left, rows and cols place the selected rectangle within a mask of maskH x maskW cells;
    // the origin is given relative to the whole mask.
    struct Shape { int maskH, maskW, top, left, rows, cols, originY, originX; };
    // The shapes select 56, 61 and 121 cells. All of them fit the 15 x 70 image: the 61-wide row
    // leaves 70 - 61 + 1 = 10 columns with a full window, and the 11 x 11 square leaves 5 rows.
    // Enlarging a mask past the image would leave no such position.
    for (const Shape sh : {Shape{9, 9, 1, 0, 8, 7, 2, 5}, Shape{1, 61, 0, 0, 1, 61, 0, 30}, Shape{11, 11, 0, 0, 11, 11, 5, 5}}) {
        std::vector<int> cells(static_cast<std::size_t>(sh.maskH * sh.maskW), 0);
        for (int i = sh.top; i < sh.top + sh.rows; ++i)
            for (int j = sh.left; j < sh.left + sh.cols; ++j) cells[static_cast<std::size_t>(i * sh.maskW + j)] = 1;
        // The constructor takes the origin's column before its row, the reverse of the order in
        // Shape.
        const Mask<int> mask(sh.maskH, sh.maskW, sh.originX, sh.originY, cells);
        const int n = sh.rows * sh.cols;
        for (FixEdge edge : {EdgeCopy, EdgeZero}) {
            // Both ends, their neighbours and the middle. For 56 cells the middle ranks are 28 and
            // 29; for 61 cells they are 30 and 31, of which 31 is the median.
            for (int nth : {1, 2, n / 2, n / 2 + 1, n - 1, n}) {
                TypeParam dest;
                NthFilter(src, dest, nth, edge, mask);
                const auto want = korv_test::Reference(src, edge, mask, [&](std::vector<T>& picked, const auto&, T) {
                    std::sort(picked.begin(), picked.end());
                    return picked[static_cast<std::size_t>(nth - 1)];
                });
                EXPECT_TRUE(SamePixels<T>(dest, want)) << sh.rows << " x " << sh.cols << " nth " << nth << " edge " << edge;
            }
        }
    }
}

TYPED_TEST(SelectingFiltersTest, SmallMasksAndEdges) {
    using T = typename TypeParam::PixelType;
    const auto src = korv_test::RandomImage<TypeParam>(10, 20, 8);
    // With one cell at its own origin, each pixel has a full window, so the four edge modes must
    // agree: rank 1 returns the image itself, and the range is a value minus itself, 0.
    const Mask<int> one(1, 1, 0, 0, {1});
    for (FixEdge edge : {EdgeCopy, EdgeZero, EdgeRemove, EdgeExtend}) {
        TypeParam same, range;
        NthFilter(src, same, 1, edge, one);
        RangeFilter(src, range, edge, one);
        EXPECT_TRUE(SamePixels<T>(same, src)) << edge;
        EXPECT_TRUE(std::all_of(range.GetFirstPixelPtr(), range.GetFirstPixelPtr() + range.NrPixels(),
                                [](T v) { return v == T{}; }));
    }
    TypeParam removed;
    // The result keeps only positions with a full window: 10 - 3 + 1 = 8 rows and 20 - 5 + 1 = 16
    // columns. The origin in the mask's last column and row does not change that size.
    NthFilter(src, removed, 3, EdgeRemove, Mask<int>(3, 5, 4, 2, std::vector<int>(15, 1)));
    EXPECT_EQ(removed.GetHeight(), 8);
    EXPECT_EQ(removed.GetWidth(), 16);

    // The middle row of a 3 x 3 mask: the median of each pixel and its left and right neighbours.
    const auto row = korv_test::ImageOf<TypeParam>(3, 5, {0, 0, 0, 0, 0, 5, 1, 9, 3, 7, 0, 0, 0, 0, 0});
    TypeParam median;
    NthFilter(row, median, 2, EdgeCopy, Mask<int>(3, 3, 1, 1, {0, 0, 0, 1, 1, 1, 0, 0, 0}));
    // The windows along row 1 are {5, 1, 9}, {1, 9, 3} and {9, 3, 7}, with the middle values 5, 3
    // and 7.
    EXPECT_EQ(static_cast<int>(median.PixelAt(1, 1)), 5);
    EXPECT_EQ(static_cast<int>(median.PixelAt(2, 1)), 3);
    EXPECT_EQ(static_cast<int>(median.PixelAt(3, 1)), 7);

    // EdgeExtend on one pixel: every neighbour repeats it.
    const auto single = korv_test::ImageOf<TypeParam>(1, 1, {7});
    TypeParam extended;
    NthFilter(single, extended, 1, EdgeExtend, Mask<int>(3, 3, 7));
    EXPECT_TRUE(SamePixels<T>(extended, single));
}

TEST(SelectingFilters, RangeWrapsInThePixelType) {
    struct Case {
        std::string got;
        std::string want;
    };
    // The weights 1 and -3 both count as set: a negative cell selects its pixel and does not scale
    // it. On a 1 x 2 image this mask has one position, so EdgeRemove leaves one pixel.
    const Mask<int> pair(1, 2, 0, 0, {1, -3});
    auto rangeOf = [&]<class Img>(std::vector<double> values) {
        Img dest;
        RangeFilter(korv_test::ImageOf<Img>(1, 2, values), dest, EdgeRemove, pair);
        return std::to_string(static_cast<double>(dest.GetFirstPixelPtr()[0]));
    };
    // The spread is 200, and 200 - 256 = -56 in 8 signed bits. Likewise 255 becomes -1 and, in 16
    // bits, 60000 becomes 60000 - 65536 = -5536, while unsigned bytes and floats hold their
    // spreads as they are.
    EXPECT_EQ(rangeOf.operator()<Int8Image>({100, -100}), std::to_string(-56.0));
    EXPECT_EQ(rangeOf.operator()<Int8Image>({127, -128}), std::to_string(-1.0));
    EXPECT_EQ(rangeOf.operator()<ByteImage>({0, 255}), std::to_string(255.0));
    EXPECT_EQ(rangeOf.operator()<Int16Image>({30000, -30000}), std::to_string(-5536.0));
    EXPECT_EQ(rangeOf.operator()<FloatImage>({1.5, -2}), std::to_string(3.5));
}

TEST(SelectingFilters, SigmaAndVarianceExamples) {
    const Mask<int> ones(3, 3, 1, 1, std::vector<int>(9, 1));
    const Mask<int> ring(3, 3, 1, 1, {1, 1, 1, 1, 0, 1, 1, 1, 1});
    struct Case {
        const char* what;
        int got, want;
    };
    // The image class cannot be deduced from the arguments, hence the calls through
    // operator()<Img>. Index 4 is the centre of the 3 x 3 image, the one pixel EdgeRemove keeps.
    auto sigma = [&]<class Img>(double centre, double around, int deviation) {
        std::vector<double> v(9, around);
        v[4] = centre;
        Img dest;
        SigmaFilter(korv_test::ImageOf<Img>(3, 3, v), dest, static_cast<typename Img::PixelType>(deviation), EdgeRemove,
                    ones);
        return static_cast<int>(dest.GetFirstPixelPtr()[0]);
    };
    auto variance = [&]<class Img>(std::vector<double> v, const Mask<int>& m) {
        Img dest;
        VarianceFilter(korv_test::ImageOf<Img>(3, 3, v), dest, EdgeRemove, m);
        return static_cast<int>(dest.GetFirstPixelPtr()[0]);
    };
    // The deviation limit is strict and applies to the truncated mean: 92 / 9 gives 10, and 12 -
    // 10 = 2 is not below 2, so the pixel stays 12. The variance results are root mean squares of
    // differences from the centre: four of 4 and four of 0 give 64 / 8 = 8, whose root 2.83 is cut
    // to 2. In the last case eight differences of 255 over 8 cells give 255; dividing by 9 would
    // give 240, stored as -16.
    const std::vector<Case> cases = {
        {"mean 92 / 9 within 3", sigma.operator()<ByteImage>(12, 10, 3), 10},
        {"mean 92 / 9 not within 2", sigma.operator()<ByteImage>(12, 10, 2), 12},
        {"-53 / 9 truncates to -5", sigma.operator()<Int8Image>(-5, -6, 1), -5},
        {"deviation 0 keeps the pixel", sigma.operator()<Int16Image>(12, 10, 0), 12},
        {"negative deviation keeps the pixel", sigma.operator()<Int32Image>(12, 10, -4), 12},
        {"root of 8", variance.operator()<ByteImage>({10, 14, 10, 14, 10, 14, 10, 14, 10}, ones), 2},
        {"the origin never counts", variance.operator()<ByteImage>({10, 14, 10, 14, 10, 14, 10, 14, 10}, ring), 2},
        {"255 stored as -1", variance.operator()<Int8Image>({127, 127, 127, 127, -128, 127, 127, 127, 127}, ones), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    // A 1 x 3 mask with origin (1, 0) uses the left and right neighbours only: 3 and 4 beside 0.
    Int16Image rows;
    VarianceFilter(korv_test::ImageOf<Int16Image>(3, 3, {0, 0, 0, 3, 0, 4, 0, 0, 0}), rows, EdgeCopy,
                   Mask<int>(1, 3, 1, 0, {1, 1, 1}));
    EXPECT_EQ(rows.PixelAt(1, 1), 3);  // sqrt((9 + 16) / 2) = 3.53
}

TEST(SelectingFilters, RefusalsInTheirOrder) {
    const auto src = korv_test::ImageOf<FloatImage>(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    FloatImage dest;
    FloatImage empty;
    const Mask<int> ones(3, 3, 1, 1, std::vector<int>(9, 1));
    const Mask<int> zeros(3, 3, 1, 1, std::vector<int>(9, 0));
    // VarianceFilter leaves out the origin's cell, so for it this mask is as good as empty, though
    // it has a cell set.
    const Mask<int> onlyOrigin(3, 3, 1, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0});
    // Column 3 is one past the last column of a mask 3 wide.
    const Mask<int> originOut(3, 3, 3, 1, std::vector<int>(9, 1));
    struct Case {
        std::string got, want;
    };
    // Where a call has two faults, the text shows which check comes first. Rank 0 with an origin
    // outside the mask reports the origin, and rank 0 with a 4-row mask on a 3-row image reports
    // the region. An all-zero mask fails NthFilter's rank check, since no rank satisfies 0 < nth
    // <= 0. With EdgeExtend the outside origin is caught while framing: the right border would be
    // 3 - 1 - 3 = -1 columns wide.
    const std::vector<Case> cases = {
        {ErrorOf([&] { NthFilter(empty, dest, 1, EdgeCopy, ones); }), "[NthFilter] src is not initialised"},
        {ErrorOf([&] { NthFilter(src, dest, 1, EdgeCopy, Mask<int>()); }), "[NthFilter] mask.size == 0"},
        {ErrorOf([&] { NthFilter(src, dest, 0, EdgeCopy, ones); }), "[NthFilter] 0 < nth <= nrNonZeros in mask"},
        {ErrorOf([&] { NthFilter(src, dest, 10, EdgeZero, ones); }), "[NthFilter] 0 < nth <= nrNonZeros in mask"},
        {ErrorOf([&] { NthFilter(src, dest, 1, EdgeZero, zeros); }), "[NthFilter] 0 < nth <= nrNonZeros in mask"},
        // The rank is checked after the strips and the origin.
        {ErrorOf([&] { NthFilter(src, dest, 0, EdgeCopy, originOut); }),
         "[InitMaskOffsetTab] origin of mask is outside of mask"},
        {ErrorOf([&] { NthFilter(src, dest, 0, EdgeRemove, Mask<int>(4, 1, 0, 1, {1, 1, 1, 1})); }),
         "[ROI] height or width <= 0"},
        {ErrorOf([&] { NthFilter(src, dest, 1, static_cast<FixEdge>(7), ones); }),
         "[EdgeMaskFilterHW] Invalid operand edge"},
        {ErrorOf([&] { RangeFilter(src, dest, EdgeCopy, zeros); }), "[RangeFilter] mask has no cell set"},
        {ErrorOf([&] { SigmaFilter(src, dest, 1.0f, EdgeCopy, zeros); }), "[SigmaFilter] mask has no cell set"},
        {ErrorOf([&] { VarianceFilter(src, dest, EdgeCopy, onlyOrigin); }), "[VarianceFilter] mask has no cell set"},
        {ErrorOf([&] { VarianceFilter(src, dest, EdgeExtend, originOut); }),
         "[ExtendBorderHW] top, left, right and bottom should be >= 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
