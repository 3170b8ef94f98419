// The image-level searches: blobs that match a pattern blob, and the places of a partly hidden one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "base/random.h"
#include "ops/matching/find_blob.h"
#include "tests/ops/matching/matching_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Filled;
using korv_test::Picture;

template <class Img>
class FindBlobs : public ::testing::Test {};
TYPED_TEST_SUITE(FindBlobs, korv_test::MatchImageClasses);

template <class Img>
std::int32_t Find(const Img& src, const Img& pattern, Img& dest, float maxError, float begin = -0.5f,
                  float end = 0.5f) {
    return FindMatchingBlobs(src, pattern, dest, Connected::EightConnected, maxError, begin, end, 16, 0, 0, 0);
}

TYPED_TEST(FindBlobs, KeepsTheBlobsOfThePatternsShape) {
    const auto src = Picture<TypeParam>({"111..1....", ".....1..11", "111..1..11", "........11", "1111......"});
    const auto bar = Filled<TypeParam>(1, 3);
    TypeParam dest;
    EXPECT_EQ(Find(src, bar, dest, 0.0f), 2);
    EXPECT_EQ(dest, Picture<TypeParam>({"111.......", "..........", "111.......", "..........", ".........."}));
    EXPECT_EQ(dest.GetConnected(), Connected::EightConnected);  // the labelling's
    // Turned by a quarter, the vertical bar needs the angles that hold it; one of its 16 bins
    // then differs (the rounding of the bins' bounds): error sqrt(1/16).
    EXPECT_EQ(Find(src, bar, dest, 0.0f, -2.0f, 2.0f), 2);
    EXPECT_EQ(Find(src, bar, dest, 0.25f, -2.0f, 2.0f), 3);
    EXPECT_EQ(Find(src, bar, dest, -1.0f), 0);
    EXPECT_EQ(dest, Picture<TypeParam>({"..........", "..........", "..........", "..........", ".........."}));
}

TYPED_TEST(FindBlobs, OverlappingBoxesAreMatchedApart) {
    // The L's box holds the bar's end pixel: it is background for the L's match.
    const auto src = Picture<TypeParam>({"1....", "1.111", "1....", "111.."});
    TypeParam dest;
    EXPECT_EQ(Find(src, Filled<TypeParam>(1, 3), dest, 0.0f), 1);
    EXPECT_EQ(dest, Picture<TypeParam>({".....", "..111", ".....", "....."}));
}

TYPED_TEST(FindBlobs, EmptySourcesSinglePixelsAndChecks) {
    const auto bar = Filled<TypeParam>(1, 3);
    TypeParam dest;
    // No blob is matched: angles out of range are not checked.
    EXPECT_EQ(Find(Picture<TypeParam>({"....", "...."}), bar, dest, 1.0f, 9.0f, 9.0f), 0);
    EXPECT_EQ(dest, Picture<TypeParam>({"....", "...."}));
    EXPECT_EQ(ErrorOf([&] { Find(Picture<TypeParam>({"111.1"}), bar, dest, 1.0f); }),
              "[BlobMatcher::DvaSignature] blob must be bigger then 1 pixel");
    EXPECT_EQ(ErrorOf([&] { Find(Picture<TypeParam>({"111"}), bar, dest, 1.0f, 0.5f, 0.0f); }),
              "[BlobMatcher::AllMatches] beginAngle must smaller or equal to endAngle and both in range [-2pi..2pi]");
    EXPECT_EQ(ErrorOf([&] { Find(Picture<TypeParam>({"111"}), Picture<TypeParam>({"..."}), dest, 1.0f); }),
              "[BlobMatcher::AddPattern] no object pixels found in image");
    EXPECT_EQ(ErrorOf([&] { Find(TypeParam(), bar, dest, 1.0f); }), "[LabelBlobs] image is not initialised");
    EXPECT_EQ(ErrorOf([&] {
                  FindMatchingBlobs(Picture<TypeParam>({"111"}), bar, dest, Connected::EightConnected, 1, 0, 0, 2, 0, 0, 0);
              }),
              "[BlobMatcher::BlobMatcher] nrOfRotations should be >= 3");
}

