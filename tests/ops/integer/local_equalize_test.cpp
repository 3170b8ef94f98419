#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ops/integer/local_equalize.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Values;

namespace {

template <class Img>
Img EqualizeGrid(int height, int width, const std::vector<int>& values) {
    Img img(height, width);
    for (int i = 0; i < height * width; ++i) img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(values[i]);
    return img;
}

// Four regions of 2 by 2 pixels, values 0..3 in four bins (one value a bin). Without clipping
// the region mappings (cumulative counts times 3/4, truncated) are
//   top-left [0 3 3 3]  top-right [0 0 1 3]  bottom-left [2 2 2 3]  bottom-right [0 0 1 3].
const std::vector<int> kEqualizeQuad = {
    0, 1, 2, 2,  //
    1, 1, 3, 3,  //
    0, 0, 1, 2,  //
    0, 3, 3, 3,  //
};

template <class Img>
class LocalEqualizeTest : public ::testing::Test {};
using LocalEqualizeClasses = ::testing::Types<ByteImage, Int16Image>;
TYPED_TEST_SUITE(LocalEqualizeTest, LocalEqualizeClasses);

}  // namespace

// Corners take one mapping, the border strips blend two, the middle blends four; the weights
// are the distances to the region centres, the sums divided down.
TYPED_TEST(LocalEqualizeTest, BlendsTheRegionMappingsAtTheTileBorders) {
    auto img = EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad);
    LocalHistogramEqualize(img, 2, 2, 4, 0.0f);
    const auto expected = EqualizeGrid<TypeParam>(4, 4,
                                                  {
                                                      0, 3, 2, 1,  // (3 + 1) / 2 between the top regions
                                                      3, 3, 3, 3,  //
                                                      1, 1, 1, 1,  // (3 + 0 + 2 + 0) / 4 at (2, 2)
                                                      2, 3, 3, 3,  //
                                                  });
    EXPECT_EQ(Values(img), Values(expected));
}

// Clipped at one pixel a bin, every region's excess fills its empty bins: every mapping becomes
// 0 1 2 3, and identical mappings blend to the value itself.
TYPED_TEST(LocalEqualizeTest, ClippingToAFlatHistogramKeepsTheImage) {
    auto img = EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad);
    LocalHistogramEqualize(img, 2, 2, 4, 1.5f);
    EXPECT_EQ(Values(img), Values(EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad)));
}

// A clip limit far below an even spread leaves excess that no bin can take: it is dropped.
TYPED_TEST(LocalEqualizeTest, ExcessBeyondEveryBinEnds) {
    auto img = EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad);
    LocalHistogramEqualize(img, 2, 2, 4, 0.1f);
    // Every bin at the limit 1: the same flat mappings as above.
    EXPECT_EQ(Values(img), Values(EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad)));
}

TYPED_TEST(LocalEqualizeTest, ClipLimitAndBinDefaults) {
    auto clipNone = EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad);
    LocalHistogramEqualize(clipNone, 2, 2, 4, 1.0f);
    EXPECT_EQ(Values(clipNone), Values(EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad)));

    // At or below 0 the limit is 16384, beyond these regions: as a very large clipLimit.
    auto atZero = EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad), negative = atZero, large = atZero;
    LocalHistogramEqualize(atZero, 2, 2, 4, 0.0f);
    LocalHistogramEqualize(negative, 2, 2, 4, -3.0f);
    LocalHistogramEqualize(large, 2, 2, 4, 1e30f);
    EXPECT_EQ(Values(negative), Values(atZero));
    EXPECT_EQ(Values(large), Values(atZero));

    auto zeroBins = EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad), bins128 = zeroBins;
    LocalHistogramEqualize(zeroBins, 2, 2, 0, 2.0f);
    LocalHistogramEqualize(bins128, 2, 2, 128, 2.0f);
    EXPECT_EQ(Values(zeroBins), Values(bins128));
}

// Regions of odd size: the cells cover one column and one row less, which keep their values.
TYPED_TEST(LocalEqualizeTest, OddRegionsLeaveTheLastRowAndColumn) {
    std::vector<int> values(36);
    for (int i = 0; i < 36; ++i) values[i] = (i * 7) % 11;
    auto img = EqualizeGrid<TypeParam>(6, 6, values);
    const auto before = img;
    LocalHistogramEqualize(img, 2, 2, 0, 0.0f);
    bool changed = false;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const auto now = img.GetFirstPixelPtr()[y * 6 + x], was = before.GetFirstPixelPtr()[y * 6 + x];
            if (y == 5 || x == 5) EXPECT_EQ(now, was) << "at " << x << "," << y;
            else changed = changed || now != was;
        }
    }
    EXPECT_TRUE(changed);
}

