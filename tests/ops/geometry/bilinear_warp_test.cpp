/*
 * Checks the bilinear warp between a rectangle and a quadrilateral given as leftTop, rightTop,
 * leftBottom and rightBottom, followed by the height and width of dest. Warp reports three
 * outcomes in different ways: a filled dest with true, degenerate corners with false, and unusable
 * images or sizes as an error text. The tests cover exact values on tiny images, each of these
 * outcomes, agreement of the nearest mode with the plain overload, and equal results on one and
 * all threads.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/image_classes.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/warp.h"
#include "tests/ops/geometry/bilinear_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Grid;
using korv_test::kBilinearPi;
using korv_test::kNearestPi;
using korv_test::kOrdTypes;
using korv_test::Px;

namespace {
// Forward, the corners are positions in the source and dest is filled from the area between them;
// in reverse the source's own corners are placed on them in dest.
constexpr TransformDirection kForward = TransformDirection::ForwardT;
constexpr TransformDirection kReverse = TransformDirection::ReverseT;
}  // namespace

// Corners on the source's own corners map every pixel onto itself, either way.
TEST(BilinearWarp, SourceCornersCopy) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            const Img src = korv_test::Scrambled<Img>(4, 5);
            for (const TransformDirection dir : {kForward, kReverse}) {
                Img dest;
                // Corners are pixel positions, not sizes, so the far corner of a 4 x 5 image is
                // (4, 3). With dest also 4 x 5 the mapping is the identity.
                EXPECT_TRUE(Warp(src, dest, dir, {0, 0}, {4, 0}, {0, 3}, {4, 3}, 4, 5,
                                 Px<typename Img::PixelType>(9), kBilinearPi));
                EXPECT_TRUE(dest == src) << static_cast<int>(type) << " " << static_cast<int>(dir);
            }
        });
}

// The unit square of a 2 x 2 source spread over 3 x 3: halfway positions interpolate, positions in
// the last column or row take that pixel, and integer halves are truncated toward zero.
TEST(BilinearWarp, StretchesTheUnitSquare) {
    struct Case {
        ImageType type;
        Grid src, expected;
    };
    // Three pixels across one unit make steps of 0.5. With {0, 10}, {20, 30} the middle row reads
    // y = 0.5: 10 at x = 0, 15 at x = 0.5, but at x = 1, the last column, the pixel 10 itself
    // instead of 20. The last row likewise takes 20 at x = 0.5. For Int8 the mean -1.5 becomes -1,
    // not -2.
    const Case cases[] = {
        {ImageType::Byte, {{0, 10}, {20, 30}}, {{0, 5, 10}, {10, 15, 10}, {20, 20, 30}}},
        {ImageType::Double, {{0, 10}, {20, 30}}, {{0, 5, 10}, {10, 15, 10}, {20, 20, 30}}},
        {ImageType::Byte, {{0, 1}, {2, 3}}, {{0, 0, 1}, {1, 1, 1}, {2, 2, 3}}},
        {ImageType::Int8, {{0, -1}, {-2, -3}}, {{0, 0, -1}, {-1, -1, -1}, {-2, -2, -3}}},
        {ImageType::Float, {{0, 1}, {2, 3}}, {{0, 0.5, 1}, {1, 1.5, 1}, {2, 2, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korv_test::GridAfter(c.type, c.src,
                                       [](const auto& s, auto& d) {
                                           Warp(s, d, kForward, {0, 0}, {1, 0}, {0, 1}, {1, 1}, 3, 3,
                                                Px<korv_test::PixelOf<decltype(s)>>(99), kBilinearPi);
                                       }),
                  c.expected)
            << static_cast<int>(c.type);
}

// rightTop, leftBottom and rightBottom on one line within 100 single-precision epsilons leave dest
// as it was; exactly that bound is still a mapping.
TEST(BilinearWarp, DegenerateCornersBelowTheEpsilon) {
    struct Case {
        Coord2D leftTop, rightBottom;
        bool valid;
    };
    // With rightTop (1, 0) and leftBottom (0, 1) the deciding quantity is x + y - 1 of
    // rightBottom. The first case gives exactly 100 * 2^-23 and passes, 1.19e-05 falls just below,
    // and (2, -1) gives 0. leftTop plays no part, as (100, -50) shows.
    const Case cases[] = {
        {{0, 0}, {1, 1.1920928955078125e-05}, true},
        {{0, 0}, {1, 1.19e-05}, false},
        {{0, 0}, {1, 0}, false},
        {{100, -50}, {2, -1}, false},
        {{0, 0}, {1, 1}, true},
    };
    const ByteImage src = korv_test::Scrambled<ByteImage>(5, 5);
    for (const Case& c : cases) {
        ByteImage dest(2, 3);
        // A marked pixel in a 2 x 3 dest lets the comparison with the copy reveal a write as well
        // as a resize.
        dest.PixelAt(1, 1) = 42;
        const ByteImage before = dest;
        EXPECT_EQ(Warp(src, dest, kForward, c.leftTop, {1, 0}, {0, 1}, c.rightBottom, 4, 4, static_cast<unsigned char>(0), kBilinearPi),
                  c.valid);
        // The separate check must agree with what Warp returns, so that a caller can ask
        // beforehand.
        EXPECT_EQ(WarpCoordsValid(c.leftTop, {1, 0}, {0, 1}, c.rightBottom), c.valid);
        if (!c.valid) EXPECT_TRUE(dest == before);
        else EXPECT_TRUE(dest.SameHeightWidth(4, 4));
    }
}

// The bilinear path takes any size: one row or column divides by zero into border pixels, below
// one gives an empty image. The nearest path refuses both.
TEST(BilinearWarp, SmallSizes) {
    const Int16Image src = korv_test::Scrambled<Int16Image>(4, 4);
    for (const auto& [height, width] : {std::pair{1, 3}, std::pair{3, 1}}) {
        Int16Image dest;
        EXPECT_TRUE(Warp(src, dest, kForward, {0, 0}, {3, 0}, {0, 3}, {3, 3}, height, width, short{-7}, kBilinearPi));
        ASSERT_TRUE(dest.SameHeightWidth(height, width));
        // Both 1 x 3 and 3 x 1 hold three pixels, so one loop covers them.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dest.GetFirstPixelPtr()[i], -7);
        EXPECT_EQ(ErrorOf([&] {
                      Warp(src, dest, kForward, {0, 0}, {3, 0}, {0, 3}, {3, 3}, height, width, short{-7}, kNearestPi);
                  }),
                  "[Warp] height and width should be >= 2");
    }
    Int16Image dest(2, 2);
    // The result is true although dest ends up empty, so true does not promise an initialised
    // image. dest starts at 2 x 2 to show that its old content is dropped.
    EXPECT_TRUE(Warp(src, dest, kForward, {0, 0}, {3, 0}, {0, 3}, {3, 3}, 0, 5, short{0}, kBilinearPi));
    EXPECT_FALSE(dest.IsInitialised());
    // A one-column source spreads over no width in the reverse direction.
    const Int16Image column = korv_test::Scrambled<Int16Image>(4, 1);
    EXPECT_TRUE(Warp(column, dest, kReverse, {0, 0}, {3, 0}, {0, 3}, {3, 3}, 3, 3, short{-7}, kBilinearPi));
    ASSERT_TRUE(dest.SameHeightWidth(3, 3));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dest.GetFirstPixelPtr()[i], -7);
}

TEST(BilinearWarp, NearestIsTheWarpOfEveryType) {
    for (const ImageType type : kOrdTypes)
        korv_test::WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using T = typename Img::PixelType;
            const Img src = korv_test::Scrambled<Img>(9, 11);
            for (const TransformDirection dir : {kForward, kReverse}) {
                Img ours, all;
                // A parallelogram would need rightBottom at (8.5, 5.5); (10, 8.5) makes the
                // mapping a perspective one, so opposite edges are not parallel.
                const bool a = Warp(src, ours, dir, {1, 2}, {9, 0.5}, {0.5, 7}, {10, 8.5}, 8, 6, Px<T>(4), kNearestPi);
                const bool b = Warp(src, all, dir, {1, 2}, {9, 0.5}, {0.5, 7}, {10, 8.5}, 8, 6, Px<T>(4));
                EXPECT_EQ(a, b);
                EXPECT_TRUE(ours == all) << static_cast<int>(type);
            }
        });
}

TEST(BilinearWarp, RefusesBeforeTouchingDest) {
    DoubleImage src(3, 4), empty, dest(2, 2);
    for (const PixelInterpolation pi : {kBilinearPi, kNearestPi}) {
        EXPECT_EQ(ErrorOf([&] { Warp(empty, dest, kForward, {0, 0}, {1, 0}, {0, 1}, {1, 1}, 3, 3, 0.0, pi); }),
                  "[Warp] src is not initialised");
        EXPECT_EQ(ErrorOf([&] { Warp(src, src, kForward, {0, 0}, {1, 0}, {0, 1}, {1, 1}, 3, 3, 0.0, pi); }),
                  "[Warp] src and dest are the same image");
        EXPECT_TRUE(dest.SameHeightWidth(2, 2));
    }
    // These corners are valid, so the refusal is about size: 10^10 doubles would take 80 GB. Only
    // the start of the text is compared, and the rest is left open.
    EXPECT_NE(ErrorOf([&] {
                  Warp(src, dest, kForward, {0, 0}, {1, 0}, {0, 1}, {1, 1}, 100000, 100000, 0.0, kBilinearPi);
              }).find("[Warp] image of 100000 x 100000"),
              std::string::npos);
}

TEST(BilinearWarp, SameResultOnOneAndOnAllThreads) {
    for (const TransformDirection dir : {kForward, kReverse})
        korv_test::ExpectSameOnAllThreads([dir](const auto& src, auto& dest) {
            // The corners again form no parallelogram. Forward they all lie within the 37 x 53
            // source; in reverse some lie beyond the 41 x 47 dest, so the image is cut off there.
            Warp(src, dest, dir, {3, 2}, {50, 1}, {1.5, 33}, {49, 35.5}, 41, 47, Px<korv_test::PixelOf<decltype(src)>>(2),
                 kBilinearPi);
        });
}