template <class Img>
std::vector<int> Codes(const Img& image) {
    std::vector<int> codes;
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) codes.push_back(image.GetFirstPixelPtr()[i]);
    return codes;
}

// -2 and the fit codes in the pixel type: whole in 16 and 32 bits, their low 8 bits in 8 bits.
template <class Img>
int Code(int v) {
    return static_cast<typename Img::PixelType>(v);
}

TEST(FindOccludedBlob, TheBarFitsOnlyCentredOnItsCopy) {
    const auto src = Picture<Int16Image>({".....", ".....", ".111.", ".....", "....."});
    Int16Image dest;
    FindOccludedBlob(src, Filled<Int16Image>(1, 3), dest, 0.0f, 0, 0.0f);
    std::vector<int> expected(25, -2);
    expected[12] = 600;
    EXPECT_EQ(Codes(dest), expected);
    // The rotation 30 (180 degrees) fits too, but rotation 0 comes first. A bar of 4 has its
    // centre in column 1: it fits at 0 degrees centred on its second pixel, and centred on its
    // third first at 168 degrees (rotation 28), whose offsets round onto the bar.
    const auto four = Picture<Int16Image>({"......", ".1111.", "......"});
    FindOccludedBlob(four, Filled<Int16Image>(1, 4), dest, 0.0f, 0, 0.0f);
    expected.assign(18, -2);
    expected[8] = 600;
    expected[9] = 628;
    EXPECT_EQ(Codes(dest), expected);
    const auto five = Picture<Int16Image>({".......", ".11111.", "......."});
    FindOccludedBlob(five, Filled<Int16Image>(1, 5), dest, 0.0f, 0, 0.0f);
    expected.assign(21, -2);
    expected[10] = 600;
    EXPECT_EQ(Codes(dest), expected);
}

TEST(FindOccludedBlob, RotationCodes) {
    // A vertical bar: the horizontal pattern fits it first at 60 degrees (rotation 10), where
    // 1 x cos 60 in single precision, 0.49999997, rounds onto the middle column.
    const auto src = Picture<Int32Image>({".....", "..1..", "..1..", "..1..", "....."});
    Int32Image dest;
    FindOccludedBlob(src, Filled<Int32Image>(1, 3), dest, 0.0f, 0, 0.0f);
    EXPECT_EQ(dest.PixelAt(2, 2), 610);
    // maxDistance 1 widens the mask by a pixel: the bar fits one column off and at rotation 0
    // over the middle row.
    FindOccludedBlob(src, Filled<Int32Image>(1, 3), dest, 0.0f, 1, 0.0f);
    EXPECT_EQ(dest.PixelAt(2, 2), 600);
    EXPECT_EQ(dest.PixelAt(0, 0), -2);
}

// Ten times the scale, rounded half up: margin 0 one scale, 0.1 five (0.9 .. 1.1), 0.5 21 (0.5 .. 1.5).
TEST(FindOccludedBlob, ScaleCodes) {
    EXPECT_EQ(OccludedScaleCodes(0.0f), (std::vector<std::int16_t>{10}));
    EXPECT_EQ(OccludedScaleCodes(0.1f), (std::vector<std::int16_t>{9, 10, 10, 11, 11}));
    EXPECT_EQ(OccludedScaleCodes(0.5f), (std::vector<std::int16_t>{5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12,
                                                                   13, 13, 14, 14, 15, 15}));
    EXPECT_EQ(OccludedScaleCodes(0.024f).size(), 1u);  // 20 x 0.024 + 0.5 = 0.98
    EXPECT_EQ(OccludedScaleCodes(0.025f).size(), 3u);
    // On a filled image the smallest scale fits first.
    Int16Image dest;
    FindOccludedBlob(Filled<Int16Image>(9, 9), Filled<Int16Image>(3, 3), dest, 0.0f, 0, 0.1f);
    EXPECT_EQ(dest.PixelAt(4, 4), 9 * 60);
    FindOccludedBlob(Filled<Int16Image>(9, 9), Filled<Int16Image>(3, 3), dest, 0.0f, 0, 0.5f);
    EXPECT_EQ(dest.PixelAt(4, 4), 300);
}

