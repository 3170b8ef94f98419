#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/image_classes.h"
#include "ops/color_multichannel/mc_get_chan.h"
#include "ops/multichannel/mc_set_chan.h"
#include "ops/geometry/bilinear.h"
#include "ops/multichannel/band_zoom.h"
#include "tests/ops/multichannel/band_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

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

TYPED_TEST(BandZoomTest, EveryBandIsTheZoomOfThatBand) {
    const TypeParam src = BandImage<TypeParam>(5, 4, 3);
    for (const PixelInterpolation interpolation : {kNearest, kBilinear}) {
        for (const auto& [fx, fy] : {std::pair{2.0, 2.0}, std::pair{1.5, 0.7}, std::pair{0.5, 3.0}}) {
            TypeParam serial, parallel;
            {
                korv_test::ParallelMode mode(false);
                MCZoom(src, serial, fx, fy, interpolation);
            }
            {
                korv_test::ParallelMode mode(true);
                MCZoom(src, parallel, fx, fy, interpolation);
            }
            EXPECT_EQ(Values(parallel), Values(serial));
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
    MCZoom(src, dest, 2.0, 2.0, kNearest);
    EXPECT_TRUE(dest.SameHeightWidth(8, 12));
    MCZoom(src, dest, 1.5, 1.0, kBilinear);  // 3 x 1.5 + 0.5 = 5 logical pixels
    EXPECT_TRUE(dest.SameHeightWidth(4, 10));
    MCZoom(src, dest, HeightWidth(7, 5), kBilinear);
    EXPECT_TRUE(dest.SameHeightWidth(7, 10));
    EXPECT_EQ(dest.GetNrChans(), 2);
    // 7 x (61 / 7) is just below 61 in double precision.
    const TypeParam seven = BandImage<TypeParam>(2, 7, 3);
    MCZoom(seven, dest, HeightWidth(2, 61), kNearest);
    EXPECT_TRUE(dest.SameHeightWidth(2, 183));
}

TYPED_TEST(BandZoomTest, AConstantBandStaysConstant) {
    TypeParam src = BandImage<TypeParam>(3, 4, 3);
    for (int i = 1; i < src.NrPixels(); i += 3) src.GetFirstPixelPtr()[i] = 42;
    TypeParam dest;
    MCZoom(src, dest, 2.7, 1.9, kBilinear);
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth() / 3; ++x) ASSERT_EQ(BandAt(dest, x, y, 1), 42);
}

TEST(MCZoom, Refusals) {
    const ByteImage src = BandImage<ByteImage>(2, 3, 2), empty;
    ByteImage dest, same = src, noBands(2, 2);
    noBands.SetNrChans(-1);
    struct Case {
        std::function<void()> action;
        std::string text;
    };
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
    EXPECT_EQ(Values(same), Values(src));
    // A factor the zoom itself refuses though it still gives a size of 1.
    const ByteImage tall = BandImage<ByteImage>(1000000, 1, 1);
    EXPECT_EQ(ErrorOf([&] { MCZoom(tall, dest, 1.0, 0.000001, kNearest); }), "[Zoom] factorY <= 0");
    EXPECT_EQ(dest.GetNrChans(), 1);
    EXPECT_TRUE(dest.SameHeightWidth(1, 1));
}
