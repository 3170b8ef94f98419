// Contour signatures worked out by hand, the centre of gravity, and the matcher's parameters.

#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "ops/matching/blob_matcher.h"
#include "ops/matching/dva_signature.h"
#include "tests/ops/matching/matching_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Filled;
using korv_test::Picture;

template <class Img>
class Signature : public ::testing::Test {};
TYPED_TEST_SUITE(Signature, korv_test::MatchImageClasses);

template <class Img>
DvaSignature<Img> SignatureOf(const Img& image, int n, int s = 0, float ratio = 0, int f = 0) {
    DvaSignature<Img> sig;
    BuildDvaSignature(sig, 5, image, n, s, ratio, f);
    return sig;
}

// Four contour pixels at 0.70710677 from the centre (0.5, 0.5), at the angles 45, 135, 225 and
// 315 degrees; each covers its own bin and the two beside it (half = atan(1) = 45 degrees).
TYPED_TEST(Signature, SquareOfFourPixelsCoversEveryBin) {
    const auto sig = SignatureOf(Filled<TypeParam>(2, 2), 8);
    EXPECT_EQ(sig.id, 5);
    EXPECT_FLOAT_EQ(sig.cogX, 0.5f);
    EXPECT_FLOAT_EQ(sig.cogY, 0.5f);
    EXPECT_EQ(sig.maxRadius, 0.70710677f);
    EXPECT_EQ(sig.radii, std::vector<float>(8, 1.0f));
    EXPECT_TRUE(sig.fillMasks.empty());
    EXPECT_TRUE(sig.samplePoints.empty());
    EXPECT_FALSE(sig.distanceImage.IsInitialised());
}

// The middle pixel of a 1x3 bar is its centre (radius 0, no bins). The right end (angle 0, half
// atan(0.7071) = 0.6155) covers trunc(-0.28) = 0 to trunc(1.28) = 1, the left end (angle pi)
// trunc(3.72) = 3 to trunc(5.28) = 5.
TYPED_TEST(Signature, BarOfThreePixels) {
    const auto sig = SignatureOf(Filled<TypeParam>(1, 3), 8);
    EXPECT_EQ(sig.cogX, 1.0f);
    EXPECT_EQ(sig.cogY, 0.0f);
    EXPECT_EQ(sig.maxRadius, 1.0f);
    EXPECT_EQ(sig.radii, (std::vector<float>{1, 1, 0, 1, 1, 1, 0, 0}));
}

// A 5x5 ring: the centre (2, 2) lies off the blob, every pixel is on the image border, the corners
// at 2.8284 cover all four bins. Along each bin's ray the four radial samples (steps of
// 2.8284 / 4) land on the pixels 2, 3, 3 and 4 from the centre's column or row: only the last is
// on the ring (bit 3). A filled square has all four.
TYPED_TEST(Signature, RingAndFilledSquareFillMasks) {
    const auto ring = Picture<TypeParam>({"11111", "1...1", "1...1", "1...1", "11111"});
    const auto sig = SignatureOf(ring, 4, 0, 2.7f, 4);
    EXPECT_EQ(sig.cogX, 2.0f);
    EXPECT_EQ(sig.cogY, 2.0f);
    EXPECT_FLOAT_EQ(sig.maxRadius, 2.8284271f);
    EXPECT_EQ(sig.radii, std::vector<float>(4, 1.0f));
    EXPECT_EQ(sig.fillMasks, std::vector<std::uint64_t>(4, 8));
    EXPECT_EQ(SignatureOf(Filled<TypeParam>(5, 5), 4, 0, 2.7f, 4).fillMasks, std::vector<std::uint64_t>(4, 15));
}