TYPED_TEST(FindBlobs, OccludedCodesInThePixelType) {
    // Occlusion 1: every placement fits, rotation 0 and scale 0 first.
    const auto src = Picture<TypeParam>({"1...", "....", "...."});
    TypeParam dest(1, 1);
    FindOccludedBlob(src, Filled<TypeParam>(2, 3), dest, 1.0f, 0, 0.0f);
    EXPECT_TRUE(dest.SameHeightWidth(src));
    EXPECT_EQ(Codes(dest), std::vector<int>(12, Code<TypeParam>(600)));
    FindOccludedBlob(src, Filled<TypeParam>(2, 3), dest, 1.0f, 0, 0.5f);
    EXPECT_EQ(Codes(dest), std::vector<int>(12, Code<TypeParam>(300)));
    // Without pattern pixels nothing can miss.
    FindOccludedBlob(src, Picture<TypeParam>({"..."}), dest, 0.0f, 0, 0.0f);
    EXPECT_EQ(Codes(dest), std::vector<int>(12, Code<TypeParam>(600)));
    FindOccludedBlob(src, Filled<TypeParam>(1, 3), dest, 0.0f, 0, 0.0f);
    EXPECT_EQ(Codes(dest), std::vector<int>(12, Code<TypeParam>(-2)));
}

TYPED_TEST(FindBlobs, OccludedChecks) {
    const auto src = Filled<TypeParam>(3, 3);
    TypeParam dest;
    struct Case {
        float occlusion;
        int distance;
        float margin;
        std::string error;
    };
    const std::vector<Case> cases{
        {-0.1f, 0, 0, "[FindOccludedBlob] occlusion should be [0 .. 1]"},
        {1.1f, -1, 0.6f, "[FindOccludedBlob] occlusion should be [0 .. 1]"},
        {0.5f, -1, 0.6f, "[FindOccludedBlob] maxDistance should be >= 0"},
        {0.5f, 0, 0.6f, "[FindOccludedBlob] margin should be [0 .. 0.5]"},
        {0.5f, 0, -0.1f, "[FindOccludedBlob] margin should be [0 .. 0.5]"},
        {1, 5, 0.5f, korv_test::kNoError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { FindOccludedBlob(src, src, dest, c.occlusion, c.distance, c.margin); }), c.error);
    EXPECT_EQ(ErrorOf([&] { FindOccludedBlob(TypeParam(), src, dest, -1, -1, -1); }),
              "[FindOccludedBlob] src image is not initialised");
    EXPECT_EQ(ErrorOf([&] { FindOccludedBlob(src, TypeParam(), dest, -1, -1, -1); }),
              "[FindOccludedBlob] pattern image is not initialised");
}

