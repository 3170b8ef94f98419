/*
 * Exercises the RATS threshold selection, which averages the pixel values weighted by their Sobel
 * edge magnitudes, in its global, roi-weighted and tiled forms and in the variants that binarise
 * the image with the threshold found. Small synthetic images, mostly a vertical step or a bright
 * block, have edge sums that can be worked out by hand, so most results are compared exactly.
 * Refusals are checked by their message text, and several tests also require that a refused call
 * leaves its image or threshold alone. The last tests compare a single-threaded run with a
 * parallel one and look at how errors behave inside an OpenMP region.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "ops/geometry/roi_insert.h"
#include "ops/rats/robust_threshold.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Px;

namespace {
constexpr ObjectBrightness kRatsBright = ObjectBrightness::BrightObject;
constexpr ObjectBrightness kRatsDark = ObjectBrightness::DarkObject;

// side x side, columns from `at` on hold `right`, the others `left`.
template <class Img>
Img StepImage(double left, double right, std::int32_t side = 8, std::int32_t at = 4) {
    // With the defaults only columns 3 and 4 touch the step, so an 8 x 8 image has 16 edge pixels,
    // each of magnitude 4 x |right - left|. The border rows count too: 16 x 160 = 2560 for 10
    // against 50.
    Img img(side, side);
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) img.PixelAt(x, y) = Px<korv_test::PixelOf<Img>>(x < at ? left : right);
    return img;
}

// 8 x 8 of 10 with a 2 x 2 block of 50 at rows 1-2, columns 1-2.
Int32Image BlockImage() {
    Int32Image img = StepImage<Int32Image>(10, 10);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x) img.PixelAt(x, y) = 50;
    return img;
}

// Both values are widened to double so that one table of expectations can serve integer and
// floating-point pixel types.
struct RatsResult {
    double edgeSum = 0;
    double threshold = 0;
};

// minEdge is given as a double and converted to the pixel type, so callers must pass a value that
// type can hold.
template <class Img>
RatsResult RunRats(const Img& img, double minEdge) {
    using P = korv_test::PixelOf<Img>;
    P threshold{};
    const double s = RATS(img, Px<P>(minEdge), threshold);
    return {s, static_cast<double>(threshold)};
}
}  // namespace

TEST(RATS, StepImageGivesTheMeanOfBothSides) {
    struct StepCase {
        ImageType type;
        double left, right, edgeSum, threshold;
    };
    // Equal numbers of edge pixels lie on each side with the same magnitude, so the weighted mean
    // is (left + right) / 2. For 10 and 51 the magnitude is 164, the sum 16 x 164 = 2624 and the
    // mean 30.5, which float keeps and Int32 stores as 30. The Int8 row uses a smaller step
    // because its magnitude of 80 fits in a signed byte, where 160 would not.
    const StepCase cases[] = {
        {ImageType::Int32, 10, 50, 2560, 30},    {ImageType::Float, 10, 50, 2560, 30},
        {ImageType::Double, 10, 50, 2560, 30},   {ImageType::Int16, 10, 50, 2560, 30},
        {ImageType::Byte, 10, 50, 2560, 30},     {ImageType::Int8, 10, 30, 1280, 20},
        {ImageType::Int32, 10, 51, 2624, 30},    {ImageType::Float, 10, 51, 2624, 30.5},
        {ImageType::Double, 50, 10, 2560, 30},
    };
    for (const StepCase& c : cases) {
        korv_test::WithOrdClass(c.type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            const Img img = StepImage<Img>(c.left, c.right);
            const RatsResult r = RunRats(img, 1);
            EXPECT_EQ(r.edgeSum, c.edgeSum) << ImageTypeName(c.type) << " " << c.right;
            EXPECT_EQ(r.threshold, c.threshold) << ImageTypeName(c.type) << " " << c.right;
            EXPECT_TRUE(korv_test::SameBytes(img, StepImage<Img>(c.left, c.right)));
        });
    }
}

TEST(RATS, MinimumEdgeBoundaryOnBothSides) {
    // The step's magnitudes are 160: a minEdge below keeps them, equal or above clears them all.
    const Int16Image step = StepImage<Int16Image>(10, 50);
    // The sum stays whole up to 159 because clearing removes whole pixels and does not subtract
    // minEdge from those that remain.
    for (double minEdge : {0.0, 1.0, 159.0}) EXPECT_EQ(RunRats(step, minEdge).edgeSum, 2560) << minEdge;
    for (double minEdge : {160.0, 161.0})
        EXPECT_EQ(ErrorOf([&] { RunRats(step, minEdge); }), "[RATS] can not find specified edges") << minEdge;
    // A flat image has no edges even at minEdge 0. The sum of weights is then zero and no mean
    // exists, so an error is expected instead of a threshold.
    EXPECT_EQ(ErrorOf([&] { RunRats(StepImage<ByteImage>(7, 7), 0); }), "[RATS] can not find specified edges");
}

TEST(RATS, NoisyStepStaysBetweenTheSides) {
    Int32Image img = StepImage<Int32Image>(100, 200, 32, 16);
    // A fixed linear congruential sequence in wrapping unsigned arithmetic gives the same noise,
    // -3 to 3, on each platform.
    std::uint32_t state = 1;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        state = state * 214013u + 2531011u;
        img.GetFirstPixelPtr()[i] += static_cast<int>((state >> 16) % 7) - 3;
    }
    // Noise edges (at most 4 x 6 per direction) lie below minEdge 40; the step's do not.
    int threshold = 0;
    // Two directions of 24 combine to a magnitude of about 34, still under 40, while the step
    // gives at least 4 x (197 - 103) = 376. The sides span 97 to 103 and 197 to 203, so a
    // threshold anywhere from 145 to 155 separates them without a misplaced pixel.
    const double s = ThresholdRATS(img, 40, kRatsBright, threshold);
    EXPECT_GT(s, 0.0);
    EXPECT_GE(threshold, 145);
    EXPECT_LE(threshold, 155);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(img.PixelAt(x, y), x < 16 ? 0 : 1) << x << "," << y;
}

TEST(RATS, ThresholdFormsBinariseWithTheFoundValue) {
    // The image is overwritten with 0 and 1: the bright setting marks the 50s above the threshold
    // of 30, the dark one marks the 10s below it.
    Int32Image bright = StepImage<Int32Image>(10, 50);
    int threshold = -1;
    EXPECT_EQ(ThresholdRATS(bright, 1, kRatsBright, threshold), 2560);
    EXPECT_EQ(threshold, 30);
    EXPECT_EQ(bright, StepImage<Int32Image>(0, 1));

    FloatImage dark = StepImage<FloatImage>(10, 50);
    // A roi of ones multiplies the edges by 1, so the roi form must find the same sum and
    // threshold as the plain one.
    const FloatImage ones = StepImage<FloatImage>(1, 1);
    float t = -1;
    EXPECT_EQ(ThresholdRATSROI(dark, ones, 1.0f, kRatsDark, t), 2560);
    EXPECT_EQ(t, 30.0f);
    EXPECT_EQ(dark, StepImage<FloatImage>(1, 0));
}

TEST(RATSROI, RoiWeighsTheEdges) {
    const Int32Image step = StepImage<Int32Image>(10, 50);
    int threshold = 0;
    EXPECT_EQ(RATSROI(step, StepImage<Int32Image>(1, 1), 1, threshold), 2560);
    EXPECT_EQ(threshold, 30);
    // Only the right edge column counts: the mean is the right side's value.
    EXPECT_EQ(RATSROI(step, StepImage<Int32Image>(0, 1), 1, threshold), 1280);
    EXPECT_EQ(threshold, 50);
    // The roi is applied before the clearing: edges of 160 x 2 pass minEdge 200.
    EXPECT_EQ(RATSROI(step, StepImage<Int32Image>(2, 2), 200, threshold), 5120);
    EXPECT_EQ(ErrorOf([&] { RATSROI(step, StepImage<Int32Image>(0, 0), 1, threshold); }),
              "[RATSROI] can not find specified edges");
}

TEST(RATS, ErrorsLeaveImageAndThresholdAlone) {
    Int16Image empty, step = StepImage<Int16Image>(10, 50);
    const Int16Image roi(4, 4);
    short threshold = 77;
    const short minEdge = 1, negative = -1;
    struct ErrorCase {
        const char* expected;
        std::function<void()> action;
    };
    // The cases share one step image and one threshold, so the two checks after the loop cover
    // them together. Some messages carry the name of an inner operation: a negative minEdge is
    // refused as the empty range [0, -1] by the clearing step, and ThresholdRATS reports missing
    // edges as RATS. The last case uses 500, which is above the step's 160.
    const ErrorCase cases[] = {
        {"[RATS] image is not initialised", [&] { RATS(empty, minEdge, threshold); }},
        {"[RATSROI] image is not initialised", [&] { RATSROI(empty, roi, minEdge, threshold); }},
        {"[ThresholdRATS] image is not initialised", [&] { ThresholdRATS(empty, minEdge, kRatsBright, threshold); }},
        {"[ThresholdRATSROI] image is not initialised",
         [&] { ThresholdRATSROI(empty, roi, minEdge, kRatsBright, threshold); }},
        {"[SetSelectedToValue] low > high", [&] { RATS(step, negative, threshold); }},
        {"[SetSelectedToValue] low > high", [&] { ThresholdRATS(step, negative, kRatsDark, threshold); }},
        {"[NumImage::operator *=] height and/or width do not match", [&] { RATSROI(step, roi, minEdge, threshold); }},
        {"[NumImage::operator *=] height and/or width do not match",
         [&] { ThresholdRATSROI(step, roi, minEdge, kRatsBright, threshold); }},
        {"[RATS] can not find specified edges",
         [&] { ThresholdRATS(step, static_cast<short>(500), kRatsBright, threshold); }},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(ErrorOf(c.action), c.expected);
    EXPECT_EQ(threshold, 77);
    EXPECT_EQ(step, StepImage<Int16Image>(10, 50));
}

TEST(RATSLocal, StepImageTilesKeepTheirSides) {
    const Int32Image step = StepImage<Int32Image>(10, 50);
    // One level splits the image into four 4 x 4 tiles, each with one edge column: 4 x 160 = 640
    // over 16 pixels, an average of 40. The limit of 40.0 must therefore still be accepted. At 41
    // the whole image fails as well, since 2560 / 64 is also 40, and no parent is left to supply a
    // threshold.
    for (double minAvgEdges : {0.0, 20.0, 40.0}) {
        Int32Image thresholds;
        EXPECT_EQ(RATSLocal(step, thresholds, 1, minAvgEdges, 1), 2560) << minAvgEdges;
        ASSERT_EQ(thresholds.GetHeight(), 8);
        ASSERT_EQ(thresholds.GetWidth(), 8);
        // The tile image (10 50 / 10 50) zoomed by 4.
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(korv_test::Values(thresholds).at(static_cast<std::size_t>(y) * 8 + 2), 30) << y;
        EXPECT_EQ(thresholds.PixelAt(0, 0), 10);
        EXPECT_EQ(thresholds.PixelAt(7, 7), 50);
    }
    Int32Image thresholds;
    EXPECT_EQ(ErrorOf([&] { RATSLocal(step, thresholds, 1, 41.0, 1); }), "[RATSLocal] can not find specified edges");
}

TEST(RATSLocal, BlockTilesWithoutEdgesTakeTheParentsThreshold) {
    const Int32Image block = BlockImage();
    Int32Image thresholds;
    // Two levels give 2 x 2 tiles, and the block's edges fall in the four tiles nearest the top
    // left corner. Each holds magnitudes 57, 126, 126 and 170, together 479, and 4 x 479 = 1916.
    // The mean is (309 x 10 + 170 x 50) / 479, about 24.2, stored as 24. The other tiles have no
    // edges and inherit the same 24, so the zoomed image is constant.
    EXPECT_EQ(RATSLocal(block, thresholds, 1, 0.0, 2), 1916);
    EXPECT_EQ(korv_test::Values(thresholds), std::vector<int>(64, 24));

    Int32Image img = BlockImage();
    EXPECT_EQ(ThresholdRATSLocal(img, 1, 0.0, 2, kRatsBright), 1916);
    Int32Image expected = StepImage<Int32Image>(0, 0);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x) expected.PixelAt(x, y) = 1;
    EXPECT_EQ(img, expected);
}

// 256 x 256 with 8 x 8 finest tiles of 32 x 32, each holding one 2 x 2 block; the block of tile
// (0, 0) is weaker. At minAvgEdges = its edge sum / 1024 the tile has just enough edges for a
// threshold of its own, one unit more and it takes its 64 x 64 parent's. Both must be what the
// global selection gives on the tile's and the parent's cut-outs.
TEST(RATSLocal, FinestTileBoundaryOnA256Image) {
    ByteImage img(256, 256);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = 20;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            for (int y = 15; y <= 16; ++y)
                for (int x = 15; x <= 16; ++x)
                    img.PixelAt(32 * c + x, 32 * r + y) = static_cast<unsigned char>(r == 0 && c == 0 ? 40 : 70);
    // The cut-outs start at the origin, so side 32 is tile (0, 0) and side 64 its parent. Edges
    // reach only one pixel beyond a block, to 14 and 17 within a tile, so cutting through the flat
    // surroundings changes no magnitude.
    const auto ratsOf = [&](int side) {
        ByteImage cut;
        ROI(img, cut, XYCoord{0, 0}, HeightWidth(side, side));
        unsigned char t = 0;
        const double s = RATS(cut, static_cast<unsigned char>(1), t);
        return std::pair{s, t};
    };
    const auto [tileEdges, tileThreshold] = ratsOf(32);
    const auto [parentEdges, parentThreshold] = ratsOf(64);
    // The parent has four times the tile's pixels, so it needs four times the edge sum to pass the
    // raised limit. Without this margin the search would go on past the parent. The next check
    // makes sure the two outcomes can be told apart.
    ASSERT_GT(parentEdges, 4 * (tileEdges + 1));
    ASSERT_NE(tileThreshold, parentThreshold);

    ByteImage thresholds;
    // Dividing by 1024, the tile's pixel count and a power of two, is exact in double, so the
    // limit equals the tile's average without rounding.
    RATSLocal(img, thresholds, static_cast<unsigned char>(1), tileEdges / 1024, 3);
    EXPECT_EQ(thresholds.PixelAt(0, 0), tileThreshold);
    RATSLocal(img, thresholds, static_cast<unsigned char>(1), (tileEdges + 1) / 1024, 3);
    EXPECT_EQ(thresholds.PixelAt(0, 0), parentThreshold);
}

TEST(RATSLocal, RefusalsInTheirOrder) {
    const Int32Image step = StepImage<Int32Image>(10, 50), constant = StepImage<Int32Image>(3, 3);
    const Int32Image empty, small(4, 4), wide(8, 16), twelve(12, 12);
    struct RefusalCase {
        const Int32Image* image;
        int minEdge;
        double minAvgEdges;
        int nrLevels;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rows with several bad arguments fix which check comes first: image, then minEdge,
    // minAvgEdges, nrLevels. NaN needs its own row because it compares false with everything, so a
    // bare "< 0" test would let it through. Tile sides reach zero when 2**nrLevels exceeds the
    // side, as in 4 / 8; a level count of 40 goes beyond the width of a 32-bit shift. Twelve is
    // square but leaves 12 % 8 = 4.
    const RefusalCase cases[] = {
        {&empty, 0, -1, 0, "[RATSLocal] image is not initialised"},
        {&step, 0, -1, 0, "[RATSLocal] minEdge <= 0"},
        {&step, -3, 0, 1, "[RATSLocal] minEdge <= 0"},
        {&step, 1, -1, 0, "[RATSLocal] minAvgEdges < 0"},
        {&step, 1, nan, 1, "[RATSLocal] minAvgEdges < 0"},
        {&step, 1, 0, 0, "[RATSLocal]  nrLevels < 1"},
        {&step, 1, 0, -2, "[RATSLocal]  nrLevels < 1"},
        {&small, 1, 0, 3, "[RATSLocal] to many nrLevels, area == 0"},
        {&step, 1, 0, 16, "[RATSLocal] to many nrLevels, area == 0"},
        {&step, 1, 0, 40, "[RATSLocal] to many nrLevels, area == 0"},
        {&wide, 1, 0, 1, "[RATSLocal] only square images and (height % 2**nrLevels) must be zero"},
        {&twelve, 1, 0, 3, "[RATSLocal] only square images and (height % 2**nrLevels) must be zero"},
        {&constant, 1, 0, 1, "[RATSLocal] can not find specified edges"},
    };
    for (const RefusalCase& c : cases) {
        Int32Image thresholds;
        EXPECT_EQ(ErrorOf([&] { RATSLocal(*c.image, thresholds, c.minEdge, c.minAvgEdges, c.nrLevels); }), c.expected);
    }
    Int32Image img = StepImage<Int32Image>(10, 50);
    // Four levels need a side of at least 16. The refusal must come before the image is
    // overwritten, which the comparison with step confirms.
    EXPECT_EQ(ErrorOf([&] { ThresholdRATSLocal(img, 1, 0.0, 4, kRatsBright); }),
              "[RATSLocal] to many nrLevels, area == 0");
    EXPECT_EQ(img, step);
    Int32Image none;
    EXPECT_EQ(ErrorOf([&] { ThresholdRATSLocal(none, 1, 0.0, 1, kRatsBright); }),
              "[ThresholdRATSLocal] image is not initialised");
    // An unsigned minEdge of 0 is the only one refused.
    ByteImage bytes = StepImage<ByteImage>(10, 50);
    ByteImage thresholds;
    EXPECT_EQ(ErrorOf([&] { RATSLocal(bytes, thresholds, static_cast<unsigned char>(0), 0.0, 1); }),
              "[RATSLocal] minEdge <= 0");
}

TEST(RATS, SameResultOnOneThreadAndOnAll) {
    const auto src = korv_test::VariedGrid<FloatImage>(128, 128);
    const auto run = [&](bool parallel) {
        // Held for the whole run, so the global, local and binarising calls use the same mode, and
        // the former settings return when the lambda ends.
        const korv_test::ParallelMode mode(parallel);
        float t = 0;
        const double s = RATS(src, 2.0f, t);
        FloatImage thresholds;
        const double local = RATSLocal(src, thresholds, 2.0f, 0.5, 4);
        // The binarising form overwrites its argument, so it works on a copy and src stays the
        // same for both runs.
        FloatImage binary(src);
        ThresholdRATSLocal(binary, 2.0f, 0.5, 4, kRatsDark);
        return std::tuple{s, t, local, korv_test::Values(thresholds), korv_test::Values(binary)};
    };
    // The doubles are compared with ==, so a parallel sum that differs even in its last bit fails
    // the test.
    EXPECT_EQ(run(true), run(false));
}

TEST(RATS, InsideAParallelRegionTheErrorIsRecordedAndNothingComputed) {
    DoubleImage empty;
    DoubleImage step = StepImage<DoubleImage>(10, 50);
    // The starting values differ from 0, so the checks can tell a returned 0.0 from a call that
    // never assigned its result.
    double threshold = 5, s1 = -1, s2 = -1;
    bool threw = false;
#pragma omp parallel num_threads(1)
    {
        // An exception that leaves an OpenMP region ends the program, so it is caught inside and
        // only noted. With one thread the two calls run in a fixed order.
        try {
            s1 = RATS(empty, 1.0, threshold);
            s2 = ThresholdRATSLocal(step, 1.0, 0.0, 5, kRatsBright);
        } catch (...) {
            threw = true;
        }
    }
    EXPECT_FALSE(threw);
    EXPECT_EQ(threshold, 5);
    EXPECT_EQ(s1, 0.0);
    EXPECT_EQ(s2, 0.0);
    EXPECT_EQ(step, StepImage<DoubleImage>(10, 50));
    ASSERT_TRUE(DeferredErrorPending());
    // Both calls fail, the second because 8 / 32 is 0. The message expected is the second one, so
    // a later error replaces the earlier one.
    EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }), "[RATSLocal] to many nrLevels, area == 0");
}
