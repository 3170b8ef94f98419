#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/image_classes.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/pixel_extremes.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class PixelExtremesTest : public ::testing::Test {};

using OrdImageClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(PixelExtremesTest, OrdImageClasses);

using korv_test::RowCast;

template <class T>
struct Range {
    T min, max;
    bool operator==(const Range&) const = default;
};

template <class Img>
Range<typename Img::PixelType> LabelRange(const Img& img) {
    Range<typename Img::PixelType> r{};
    MinMaxLabel(img, r.min, r.max);
    return r;
}

using korv_test::kNaNf;
}  // namespace

TYPED_TEST(PixelExtremesTest, EveryOperationNeedsPixels) {
    using T = typename TypeParam::PixelType;
    const TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { MinPixelT(empty); }), "[MinPixelT] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { MinLabel(empty); }), "[MinLabel] image is not initialised");
    T min = 1, max = 1;
    EXPECT_EQ(ErrorOf([&] { MinMaxLabel(empty, min, max); }), "[MinMaxLabel] image is not initialised");
    // The start values are written before the check.
    EXPECT_EQ(min, std::numeric_limits<T>::max());
    EXPECT_EQ(max, std::numeric_limits<T>::lowest());
}

// Without a pixel above 0 the lowest label is the type's largest value; a 1 x 1 image gives its
// value; a piece boundary and the parallel forms change nothing.
TYPED_TEST(PixelExtremesTest, StartValuesAndThreadCounts) {
    using T = typename TypeParam::PixelType;
    constexpr T kTop = std::numeric_limits<T>::max();
    const TypeParam zeros(2, 2);
    EXPECT_EQ(MinLabel(zeros), kTop);
    EXPECT_EQ(LowestButZeroPixel(zeros), kTop);
    EXPECT_EQ(LabelRange(zeros), (Range<T>{kTop, T(0)}));
    EXPECT_EQ(MinPixelT(RowCast<TypeParam>({9})), T(9));
    EXPECT_EQ(LabelRange(RowCast<TypeParam>({9})), (Range<T>{T(9), T(9)}));

    TypeParam big(300, 301);
    for (std::int64_t i = 0; i < big.NrPixels(); ++i) big.GetFirstPixelPtr()[i] = static_cast<T>(20 + i % 90);
    big.GetFirstPixelPtr()[big.NrPixels() - 1] = T(7);   // in the last, short block
    big.GetFirstPixelPtr()[40000] = T(3);                  // inside a middle block
    big.GetFirstPixelPtr()[0] = T(0);
    // Serial; shared by the team; kept on the calling thread as a small loop is (its first piece
    // and the rest, then its pace known the whole image in one range).
    for (const int form : {0, 1, 2}) {
        korv_test::ParallelMode mode(form > 0);
        if (form == 2) SetSmallLoopLimit(std::int64_t{1} << 40);
        for (int run = 0; run < (form == 2 ? 2 : 1); ++run) {
            EXPECT_EQ(MinPixelT(big), T(0)) << form;
            EXPECT_EQ(MinLabel(big), T(3)) << form;
            EXPECT_EQ(LabelRange(big), (Range<T>{T(3), T(109)})) << form;
        }
    }
}

TEST(PixelExtremes, SignedValuesAreNoLabels) {
    const auto i8 = RowCast<Int8Image>({-5, 0, 3, 7});
    EXPECT_EQ(MinPixelT(i8), -5);
    EXPECT_EQ(MinLabel(i8), 3);
    EXPECT_EQ(LabelRange(i8), (Range<char>{3, 7}));
    EXPECT_EQ(LabelRange(RowCast<Int16Image>({-9, -2})), (Range<short>{32767, -2}));
    EXPECT_EQ(MinLabel(RowCast<Int16Image>({32767, -1})), MinLabel(RowCast<Int16Image>({-1})));
    EXPECT_EQ(MinLabel(RowCast<ByteImage>({0, 255, 1})), 1);
}

TEST(PixelExtremes, RealLabelsAndNaN) {
    EXPECT_EQ(MinLabel(RowCast<FloatImage>({0.0, 0.25, 3.0})), 0.25f);
    EXPECT_EQ(LabelRange(RowCast<FloatImage>({-1.5, -1.5})), (Range<float>{3.4028235e38f, -1.5f}));
    EXPECT_EQ(MinPixelT(RowCast<FloatImage>({kNaNf, 2.0, kNaNf})), 2.0f);
    EXPECT_EQ(LabelRange(RowCast<FloatImage>({kNaNf, 2.0})), (Range<float>{2.0f, 2.0f}));
    EXPECT_EQ(LabelRange(RowCast<FloatImage>({kNaNf})), (Range<float>{3.4028235e38f, -3.4028235e38f}));
    EXPECT_EQ(MinPixelT(RowCast<DoubleImage>({kNaNf})), std::numeric_limits<double>::max());
}

// A zero extreme keeps the sign of the first zero pixel, as a scan in pixel order does.
TEST(PixelExtremes, ZeroExtremeIsTheFirstZero) {
    EXPECT_TRUE(std::signbit(MinPixelT(RowCast<FloatImage>({1.0, -0.0, 0.0}))));
    EXPECT_FALSE(std::signbit(MinPixelT(RowCast<FloatImage>({1.0, 0.0, -0.0}))));
    EXPECT_TRUE(std::signbit(MaxPixel(RowCast<DoubleImage>({-1.0, -0.0, 0.0}))));
    EXPECT_FALSE(std::signbit(LabelRange(RowCast<DoubleImage>({-1.0, 0.0, -0.0})).max));
}