// The draws of the sampling: none for 150 pattern pixels; for 1,000, one per pixel past the
// 200th and a second for every draw below 200, from the generator's sequence.
TEST(FindOccludedBlob, SamplesAtMostTwoHundredPixels) {
    const auto src = Filled<Int16Image>(4, 4);
    Int16Image dest;
    QZ_Util::RandomSeed(5);
    FindOccludedBlob(src, Filled<Int16Image>(10, 15), dest, 1.0f, 0, 0.0f);
    const int afterSmall = QZ_Util::Random(0, 32767);
    QZ_Util::RandomSeed(5);
    EXPECT_EQ(afterSmall, QZ_Util::Random(0, 32767));

    std::uint32_t state = 5;
    auto draw = [&state](int low, int high) {
        state = QZ_Util::NextRandomState(state);
        return low + QZ_Util::RandomNumberOf(state) % (high - low + 1);
    };
    for (int count = 200; count < 1000; ++count)
        if (draw(0, count + 1) < 200) draw(0, 199);
    QZ_Util::RandomSeed(5);
    FindOccludedBlob(src, Filled<Int16Image>(20, 50), dest, 1.0f, 0, 0.0f);
    EXPECT_EQ(QZ_Util::Random(0, 32767), draw(0, 32767));
    // maxMisses is trunc(200 x occlusion): 1 of 200 at occlusion 0.005, none at 0.004.
    const auto holed = [] {
        Int16Image image = Filled<Int16Image>(20, 50);
        image.PixelAt(0, 0) = 0;
        return image;
    }();
    QZ_Util::RandomSeed(5);
    FindOccludedBlob(holed, Filled<Int16Image>(20, 50), dest, 0.005f, 0, 0.0f);
    const bool fitsWithOneMiss = dest.PixelAt(24, 9) == 600;
    QZ_Util::RandomSeed(5);
    FindOccludedBlob(holed, Filled<Int16Image>(20, 50), dest, 0.004f, 0, 0.0f);
    // Whether pixel (0, 0) is among the samples depends on the draws; when it is, only the
    // allowance of one miss lets the pattern fit.
    if (dest.PixelAt(24, 9) != 600) {
        EXPECT_TRUE(fitsWithOneMiss);
    }
}

// The search as its steps read: the samples' offsets in double, truncated at every place; the
// coarser levels from 3 x 3 maxima and halved offsets.
struct PlainSample {
    double x[60][21];
    double y[60][21];
};

std::vector<int> PlainSearch(const std::vector<int>& mask, int h, int w, const std::vector<PlainSample>& samples,
                             int scales, int maxMisses, const std::vector<int>& codes, int levels, double divisor) {
    std::vector<int> coarse;
    const int ch = (h - 1) / 2 + 1, cw = (w - 1) / 2 + 1;
    if (levels >= 1) {
        std::vector<int> cm(static_cast<std::size_t>(ch) * cw, 0);
        for (int r = 0; r < ch; ++r)
            for (int c = 0; c < cw; ++c)
                for (int y = std::max(2 * r - 1, 0); y <= std::min(2 * r + 1, h - 1); ++y)
                    for (int x = std::max(2 * c - 1, 0); x <= std::min(2 * c + 1, w - 1); ++x)
                        if (mask[static_cast<std::size_t>(y) * w + x] == 1) cm[static_cast<std::size_t>(r) * cw + c] = 1;
        coarse = PlainSearch(cm, ch, cw, samples, scales, maxMisses, codes, levels - 1, divisor * 2);
    }
    std::vector<int> result(static_cast<std::size_t>(h) * w, -2);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            if (levels >= 1 && coarse[static_cast<std::size_t>(row / 2) * cw + col / 2] == -2) continue;
            for (int k = 0; k < 60 && result[static_cast<std::size_t>(row) * w + col] == -2; ++k)
                for (int l = 0; l < scales; ++l) {
                    int misses = 0;
                    for (const PlainSample& s : samples) {
                        double ox = s.x[k][l], oy = s.y[k][l];
                        for (double d = divisor; d > 1; d /= 2) {
                            ox /= 2;
                            oy /= 2;
                        }
                        const int x = static_cast<int>(ox + col + 0.5), y = static_cast<int>(oy + row + 0.5);
                        if (x < 0 || x >= w || y < 0 || y >= h || mask[static_cast<std::size_t>(y) * w + x] != 1)
                            ++misses;
                        if (misses > maxMisses) break;
                    }
                    if (misses <= maxMisses) {
                        result[static_cast<std::size_t>(row) * w + col] = codes[static_cast<std::size_t>(l)] * 60 + k;
                        break;
                    }
                }
        }
    return result;
}

