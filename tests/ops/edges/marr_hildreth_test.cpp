/*
 * Runs MarrHildreth on small synthetic images and compares it with the chain it stands for:
 * Gaussian blur, Sobel strength cut at minEdge, Laplacian of Gaussian response, zero crossings and
 * the product of the two 0/1 maps. A plain square gives results that can be counted and located,
 * while seeded noise is compared byte for byte with the chain rebuilt from the separate filters.
 * The remaining tests pin aliasing of source and result, one thread against several, byte images,
 * and what is left in dest when a sigma is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "ops/edges/gradient_operators.h"
#include "ops/edges/laplacian_of_gaussian.h"
#include "ops/edges/marr_hildreth.h"
#include "ops/filters/gaussian_filters.h"
#include "ops/filters/suppression_crossings.h"
#include "ops/ordinal/thresholds.h"
#include "tests/ops/edges/edge_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_edges_test::Synthetic;
using korv_test::ErrorOf;

namespace {
// A 10 by 10 square, columns and rows 7 to 16, of 80 on a ground of -20. The negative ground needs
// a signed pixel type.
template <class Img>
Img MarrSquare() {
    return Synthetic<Img>(24, 24, [](int x, int y) { return x >= 7 && x < 17 && y >= 7 && y < 17 ? 80 : -20; });
}

// Also fails the running test on a pixel other than 0 or 1, so each count doubles as a check that
// the image is binary. The check has to be an EXPECT, since the ASSERT macros return void and
// would not compile in a function returning int.
template <class Img>
int CountOnes(const Img& img) {
    int n = 0;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        const auto v = img.GetFirstPixelPtr()[i];
        EXPECT_TRUE(v == 0 || v == 1);
        n += v == 1;
    }
    return n;
}

// The operation as separate steps: threshold of the magnitude, crossings, their product.
template <class Img>
Img MarrInSteps(const Img& src, double sigmaG, double sigmaLoG, typename Img::PixelType minEdge) {
    using T = typename Img::PixelType;
    Img smoothed, dest, response, crossings;
    GaussianFilter(src, smoothed, sigmaG, 0);
    // Both the strength and the response are taken from the blurred image, so sigmaG acts on the
    // crossings too and not just on the threshold.
    Sobel(smoothed, dest, dest, GradientMagnitude, T(0), T(0));
    Threshold(dest, minEdge, std::numeric_limits<T>::max());
    LaplacianOfGaussian(smoothed, response, sigmaLoG, 0);
    ZeroCrossings(response, crossings, Connected::FourConnected);
    // Both factors are 0 or 1, so a pixel stays 1 just where a crossing falls on a strong enough
    // edge.
    dest *= crossings;
    return dest;
}

// Noise of both signs; for reals a few NaN, infinite, negative zero and subnormal pixels.
template <class Img>
Img SignedNoise(int height, int width, unsigned seed) {
    using T = typename Img::PixelType;
    std::mt19937 gen(seed);
    // Whole numbers from -50 to 49. Taking the generator's output modulo 100 gives the same pixels
    // with every standard library, which a distribution object would not promise.
    Img img = Synthetic<Img>(height, width, [&](int, int) { return static_cast<double>(gen() % 100) - 50.0; });
    if constexpr (std::is_floating_point_v<T>) {
        constexpr T kSpecial[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                                  -std::numeric_limits<T>::infinity(), T(-0.0), std::numeric_limits<T>::denorm_min(),
                                  -std::numeric_limits<T>::denorm_min()};
        // About one pixel in sixteen is replaced, and the second draw happens just for those.
        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
            if (gen() % 16 == 0) img.GetFirstPixelPtr()[i] = kSpecial[gen() % std::size(kSpecial)];
    }
    return img;
}
}  // namespace

template <class Img>
class MarrHildrethTyped : public ::testing::Test {};
using MarrSignedClasses = ::testing::Types<Int16Image, Int32Image, FloatImage, DoubleImage>;
TYPED_TEST_SUITE(MarrHildrethTyped, MarrSignedClasses);

// The lowest minEdge keeps every zero crossing of the response; a minEdge above every edge
// strength keeps none; the crossings found lie around the square's outline.
TYPED_TEST(MarrHildrethTyped, ZeroCrossingsOnStrongEdges) {
    using T = typename TypeParam::PixelType;
    const TypeParam src = MarrSquare<TypeParam>();
    TypeParam all, none, some;
    MarrHildreth(src, all, 1.0, 1.5, std::numeric_limits<T>::lowest());
    // The response is a copy of the source filtered in place twice, so this also ties MarrHildreth
    // to the one-image forms of the filters.
    TypeParam response(src), crossings;
    GaussianFilter(response, 1.0, 0);
    LoGFilter(response, 1.5, 0);
    ZeroCrossings(response, crossings, Connected::FourConnected);
    EXPECT_TRUE(korv_edges_test::SameImage(all, crossings));
    // The outline of a 10 by 10 square has 36 pixels, so more than 20 crossings shows that a good
    // part of it was found.
    EXPECT_GT(CountOnes(all), 20);
    // 30000 still fits a 16-bit pixel and lies far above the strength that a step of 100 grey
    // levels gives.
    MarrHildreth(src, none, 1.0, 1.5, T(30000));
    EXPECT_EQ(CountOnes(none), 0);
    MarrHildreth(src, some, 1.0, 1.5, T(50));
    const int kept = CountOnes(some);
    EXPECT_GT(kept, 0);
    // Raising minEdge can only take crossings away, never add one.
    EXPECT_LE(kept, CountOnes(all));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (some.PixelAt(x, y) == T(1)) {
                // The square covers 7 to 16, so 4 to 19 allows three pixels of drift outwards on
                // each side; crossings inside the square are not ruled out.
                EXPECT_TRUE(x >= 4 && x <= 19 && y >= 4 && y <= 19) << x << "," << y;
            }
}

TYPED_TEST(MarrHildrethTyped, DestMayBeTheSourceAndThreadsAgree) {
    using T = typename TypeParam::PixelType;
    TypeParam results[2];
    for (int parallel : {0, 1}) {
        korv_test::ParallelMode mode(parallel != 0);
        MarrHildreth(MarrSquare<TypeParam>(), results[parallel], 1.0, 1.5, T(10));
    }
    EXPECT_TRUE(korv_edges_test::SameImage(results[0], results[1]));
    TypeParam inPlace = MarrSquare<TypeParam>();
    // Source and result are one object here, so the operation must finish reading the source
    // before it overwrites it.
    MarrHildreth(inPlace, inPlace, 1.0, 1.5, T(10));
    EXPECT_TRUE(korv_edges_test::SameImage(inPlace, results[0]));
}

// Bit for bit the separate steps, for every width up to 70 and about 128, one row, one column,
// bounds that take the joint pass and bounds that do not, on one thread and on several.
TYPED_TEST(MarrHildrethTyped, SameAsTheSeparateSteps) {
    using T = typename TypeParam::PixelType;
    using Limits = std::numeric_limits<T>;
    std::vector<T> bounds = {Limits::lowest(), T(0), T(10), Limits::max()};
    // NaN and infinity exist for the real types alone; with a NaN bound every ordered comparison
    // is false, which a rewritten threshold test could easily turn round.
    if constexpr (std::is_floating_point_v<T>) bounds.insert(bounds.end(), {Limits::quiet_NaN(), Limits::infinity()});
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    widths.insert(widths.end(), {127, 128, 129});
    for (int parallel : {0, 1}) {
        korv_test::ParallelMode mode(parallel != 0);
        for (int w : widths)
            for (auto [h, width] : {std::pair{1, w}, std::pair{w, 1}, std::pair{9, w}}) {
                // Seeding with the width makes a failing size repeat with the same pixels on each
                // run.
                const TypeParam src = SignedNoise<TypeParam>(h, width, static_cast<unsigned>(w));
                for (T bound : bounds) {
                    const TypeParam want = MarrInSteps(src, 1.0, 1.0, bound);
                    TypeParam got;
                    MarrHildreth(src, got, 1.0, 1.0, bound);
                    // The sizes must agree before memcmp, which reads as many bytes from got as
                    // want holds.
                    ASSERT_EQ(got.GetWidth(), want.GetWidth());
                    ASSERT_EQ(got.GetHeight(), want.GetHeight());
                    // Bytes are compared because == would take -0.0 for 0.0 and would call two
                    // equal NaN pixels different.
                    EXPECT_EQ(std::memcmp(got.GetFirstPixelPtr(), want.GetFirstPixelPtr(),
                                          static_cast<std::size_t>(want.NrPixels()) * sizeof(T)),
                              0)
                        << h << " x " << width << ", bound " << double(bound) << ", parallel " << parallel;
                }
            }
    }
}

TEST(MarrHildrethTest, ByteImageHasNoNegativeResponse) {
    const ByteImage src = Synthetic<ByteImage>(20, 20, [](int x, int) { return x < 10 ? 10 : 200; });
    ByteImage dest(2, 2);
    // A minEdge of 0 lets every edge strength through, so the empty result comes from the missing
    // crossings and not from the threshold.
    MarrHildreth(src, dest, 1.0, 1.5, static_cast<unsigned char>(0));
    ASSERT_EQ(dest.GetWidth(), 20);
    EXPECT_EQ(CountOnes(dest), 0);
}

TEST(MarrHildrethTest, ZeroLoGSigmaSeesNoCrossingInAPositiveImage) {
    const Int16Image src = Synthetic<Int16Image>(12, 12, [](int x, int) { return x < 6 ? 10 : 90; });
    Int16Image dest;
    MarrHildreth(src, dest, 1.0, 0.0, short(0));
    EXPECT_EQ(CountOnes(dest), 0);
}

TEST(MarrHildrethTest, Refusals) {
    const Int16Image empty, src = MarrSquare<Int16Image>();
    Int16Image dest(1, 1);
    EXPECT_EQ(ErrorOf([&] { MarrHildreth(empty, dest, 1.0, 1.0, short(0)); }), "[MarrHildreth] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { MarrHildreth(src, dest, -1.0, 1.0, short(0)); }), "[GaussianFilter] insane value for sigma");
    // Both refusals above come before dest is touched, so it keeps its width of 1.
    EXPECT_EQ(dest.GetWidth(), 1);
    // A bad LoG sigma is found after the edge strength was thresholded into dest.
    EXPECT_EQ(ErrorOf([&] { MarrHildreth(src, dest, 1.0, 2000.0, short(20)); }), "[LoGFilter] insane value for sigma");
    // dest has taken the source's size by now: a refusal at this late stage does not restore it.
    EXPECT_EQ(dest.GetWidth(), 24);
    EXPECT_GT(CountOnes(dest), 0);
}