// Checked in this order, before anything changes.
TYPED_TEST(LocalEqualizeTest, Refusals) {
    const auto quad = EqualizeGrid<TypeParam>(4, 4, kEqualizeQuad);
    struct Case {
        int nrX, nrY, nrBins;
        float clip;
        const char* message;
    };
    const Case cases[] = {
        {65, 65, 0, 2.0f, "nr regions x-direction too large"},
        {-1, 2, 0, 2.0f, "nr regions x-direction too large"},
        {2, 65, 0, 2.0f, "nr regions y-direction too large"},
        {3, 0, 0, 2.0f, "image width no multiple of nrRsX"},
        {0, 3, 0, 2.0f, "image height no multiple of nrRsY"},
        {0, 2, 0, 2.0f, "at least 4 regions required"},
        {4, 1, 0, 2.0f, "at least 4 regions required"},
        {2, 2, -1, 2.0f, "Not enough memory, hint: reduce nrBins) "},
        {2, 2, 1 << 27, 2.0f, "Not enough memory, hint: reduce nrBins) "},  // a bound, not the allocator
    };
    for (const Case& c : cases) {
        auto img = quad;
        const auto before = img;
        EXPECT_EQ(ErrorOf([&] { LocalHistogramEqualize(img, c.nrX, c.nrY, c.nrBins, c.clip); }),
                  std::string("[LocalHistogramEqualize] ") + c.message)
            << c.nrX << " " << c.nrY << " " << c.nrBins;
        EXPECT_EQ(Values(img), Values(before));
    }

    auto flat = EqualizeGrid<TypeParam>(4, 4, std::vector<int>(16, 5));
    for (float clip : {2.0f, 1.0f})  // the checks come before the clipLimit 1 shortcut
        EXPECT_EQ(ErrorOf([&] { LocalHistogramEqualize(flat, 2, 2, 0, clip); }),
                  "[LocalHistogramEqualize] minVal must < maxVal");
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { LocalHistogramEqualize(empty, 2, 2, 0, 2.0f); }), "[MinMaxPixel] image is not initialised");
}

// Compared as unsigned numbers: a negative maximum is too large, a negative minimum not below.
TEST(LocalEqualizeInt16Test, NegativeValuesRefused) {
    auto allNegative = EqualizeGrid<Int16Image>(4, 4, std::vector<int>(16, -4));
    allNegative.GetFirstPixelPtr()[3] = -2;
    EXPECT_EQ(ErrorOf([&] { LocalHistogramEqualize(allNegative, 2, 2, 0, 2.0f); }),
              "[LocalHistogramEqualize] maxVal too large");
    auto oneNegative = EqualizeGrid<Int16Image>(4, 4, kEqualizeQuad);
    oneNegative.GetFirstPixelPtr()[5] = -1;
    EXPECT_EQ(ErrorOf([&] { LocalHistogramEqualize(oneNegative, 2, 2, 0, 2.0f); }),
              "[LocalHistogramEqualize] minVal must < maxVal");
}

// Sixteen-bit values spread over bins of several values each: the scale and the bins follow
// the image's own range, not the type's.
TEST(LocalEqualizeInt16Test, WideValuesShareBins) {
    std::vector<int> values(kEqualizeQuad.size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1000 + 3000 * kEqualizeQuad[i];
    auto img = EqualizeGrid<Int16Image>(4, 4, values);
    // binSize 1 + 9000 / 4 = 2251: the four values keep four separate bins, the mappings become
    // 1000 + 9000 * cumulative / 4.
    LocalHistogramEqualize(img, 2, 2, 4, 0.0f);
    EXPECT_EQ(Values(img), Values(EqualizeGrid<Int16Image>(4, 4,
                                                           {
                                                               3250, 10000, 7750, 5500,    //
                                                               10000, 10000, 10000, 10000,  //
                                                               5500, 5500, 5500, 5500,      //
                                                               7750, 10000, 10000, 10000,   //
                                                           })));
}

// Only the minimum and maximum are found on the team: one thread and several agree.
TYPED_TEST(LocalEqualizeTest, SameResultOnOneAndAllThreads) {
    TypeParam base(192, 256);
    for (std::int64_t i = 0; i < base.NrPixels(); ++i)
        base.GetFirstPixelPtr()[i] = static_cast<typename TypeParam::PixelType>((i * 7919 + i / 256 * 13) % 251);
    TypeParam results[2];
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        results[parallel] = base;
        LocalHistogramEqualize(results[parallel], 8, 6, 64, 2.5f);
    }
    EXPECT_TRUE(korv_test::SameBytes(results[0], results[1]));
    EXPECT_FALSE(korv_test::SameBytes(results[0], base));
}