// Patterns of at most 200 pixels, so that no number is drawn.
std::vector<int> PlainOccluded(const Int16Image& src, const Int16Image& pattern, float occlusion, int maxDistance,
                               float margin) {
    const int e = static_cast<int>(static_cast<float>(20 * margin) + 0.5), scales = 2 * e + 1;
    std::vector<int> codes;
    for (int l = 0; l < scales; ++l) codes.push_back(static_cast<int>((20 - e + l) * 10.0 / 20 + 0.5));
    std::vector<PlainSample> samples;
    const int cx = (pattern.GetWidth() - 1) / 2, cy = (pattern.GetHeight() - 1) / 2;
    for (int column = 0; column < pattern.GetWidth(); ++column)
        for (int row = 0; row < pattern.GetHeight(); ++row) {
            if (pattern.PixelAt(column, row) != 1) continue;
            PlainSample s{};
            const float dx = static_cast<float>(column - cx), dy = static_cast<float>(row - cy);
            for (int k = 0; k < 60; ++k) {
                const float theta = static_cast<float>(2.0 * k * std::numbers::pi / 60);
                const float x = dx * std::cos(theta) - dy * std::sin(theta), y = dy * std::cos(theta) + dx * std::sin(theta);
                for (int l = 0; l < scales; ++l) {
                    const double f = e == 0 ? 1.0 : 1 + margin * (static_cast<double>(l) / e - 1);
                    s.x[k][l] = x * f;
                    s.y[k][l] = y * f;
                }
            }
            samples.push_back(s);
        }
    const int h = src.GetHeight(), w = src.GetWidth();
    // Within maxDistance of an object pixel (10 times the distance, truncated, as ExactDistanceT).
    std::vector<int> mask(static_cast<std::size_t>(h) * w, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double best = 1e300;
            for (int yy = 0; yy < h; ++yy)
                for (int xx = 0; xx < w; ++xx)
                    if (src.PixelAt(xx, yy) != 0) best = std::min(best, std::hypot(xx - x, yy - y));
            mask[static_cast<std::size_t>(y) * w + x] = static_cast<int>(best * 10) <= maxDistance * 10 ? 1 : 0;
        }
    const int maxMisses = static_cast<int>(static_cast<float>(samples.size()) * occlusion);
    return PlainSearch(mask, h, w, samples, scales, maxMisses, codes, 3, 1);
}

TEST(FindOccludedBlob, AgreesWithTheSearchAsWritten) {
    std::mt19937 gen(17);
    const std::vector<std::tuple<float, int, float>> settings{
        {0.0f, 0, 0.0f}, {0.1f, 1, 0.1f}, {0.3f, 0, 0.35f}, {0.05f, 2, 0.5f}, {0.5f, 1, 0.25f}};
    for (int trial = 0; trial < 6; ++trial) {
        Int16Image src(23 + trial, 31);
        for (int b = 0; b < 4; ++b) {
            const int x0 = static_cast<int>(gen() % 24), y0 = static_cast<int>(gen() % 16);
            const int bw = 3 + static_cast<int>(gen() % 6), bh = 2 + static_cast<int>(gen() % 5);
            for (int y = y0; y < std::min(y0 + bh, src.GetHeight()); ++y)
                for (int x = x0; x < std::min(x0 + bw, 31); ++x) src.PixelAt(x, y) = gen() % 7 != 0;
        }
        Int16Image pattern(3 + trial % 3, 4 + trial % 4);
        for (std::int64_t i = 0; i < pattern.NrPixels(); ++i) pattern.GetFirstPixelPtr()[i] = gen() % 4 != 0;
        for (const auto& [occlusion, distance, margin] : settings) {
            Int16Image dest;
            FindOccludedBlob(src, pattern, dest, occlusion, distance, margin);
            ASSERT_EQ(Codes(dest), PlainOccluded(src, pattern, occlusion, distance, margin))
                << trial << " " << occlusion << " " << distance << " " << margin;
        }
    }
}

}  // namespace
