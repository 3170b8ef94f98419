/*
 * Checks MCZoom, which resizes an image of interleaved bands by a factor per axis or to a target
 * size, with nearest or bilinear sampling. One test splits the result with MCGetChan and compares
 * each band with the one-band Zoom; two others compare it with ZoomReference, which reads the
 * source through BandValueForZoom on data from ZoomTestValues. Those three run with parallel mode
 * off and on and expect the same values. Widths need care throughout: an image stores pixels times
 * bands columns, while the factors and HeightWidth count pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/mc_get_chan.h"
#include "ops/multichannel/mc_set_chan.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_sample.h"
#include "ops/multichannel/band_zoom.h"
#include "tests/ops/multichannel/band_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/random_pixels.h"

using namespace QZ_Korvcore_V3;
using korv_test::BandAt;
using korv_test::BandImage;
using korv_test::ErrorOf;
using korv_test::Values;

namespace {
template <class Img>
class BandZoomTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandZoomTest, korv_test::BandImageClasses);

constexpr PixelInterpolation kNearest = PixelInterpolation::NearestPixelInterpolation;
constexpr PixelInterpolation kBilinear = PixelInterpolation::BilinearPixelInterpolation;
}  // namespace

// The source has 5 rows of 4 pixels and the factor pairs mix enlarging with shrinking, so swapped
// axes show up as a wrong size: 1.5 and 0.7 give 4 rows of 6 pixels.
TYPED_TEST(BandZoomTest, EveryBandIsTheZoomOfThatBand) {
    const TypeParam src = BandImage<TypeParam>(5, 4, 3);
    for (const PixelInterpolation interpolation : {kNearest, kBilinear}) {
        for (const auto& [fx, fy] : {std::pair{2.0, 2.0}, std::pair{1.5, 0.7}, std::pair{0.5, 3.0}}) {
            TypeParam serial, parallel;
            {
                // The mode object lasts only to the closing brace, so each call runs under its own
                // setting and the two never overlap.
                korv_test::ParallelMode mode(false);
                MCZoom(src, serial, fx, fy, interpolation);
            }
            {
                korv_test::ParallelMode mode(true);
                MCZoom(src, parallel, fx, fy, interpolation);
            }
            EXPECT_EQ(Values(parallel), Values(serial));
            // This stops the test at once on a wrong count, because the loop below asks the result
            // for bands 0 to 2.
            ASSERT_EQ(serial.GetNrChans(), 3);
            for (int b = 0; b < 3; ++b) {
                TypeParam band, zoomed, got;
                MCGetChan(src, band, b);
                Zoom<typename TypeParam::PixelType>(band, zoomed, fx, fy, interpolation);
                MCGetChan(serial, got, b);
                ASSERT_TRUE(got.SameHeightWidth(zoomed.GetHeight(), zoomed.GetWidth()));
                EXPECT_EQ(Values(got), Values(zoomed)) << "band " << b << " factors " << fx << " " << fy;
            }
        }
    }
}

TYPED_TEST(BandZoomTest, SizesFollowTheRoundedProducts) {
    const TypeParam src = BandImage<TypeParam>(4, 3, 2);
    TypeParam dest;
    // The source has 3 pixels of 2 bands per row, stored as 6 columns. Doubling gives 6 pixels, so
    // 12 stored columns.
    MCZoom(src, dest, 2.0, 2.0, kNearest);
    EXPECT_TRUE(dest.SameHeightWidth(8, 12));
    MCZoom(src, dest, 1.5, 1.0, kBilinear);  // 3 x 1.5 + 0.5 = 5 logical pixels
    EXPECT_TRUE(dest.SameHeightWidth(4, 10));
    // The target width of 5 counts pixels, so with 2 bands the stored width is 10.
    MCZoom(src, dest, HeightWidth(7, 5), kBilinear);
    EXPECT_TRUE(dest.SameHeightWidth(7, 10));
    EXPECT_EQ(dest.GetNrChans(), 2);
    // 7 x (61 / 7) is just below 61 in double precision.
    const TypeParam seven = BandImage<TypeParam>(2, 7, 3);
    // Adding 0.5 before truncating is what keeps 61 pixels, hence 61 x 3 = 183 columns. Truncating
    // the bare product would give 60 pixels and 180 columns.
    MCZoom(seven, dest, HeightWidth(2, 61), kNearest);
    EXPECT_TRUE(dest.SameHeightWidth(2, 183));
}

TYPED_TEST(BandZoomTest, AConstantBandStaysConstant) {
    TypeParam src = BandImage<TypeParam>(3, 4, 3);
    // Starting at 1 in steps of 3 touches band 1 only. Bands 0 and 2 keep their own values, so a
    // sample taken from a neighbouring band would disturb the 42.
    for (int i = 1; i < src.NrPixels(); i += 3) src.GetFirstPixelPtr()[i] = 42;
    TypeParam dest;
    // Neither factor is a whole number, so most samples fall between pixels, yet weights applied
    // to four equal values must still return exactly 42.
    MCZoom(src, dest, 2.7, 1.9, kBilinear);
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth() / 3; ++x) ASSERT_EQ(BandAt(dest, x, y, 1), 42);
}

TEST(MCZoom, Refusals) {
    const ByteImage src = BandImage<ByteImage>(2, 3, 2), empty;
    ByteImage dest, same = src, noBands(2, 2);
    // A band count below 1 has to be refused before the stored width is divided by it.
    noBands.SetNrChans(-1);
    struct Case {
        std::function<void()> action;
        std::string text;
    };
    // The expected text also pins down which step refuses. Zero, negative and NaN factors leave no
    // valid size and surface as an uninitialised dest in MCForEachChan, while oversized results
    // are stopped by MCZoom itself. With 5e8 the 3 pixels become 1500000000, which still fits an
    // int, but 2 bands double that to 3000000000 stored columns.
    const Case cases[] = {
        {[&] { MCZoom(empty, dest, 1.0, 1.0, kNearest); }, "[MCZoom] src is not initialised"},
        {[&] { MCZoom(empty, dest, HeightWidth(2, 2), kNearest); }, "[MCZoom] src is not initialised"},
        {[&] { MCZoom(same, same, 1.0, 1.0, kNearest); }, "[MCZoom] src and dest are the same image"},
        {[&] { MCZoom(noBands, dest, 1.0, 1.0, kNearest); }, "[MCZoom] nrBands < 1"},
        {[&] { MCZoom(src, dest, 0.0, 1.0, kNearest); }, "[MCForEachChan] dest is not initialised"},
        {[&] { MCZoom(src, dest, 1.0, -2.0, kBilinear); }, "[MCForEachChan] dest is not initialised"},
        {[&] { MCZoom(src, dest, korv_test::kNaN, 1.0, kBilinear); }, "[MCForEachChan] dest is not initialised"},
        {[&] { MCZoom(src, dest, HeightWidth(0, 4), kNearest); }, "[MCForEachChan] dest is not initialised"},
        {[&] { MCZoom(src, dest, 1e12, 1.0, kNearest); }, "[MCZoom] resulting image too large"},
        {[&] { MCZoom(src, dest, korv_test::kInf, 1.0, kNearest); }, "[MCZoom] resulting image too large"},
        {[&] { MCZoom(src, dest, 5e8, 1.0, kNearest); },
         "[MCZoom] image of 2 x 3000000000 pixels is too large (height x width must stay below 2^31)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.action), c.text);
    // The refused call with the same image on both sides must not have altered its pixels.
    EXPECT_EQ(Values(same), Values(src));
    // A factor the zoom itself refuses though it still gives a size of 1.
    const ByteImage tall = BandImage<ByteImage>(1000000, 1, 1);
    // The height works out as 1000000 x 0.000001 + 0.5 = 1.5, truncated to 1, so the size check
    // passes and the refusal comes from Zoom. By then dest already has its new size and band
    // count, as the next two checks show: a failed call can leave dest changed.
    EXPECT_EQ(ErrorOf([&] { MCZoom(tall, dest, 1.0, 0.000001, kNearest); }), "[Zoom] factorY <= 0");
    EXPECT_EQ(dest.GetNrChans(), 1);
    EXPECT_TRUE(dest.SameHeightWidth(1, 1));
}

namespace {
// Band b of src as the band copy sees it: the one-band image of width / bands columns whose
// pixel k is value k x bands + b.
template <class T>
T BandValueForZoom(const OrdImage<T>& src, int b, int row, int col) {
    // Integer division drops stored columns that do not fill a whole pixel: 17 columns of 3 bands
    // give 5 pixels. The 64-bit type keeps the index product below from overflowing an int.
    const std::int64_t bandWidth = src.GetWidth() / src.GetNrChans();
    // Rows are counted in band widths, not stored widths. With 17 stored columns and 3 bands, row
    // 1, column 0 of band 0 is value (1 x 5 + 0) x 3 = 15, which still lies in the first stored
    // row.
    return src.GetFirstPixelPtr()[(row * bandWidth + col) * src.GetNrChans() + b];
}

// The zoom of every band, pixel by pixel from its definition, interleaved.
template <class T>
OrdImage<T> ZoomReference(const OrdImage<T>& src, double fx, double fy, PixelInterpolation interpolation) {
    using namespace bilinear_detail;
    const int bands = src.GetNrChans(), h = src.GetHeight(), w = src.GetWidth() / bands;
    // Sizes round to nearest by adding 0.5 and truncating: 5 pixels at 1.5 give 8, and at 0.3 give
    // 2.
    const int newH = static_cast<int>(h * fy + 0.5), newW = static_cast<int>(w * fx + 0.5);
    OrdImage<T> out(newH, newW * bands);
    for (int i = 0; i < newH; ++i)
        for (int j = 0; j < newW; ++j)
            for (int b = 0; b < bands; ++b) {
                auto at = [&](int r, int c) { return BandValueForZoom(src, b, r, c); };
                // The cast comes before the multiplication so that the whole index is computed in
                // 64 bits.
                T& v = out.GetFirstPixelPtr()[(static_cast<std::int64_t>(i) * newW + j) * bands + b];
                if (interpolation == kNearest) {
                    // Truncation takes the source pixel at or before the exact position: at factor
                    // 0.3, output column 1 maps to 3.33 and reads column 3. The min caps the index
                    // at the last row or column.
                    v = at(static_cast<int>(std::min(std::trunc(i / fy), h - 1.0)),
                           static_cast<int>(std::min(std::trunc(j / fx), w - 1.0)));
                    continue;
                }
                // Positions carry no half-pixel shift, so output 0 falls exactly on source 0. At
                // factor 2, output column 3 maps to 1.5, giving x = 1 and rx = 0.5.
                const double sy = i / fy, sx = j / fx;
                const int y = static_cast<int>(std::floor(sy)), x = static_cast<int>(std::floor(sx));
                const double ry = sy - std::floor(sy), rx = sx - std::floor(sx);
                // An axis is inner only if a next pixel exists to blend with. For 4 pixels at
                // factor 2, output column 7 maps to 3.5, so x = 3 is not inner and column 3 is
                // used without horizontal blending.
                const bool innerY = y <= h - 2, innerX = x <= w - 2;
                // The arithmetic goes through Interpolate and Linear, so changing either one also
                // changes the expected values. What this function decides for itself is which
                // pixels and fractions go in.
                if (innerY && innerX) v = Interpolate<Cross::RightFirst>(at(y, x), at(y, x + 1), at(y + 1, x), at(y + 1, x + 1), rx, ry);
                else if (innerY) v = Linear(at(y, w - 1), at(y + 1, w - 1), ry);
                else if (innerX) v = Linear(at(h - 1, x), at(h - 1, x + 1), rx);
                else v = at(h - 1, w - 1);
            }
    return out;
}

// Every value of the 8-bit types; extremes and random values of the wider ones; NaN,
// infinities, both zeros and the extremes of the real ones, often enough that whole-pixel
// samples (factor 0.5) start from each of them.
template <class T>
std::vector<T> ZoomTestValues(std::size_t n) {
    // The fixed seed makes a failure repeatable from run to run.
    std::mt19937 random(17);
    std::vector<T> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (sizeof(T) == 1) {
            // Since 97 is odd, any 256 consecutive indices produce each byte value once: 0, 97,
            // 194, 35 and so on. Buffers shorter than 256 values hold only part of the range.
            v[i] = static_cast<T>((i * 97) & 255);
        } else if constexpr (std::is_integral_v<T>) {
            v[i] = static_cast<T>(random());
        } else {
            v[i] = static_cast<T>(std::uniform_real_distribution<double>(-1e4, 1e4)(random));
        }
    }
    const T specials[] = {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(), T(0)};
    // The remainder keeps positions 7, 138 and 269 inside short buffers. They can then coincide,
    // and the later value wins: with n = 1 only the zero remains.
    for (std::size_t k = 0; k < 3; ++k) v[(k * 131 + 7) % n] = specials[k];
    if constexpr (std::is_floating_point_v<T>) {
        const T reals[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                           -std::numeric_limits<T>::infinity(), T(-0.0)};
        // These go in after the extremes and may replace them. With n = 4 the positions 3, 56, 109
        // and 162 become 3, 0, 1 and 2, filling the whole buffer.
        for (std::size_t k = 0; k < 4; ++k) v[(k * 53 + 3) % n] = reals[k];
        const T dense[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                           -std::numeric_limits<T>::infinity(), T(-0.0), std::numeric_limits<T>::max(),
                           std::numeric_limits<T>::lowest(), T(0)};
        // A step of 11 shares no factor with 2, 3 or 4, so successive special values move through
        // all the bands instead of staying in one.
        for (std::size_t i = 5; i < n; i += 11) v[i] = dense[(i / 11) % 7];
    }
    return v;
}
}  // namespace

// One pass over the interleaved values gives, bit for bit (any NaN for a NaN), each band zoomed
// from its definition: every byte value, extremes that wrap in the differences, NaN and
// infinities, band counts of 1 to 4, a stored width that is not a whole number of pixels, on one
// thread and on several.
TYPED_TEST(BandZoomTest, MatchesThePerPixelDefinition) {
    using T = typename TypeParam::PixelType;
    struct Shape {
        int height, storedWidth, bands;
    };
    // Widths 5 * 3 + 2 and 7 with 3 bands leave 2 and 1 spare columns per row, which makes pixel
    // rows drift away from stored rows.
    const Shape shapes[] = {{23, 29, 1}, {17, 16 * 3, 3}, {9, 11 * 4, 4}, {7, 5 * 3 + 2, 3},
                            {1, 4, 2},   {6, 7, 3},       {5, 301, 1},   {3, 131 * 3, 3}};
    // Even the smallest shapes keep a pixel here: 2 pixels at 0.3 give 1.1, and 1 row at 0.5 gives
    // 1.0, both truncated to 1. A smaller factor would need a skip like the one in the next test.
    const std::pair<double, double> factors[] = {{2.0, 2.0}, {1.5, 0.7}, {0.3, 2.6}, {3.0, 1.0}, {0.5, 0.5}, {7.3, 1.9}};
    for (const Shape& s : shapes) {
        TypeParam src(s.height, s.storedWidth);
        src.SetNrChans(s.bands);
        const std::vector<T> values = ZoomTestValues<T>(static_cast<std::size_t>(src.NrPixels()));
        std::copy(values.begin(), values.end(), src.GetFirstPixelPtr());
        for (const PixelInterpolation interpolation : {kNearest, kBilinear})
            for (const auto& [fx, fy] : factors) {
                const OrdImage<T> expected = ZoomReference<T>(src, fx, fy, interpolation);
                for (const bool parallel : {false, true}) {
                    korv_test::ParallelMode mode(parallel);
                    TypeParam got;
                    MCZoom(src, got, fx, fy, interpolation);
                    // Ordinary equality would not do, since NaN differs from itself and -0.0
                    // equals 0.
                    EXPECT_TRUE(korv_test::SamePixelBits<OrdImage<T>>(got, expected))
                        << s.height << "x" << s.storedWidth << "/" << s.bands << " factors " << fx << " " << fy
                        << " interpolation " << static_cast<int>(interpolation) << " parallel " << parallel;
                    if (s.bands != 1) continue;
                    TypeParam one;  // the one-band zoom runs the same rows
                    Zoom<T>(src, one, fx, fy, interpolation);
                    EXPECT_TRUE(korv_test::SamePixelBits<OrdImage<T>>(one, expected)) << "Zoom " << fx << " " << fy;
                }
            }
    }
}

// Factors whose fractions are multiples of a power of two take whole-number weights in the
// 8- and 16-bit types; mixed with other factors, blocks of 16 values whose sources span more
// than a register, rows wider than a block with an odd tail and the last row and column.
TYPED_TEST(BandZoomTest, PowerOfTwoFactorsMatchThePerPixelDefinition) {
    using T = typename TypeParam::PixelType;
    struct Shape {
        int height, storedWidth, bands;
    };
    // The 1 x 1 shape has no right or lower neighbour, so each output takes the edge path and
    // repeats the single value.
    const Shape shapes[] = {{5, 67 * 3, 3}, {4, 53, 1}, {3, 37 * 4, 4}, {1, 1, 1}, {2, 7 * 2 + 1, 2}, {5, 301, 1}};
    // At 16 the horizontal fractions are multiples of 1/16 and at 0.25 they are all zero, whereas
    // 1.5 gives thirds and 1.75 sevenths. Pairs such as 2.0 with 1.5 put the two kinds on
    // different axes.
    const std::pair<double, double> factors[] = {{2.0, 2.0},   {4.0, 0.5},  {0.25, 8.0},  {16.0, 0.125},
                                                 {2.0, 1.5},   {1.5, 2.0},  {1.0, 1.0},   {0.5, 0.25},
                                                 {1024.0, 1.0}, {1.75, 0.75}};
    for (const Shape& s : shapes) {
        TypeParam src(s.height, s.storedWidth);
        src.SetNrChans(s.bands);
        const std::vector<T> values = ZoomTestValues<T>(static_cast<std::size_t>(src.NrPixels()));
        std::copy(values.begin(), values.end(), src.GetFirstPixelPtr());
        for (const auto& [fx, fy] : factors) {
            // MCZoom refuses an empty result, so such pairs are skipped: 3 rows at 0.125 give
            // 0.875, truncated to 0, while 4 rows give exactly 1.0 and are kept. The integer
            // division must come before the factor, as in ZoomReference.
            if (s.height * fy + 0.5 < 1.0 || s.storedWidth / s.bands * fx + 0.5 < 1.0) continue;  // no pixel left
            const OrdImage<T> expected = ZoomReference<T>(src, fx, fy, kBilinear);
            for (const bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                TypeParam got;
                MCZoom(src, got, fx, fy, kBilinear);
                EXPECT_TRUE(korv_test::SamePixelBits<OrdImage<T>>(got, expected))
                    << s.height << "x" << s.storedWidth << "/" << s.bands << " factors " << fx << " " << fy
                    << " parallel " << parallel;
            }
        }
    }
}