// A bin no contour pixel covers keeps 0 and its fill mask 0; the two groups of a split image are
// one shape about their common centre.
TYPED_TEST(Signature, UncoveredBinsAndSplitShapes) {
    const auto sig = SignatureOf(Picture<TypeParam>({"11...11"}), 8, 0, 1.0f, 2);
    EXPECT_EQ(sig.cogX, 3.0f);
    EXPECT_EQ(sig.maxRadius, 3.0f);
    // Radius 2 and 3 at both ends: half = atan(0.7071 / r) is below half a bin, so only bins 0 and 4.
    EXPECT_EQ(sig.radii, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(sig.fillMasks[2], 0u);
    EXPECT_EQ(sig.fillMasks[6], 0u);
}

TYPED_TEST(Signature, RandomSampleAndDistanceImage) {
    const auto bar = Filled<TypeParam>(1, 3);
    // More sample places than pixels: every pixel once, column by column; no number is drawn.
    QZ_Util::RandomSeed(7);
    auto sig = SignatureOf(bar, 8, 10);
    const int next = QZ_Util::Random(0, 32767);
    QZ_Util::RandomSeed(7);
    EXPECT_EQ(next, QZ_Util::Random(0, 32767));
    EXPECT_EQ(sig.nrSamplePoints, 3);
    ASSERT_GE(sig.samplePoints.size(), 3u);
    EXPECT_EQ(sig.samplePoints[0], (SamplePoint{0, 0}));
    EXPECT_EQ(sig.samplePoints[2], (SamplePoint{2, 0}));
    // Off the blob, 10 times the distance to it; on it 0.
    const auto field = Picture<TypeParam>({"....", ".11.", "...."});
    sig = SignatureOf(field, 8, 1);
    EXPECT_EQ(sig.nrSamplePoints, 1);
    const std::vector<int> expected{14, 10, 10, 14, 10, 0, 0, 10, 14, 10, 10, 14};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(sig.distanceImage.GetFirstPixelPtr()[i], expected[i]) << i;
}

// Beyond the first S pixels each pixel takes part in a draw: u = Random(0, n + 1) and, when u is
// below S, v = Random(0, S - 1) chooses the place.
TEST(SignatureSample, ReplacesByTheDrawsOfTheGenerator) {
    const auto square = Filled<ByteImage>(2, 2);  // column by column: (0,0) (0,1) (1,0) (1,1)
    QZ_Util::RandomSeed(11);
    const int u1 = QZ_Util::Random(0, 3);
    int v1 = -1, u2 = -1, v2 = -1;
    if (u1 < 2) v1 = QZ_Util::Random(0, 1);
    const int taken = u1 < 2 ? 3 : 2;
    u2 = QZ_Util::Random(0, taken + 1);
    if (u2 < 2) v2 = QZ_Util::Random(0, 1);
    std::vector<SamplePoint> expected{{0, 0}, {0, 1}};
    if (v1 >= 0) expected[static_cast<std::size_t>(v1)] = {1, 0};
    if (v2 >= 0) expected[static_cast<std::size_t>(v2)] = {1, 1};

    QZ_Util::RandomSeed(11);
    DvaSignature<ByteImage> sig;
    BuildDvaSignature(sig, 0, square, 8, 2, 0.0f, 0);
    EXPECT_EQ(sig.nrSamplePoints, 2);
    EXPECT_EQ(sig.samplePoints, expected);
}

TYPED_TEST(Signature, Refusals) {
    auto fails = [](const TypeParam& image) {
        return ErrorOf([&] { SignatureOf(image, 8); });
    };
    EXPECT_EQ(fails(Picture<TypeParam>({"...", ".1.", "..."})),
              "[BlobMatcher::DvaSignature] blob must be bigger then 1 pixel");
    EXPECT_EQ(fails(Picture<TypeParam>({"12"})), "[BlobMatcher::Calc_COG] image must be a binary");
    EXPECT_EQ(fails(Picture<TypeParam>({"00"})), "[BlobMatcher::Calc_COG] no blob found in image");
}

struct CogCase {
    std::vector<const char*> rows;
    float x, y;
    std::string error;
};

TYPED_TEST(Signature, CentreOfGravity) {
    const std::vector<CogCase> cases{
        {{".....", ".....", "...1.", ".....", "....."}, 3, 2, korv_test::kNoError},
        {{"11", "1."}, 1.0f / 3, 1.0f / 3, korv_test::kNoError},
        {{".....", "..2..", "....."}, 0, 0, "[BlobMatcher::Calc_COG] image must be a binary"},
        {{"...", "..."}, 0, 0, "[BlobMatcher::Calc_COG] no blob found in image"},
    };
    for (const CogCase& c : cases) {
        TypeParam image(static_cast<int>(c.rows.size()), static_cast<int>(std::string(c.rows[0]).size()));
        for (std::size_t y = 0; y < c.rows.size(); ++y)
            for (std::size_t x = 0; x < std::string(c.rows[y]).size(); ++x)
                image.PixelAt(static_cast<int>(x), static_cast<int>(y)) =
                    static_cast<typename TypeParam::PixelType>(c.rows[y][x] == '.' ? 0 : c.rows[y][x] - '0');
        float x = 0, y = 0;
        EXPECT_EQ(ErrorOf([&] { Calc_COG(image, x, y); }), c.error) << c.rows[0];
        if (c.error != korv_test::kNoError) continue;
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
    EXPECT_EQ(ErrorOf([] {
                  float x = 0, y = 0;
                  Calc_COG(TypeParam(), x, y);
              }),
              "[BlobMatcher::Calc_COG] image is not initialised");
}

TEST(CentreOfGravity, NegativePixelsAreNotObjectPixels) {
    auto image = Picture<Int8Image>({"1.1"});
    image.PixelAt(1, 0) = -1;
    float x = 0, y = 0;
    Calc_COG(image, x, y);
    EXPECT_EQ(x, 1.0f);
}

// Sums beyond 32 bits: 2^31 pixels cannot be made here, but a wide image's column sum can.
TEST(CentreOfGravity, SumsInSixtyFourBits) {
    Int8Image image(1, 70000);
    for (int x = 0; x < 70000; ++x) image.PixelAt(x, 0) = 1;
    Int8Image tall(70000, 1);
    for (int y = 0; y < 70000; ++y) tall.PixelAt(0, y) = 1;
    float x = 0, y = 0;
    Calc_COG(image, x, y);
    EXPECT_EQ(x, 34999.5f);
    Calc_COG(tall, x, y);
    EXPECT_EQ(y, 34999.5f);
}

struct ParamCase {
    int rotations;
    float ratio;
    int fill, random;
    std::string error;
    int storedFill;
};

TEST(BlobMatcherParameters, ChecksInOrder) {
    const std::string fillText =
        "[BlobMatcher::BlobMatcher] if perimeterFillRatio > 0 then fillSampleSize should be >= 2 and smaller then 64";
    const std::vector<ParamCase> cases{
        {2, 0, 0, 0, "[BlobMatcher::BlobMatcher] nrOfRotations should be >= 3", 0},
        {3, 0, 0, 0, korv_test::kNoError, 0},
        {65536, 0, 0, 0, korv_test::kNoError, 0},
        {65537, 0, 0, 0, "[BlobMatcher::BlobMatcher] nrOfRotations should be <= 65536", 0},
        {2, -1, 0, -1, "[BlobMatcher::BlobMatcher] nrOfRotations should be >= 3", 0},
        {8, -0.5f, 0, 0, "[BlobMatcher::BlobMatcher] perimeterFillRatio should be >= 0", 0},
        {8, 0.5f, 1, 0, fillText, 0},
        {8, 0.5f, 65, 0, fillText, 0},
        {8, 0.5f, 2, 0, korv_test::kNoError, 2},
        {8, 0.5f, 64, 0, korv_test::kNoError, 64},
        {8, 0, 99, 0, korv_test::kNoError, 0},
        {8, 0, -5, 0, korv_test::kNoError, 0},
        {8, 0, 0, -1, "[BlobMatcher::BlobMatcher] randomSampleSize should be >= 0", 0},
        {8, 0.5f, 1, -1, fillText, 0},
    };
    for (const ParamCase& c : cases) {
        std::unique_ptr<BlobMatcher<ByteImage>> m;
        EXPECT_EQ(ErrorOf([&] { m = std::make_unique<BlobMatcher<ByteImage>>(c.rotations, c.ratio, c.fill, c.random); }),
                  c.error)
            << c.rotations << " " << c.ratio << " " << c.fill << " " << c.random;
        if (m) {
            EXPECT_EQ(m->GetFillSampleSize(), c.storedFill);
        }
    }
}

}  // namespace
