/*
 * Checks the sampling of pixel values at evenly spaced positions along a straight line. One table
 * of cases runs through three call forms: samples into an image with the positions returned, the
 * same without positions, and samples into a vector. The forms must agree on each case, so a
 * change in one shows up against the others. Further tests cover an image with no row below the
 * point, and calls that are refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ops/geometry/line_resampling.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::GridOf;

namespace {
// 3 rows x 5 columns: pixel (x, y) = 10 * x + y, except (2, 1) = 10 and (3, 1) = 15, whose mean
// 12.5 shows the truncation.
const std::vector<double> kLineGrid = {0, 10, 20, 30, 40, 1, 11, 10, 15, 41, 2, 12, 22, 32, 42};

struct ResampleCase {
    const char* what;
    ImageType type;
    Coord2D start, end;
    int n;
    // Samples in order from start to end, as doubles, so one table serves integer and real pixel
    // types. They are compared exactly.
    std::vector<double> expected;
};
}  // namespace

TEST(LineResampling, BilinearSamplesAlongTheLine) {
    const std::vector<ResampleCase> cases = {
        {"whole pixels exactly", ImageType::Int16, {0, 0}, {4, 0}, 5, {0, 10, 20, 30, 40}},
        {"two samples are the ends", ImageType::Byte, {1, 2}, {3, 0}, 2, {12, 30}},
        {"start equal to end", ImageType::Int32, {1, 1}, {1, 1}, 3, {11, 11, 11}},
        {"halfway truncated in integers", ImageType::Int16, {2.5, 1}, {2.5, 1}, 2, {12, 12}},
        {"halfway kept in reals", ImageType::Float, {2.5, 1}, {2.5, 1}, 2, {12.5, 12.5}},
        {"four neighbours", ImageType::Double, {0.5, 0.5}, {1.5, 0.5}, 2, {5.5, 12.75}},
        {"last column and row uninterpolated", ImageType::Double, {4.5, 0.5}, {0.5, 2.5}, 2, {40, 2}},
        {"outside gives 0", ImageType::Int8, {-0.1, 0}, {5, 0}, 2, {0, 0}},
        {"below the top", ImageType::Float, {0, -0.5}, {0, 3}, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        // The pixel type is picked at run time, so the checks sit in a generic lambda. A failed
        // ASSERT in it leaves only the lambda, and the next case still runs.
        korv_test::WithOrdClass(c.type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using P = typename Img::PixelType;
            const auto src = GridOf<Img>(3, 5, kLineGrid);
            // Starts at another size, so the height check below proves the destination is resized
            // to a single row.
            Img dest(4, 4);
            Coord2DTab coords;
            ResampleLineToImage(src, dest, c.start, c.end, c.n, coords);
            EXPECT_EQ(dest.GetHeight(), 1) << c.what;
            EXPECT_EQ(korv_test::AsDoubles(dest), c.expected) << c.what;
            ASSERT_EQ(coords.size(), static_cast<std::size_t>(c.n));
            // Both ends must come back exactly, with no rounding error from stepping along the
            // line.
            EXPECT_EQ(coords.front(), c.start);
            EXPECT_EQ(coords.back(), c.end);
            // Without the positions the samples are the same.
            Img alone;
            ResampleLineToImage(src, alone, c.start, c.end, c.n);
            EXPECT_EQ(korv_test::AsDoubles(alone), c.expected) << c.what;
            std::vector<P> values;
            ResampleLineToTab(src, c.start, c.end, c.n, coords, values);
            std::vector<double> asDoubles(values.begin(), values.end());
            EXPECT_EQ(asDoubles, c.expected) << c.what;
        });
    }
}

TEST(LineResampling, OneRowImageAndMidPoints) {
    // A point inside a one-row image has no row below: its own pixel, no interpolation.
    const auto row = GridOf<FloatImage>(1, 3, {1, 2, 3});
    FloatImage dest;
    Coord2DTab coords;
    ResampleLineToImage(row, dest, {0.5, 0.25}, {2.5, 0.25}, 3, coords);
    // The samples lie at x = 0.5, 1.5 and 2.5, in columns 0, 1 and 2. Blending with the right
    // neighbour would have made the first one 1.5 instead of 1.
    EXPECT_EQ(korv_test::AsDoubles(dest), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(coords[1], (Coord2D{1.5, 0.25}));
    // Halfway between 0 and 1 in a ByteImage is cut to 0.
    const auto bytes = GridOf<ByteImage>(2, 2, {0, 1, 0, 1});
    ByteImage out;
    ResampleLineToImage(bytes, out, {0.5, 0}, {0.5, 0}, 2, coords);
    EXPECT_EQ(korv_test::AsDoubles(out), (std::vector<double>{0, 0}));
}

TEST(LineResampling, Refusals) {
    const auto src = GridOf<ByteImage>(2, 2, {});
    ByteImage dest = GridOf<ByteImage>(1, 1, {5}), empty;
    Coord2DTab coords = {{7, 7}};
    std::vector<unsigned char> values;
    for (const int n : {1, 0, -4}) {
        // The sample count is refused under the name Line2DToCoords in all three forms, whereas an
        // image without pixels is reported under the name of the function called.
        EXPECT_EQ(ErrorOf([&] { ResampleLineToImage(src, dest, {0, 0}, {1, 1}, n, coords); }),
                  "[Line2DToCoords] nrCoords must be >= 2");
        EXPECT_EQ(ErrorOf([&] { ResampleLineToImage(src, dest, {0, 0}, {1, 1}, n); }),
                  "[Line2DToCoords] nrCoords must be >= 2");
        EXPECT_EQ(ErrorOf([&] { ResampleLineToTab(src, {0, 0}, {1, 1}, n, coords, values); }),
                  "[Line2DToCoords] nrCoords must be >= 2");
    }
    // After the nine refused calls, neither the positions nor the destination passed in may have
    // changed.
    EXPECT_EQ(coords, (Coord2DTab{{7, 7}}));
    EXPECT_EQ(korv_test::AsDoubles(dest), std::vector<double>{5});
    EXPECT_EQ(ErrorOf([&] { ResampleLineToImage(empty, dest, {0, 0}, {1, 1}, 2, coords); }),
              "[ResampleLineToImage] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ResampleLineToImage(empty, dest, {0, 0}, {1, 1}, 2); }),
              "[ResampleLineToImage] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ResampleLineToTab(empty, {0, 0}, {1, 1}, 2, coords, values); }),
              "[ResampleLineToTab] image is not initialised");
}
