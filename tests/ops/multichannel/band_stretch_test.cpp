#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/band_derivatives.h"
#include "ops/multichannel/mc_get_chan.h"
#include "ops/multichannel/mc_set_chan.h"
#include "ops/ordinal/point_operations.h"
#include "tests/ops/multichannel/band_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class BandStretchTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandStretchTest, korv_test::BandImageClasses);

// The stretch as defined: each band copied out, stretched by the ordinal stretch, copied back.
template <class T>
void StretchBandByBand(OrdImage<T>& image, const std::vector<T>& low, const std::vector<T>& high) {
    OrdImage<T> band;
    for (int b = 0; b < image.GetNrChans(); ++b) {
        MCGetChan(image, band, b);
        ContrastStretch(band, low[static_cast<std::size_t>(b)], high[static_cast<std::size_t>(b)]);
        MCSetChan(image, band, b);
    }
}

// Every value of the 8-bit types, random values and extremes of the wider ones, NaN, infinities
// and zeros of both signs in the real ones (band 1 only, so other bands keep finite extremes).
template <class T>
void FillForStretch(OrdImage<T>& image, std::uint32_t seed) {
    std::mt19937 random(seed);
    T* p = image.GetFirstPixelPtr();
    const std::int64_t n = image.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) {
        if constexpr (sizeof(T) == 1) p[i] = static_cast<T>((i * 29 + seed) & 255);
        else if constexpr (std::is_integral_v<T>) p[i] = static_cast<T>(random());
        else p[i] = static_cast<T>(std::uniform_real_distribution<double>(-1e3, 1e3)(random));
    }
    if constexpr (std::is_floating_point_v<T>) {
        const int bands = image.GetNrChans();
        if (bands > 1 && n >= 6 * bands) {
            const T specials[] = {std::numeric_limits<T>::quiet_NaN(), T(-0.0), std::numeric_limits<T>::infinity(),
                                  T(0.0), -std::numeric_limits<T>::infinity(), T(-0.0)};
            for (int k = 0; k < 6; ++k) p[(k * 7 % (n / bands)) * bands + 1] = specials[k];
        }
    }
}
}  // namespace

// The two passes over interleaved values give, bit for bit, the band-by-band stretch: band
// counts with and without a vector path, a stored width that is not a whole number of pixels, a
// band of one value, a band of zeros of both signs, ranges that wrap the integer types, on one
// thread and on several.
TYPED_TEST(BandStretchTest, MatchesTheBandByBandStretch) {
    using T = typename TypeParam::PixelType;
    struct Shape {
        int height, storedWidth, bands;
    };
    const Shape shapes[] = {{64, 64, 1}, {40, 3 * 70, 3}, {33, 4 * 50 + 3, 4}, {21, 5 * 31, 5}, {3, 7, 2}};
    const std::vector<std::pair<long long, long long>> ranges = {{20, 219}, {0, 100}, {100, 0}, {-50, 127}};
    std::uint32_t seed = 1;
    for (const Shape& s : shapes)
        for (const auto& [lo, hi] : ranges)
            for (const bool constantBand : {false, true}) {
                TypeParam src(s.height, s.storedWidth);
                src.SetNrChans(s.bands);
                FillForStretch<T>(src, ++seed);
                if (constantBand)
                    for (std::int64_t i = s.bands - 1; i < src.NrPixels(); i += s.bands) src.GetFirstPixelPtr()[i] = T(-0.0);
                std::vector<T> low, high;
                for (int b = 0; b < s.bands; ++b) {
                    low.push_back(static_cast<T>(lo + b));
                    high.push_back(static_cast<T>(hi - b));
                }
                TypeParam expected = src;
                StretchBandByBand<T>(expected, low, high);
                for (const bool parallel : {false, true}) {
                    korv_test::ParallelMode mode(parallel);
                    TypeParam got = src;
                    MCContrastStretch(got, low, high);
                    EXPECT_TRUE(korv_test::SameBytes(got, expected))
                        << s.height << "x" << s.storedWidth << "/" << s.bands << " range " << lo << ".." << hi
                        << " constant band " << constantBand << " parallel " << parallel;
                }
            }
}

TEST(BandStretch, ARowNarrowerThanOnePixelHasNoBandToStretch) {
    ByteImage image(2, 2);
    image.SetNrChans(3);
    EXPECT_EQ(korv_test::ErrorOf([&] { MCContrastStretch(image, std::vector<unsigned char>{0}, std::vector<unsigned char>{9}); }),
              "[ContrastStretch] image is not initialised");
    image.SetNrChans(0);
    EXPECT_EQ(korv_test::ErrorOf([&] { MCContrastStretch(image, std::vector<unsigned char>{0}, std::vector<unsigned char>{9}); }),
              korv_test::kNoError);
}
