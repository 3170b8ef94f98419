/*
 * Checks MinMaxPixel on short rows for several pixel types, on NaN pixels, on one large image in
 * serial and parallel, and on an image without pixels. Most checks go through a helper that turns
 * the two output arguments into a pair, so that both extremes are compared at once.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ops/ordinal/min_max_pixel.h"
#include "parallel/mcp_calib.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::Row;
using korv_test::Values;

namespace {
template <class Img>
std::pair<typename Img::PixelType, typename Img::PixelType> MinMax(const Img& img) {
    typename Img::PixelType lo{}, hi{};
    MinMaxPixel(img, lo, hi);
    return {lo, hi};
}
using korv_test::kNaNf;
constexpr float kFloatMax = std::numeric_limits<float>::max();
}  // namespace

TEST(MinMaxPixel, Extremes) {
    EXPECT_EQ(MinMax(Row<Int8Image>({-5, 0, 3, 7})), std::make_pair(char(-5), char(7)));
    EXPECT_EQ(MinMax(Row<ByteImage>({0, 0, 0})), (std::pair<unsigned char, unsigned char>(0, 0)));
    EXPECT_EQ(MinMax(Row<ByteImage>({200, 3, 255})), (std::pair<unsigned char, unsigned char>(3, 255)));
    // With only negative pixels the maximum must start at lowest(); numeric_limits<float>::min()
    // is a small positive number and would survive as the maximum.
    EXPECT_EQ(MinMax(Row<FloatImage>({-1.5f, -1.5f})), std::make_pair(-1.5f, -1.5f));
    EXPECT_EQ(MinMax(Row<Int32Image>({42})), std::make_pair(42, 42));
    EXPECT_EQ(MinMax(Row<DoubleImage>({-1e300, 5.0, 1e300})), std::make_pair(-1e300, 1e300));
}

TEST(MinMaxPixel, NaNPixelsChangeNothing) {
    // The NaN comes first on purpose: a search that started from the first pixel would keep it,
    // since every comparison with NaN is false.
    EXPECT_EQ(MinMax(Row<FloatImage>({kNaNf, 2.0f})), std::make_pair(2.0f, 2.0f));
    // Only NaNs: the start values come back.
    EXPECT_EQ(MinMax(Row<FloatImage>({kNaNf, kNaNf})), std::make_pair(kFloatMax, -kFloatMax));
}

TEST(MinMaxPixel, ParallelAndSerialAgree) {
    Int16Image img(257, 311);
    // The pattern stays within -10000 to 10010, so the two values planted below, one in the last
    // pixel and one at the start of row 128, are the sole extremes.
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = static_cast<short>((i * 7919) % 20011 - 10000);
    img.PixelAt(310, 256) = -32768;
    img.PixelAt(0, 128) = 32767;
    const auto serial = MinMax(img);
    const bool saved = mcpCalib.autoMultiCore;
    mcpCalib.autoMultiCore = false;
    const auto parallel = MinMax(img);
    mcpCalib.autoMultiCore = saved;
    EXPECT_EQ(serial, parallel);
    // Agreement alone would also hold if both runs missed the same pixel, so the known answer is
    // checked too.
    EXPECT_EQ(serial, std::make_pair(short(-32768), short(32767)));
}

TEST(MinMaxPixel, UninitialisedImage) {
    DoubleImage empty;
    double lo, hi;
    try {
        MinMaxPixel(empty, lo, hi);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[MinMaxPixel] image is not initialised");
    }
}
