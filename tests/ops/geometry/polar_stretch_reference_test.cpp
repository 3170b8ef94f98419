// PolarStretch against a plain per-pixel reference: one position at a time, the nearest pixel
// truncated toward zero, or four neighbours each tested on its own and weighed in double. Random
// pixels (every 8-bit value, the integer extremes, NaN, infinities, -0 and denormals among the
// reals), every destination width up to 70 and around 128 and 256, sources of one pixel, one row
// and one column, and centres inside, on the edges of and outside the source, NaN and infinite
// ones included.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "ops/geometry/polar_stretch.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/random_pixels.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace polar_stretch_reference_test {

constexpr auto kNearest = PixelInterpolation::NearestPixelInterpolation;
constexpr auto kBilinear = PixelInterpolation::BilinearPixelInterpolation;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

template <class T>
class Sampler {
public:
    Sampler(const OrdImage<T>& src, T border)
        : pixels_(src.GetFirstPixelPtr()), width_(src.IsInitialised() ? src.GetWidth() : 0),
          height_(src.IsInitialised() ? src.GetHeight() : 0), border_(border) {}

    // A source without pixels has none to give, also for positions just left of and above it.
    T Nearest(double x, double y) const {
        if (!(x > -1.0 && x < width_ && y > -1.0 && y < height_) || pixels_ == nullptr) return border_;
        return pixels_[static_cast<std::int64_t>(static_cast<std::int32_t>(y)) * width_ + static_cast<std::int32_t>(x)];
    }

    T Bilinear(double x, double y) const {
        if (!(std::isfinite(x) && std::isfinite(y))) return border_;
        const double x0 = std::floor(x), y0 = std::floor(y);
        const double fx = x - x0, fy = y - y0;
        const double a = At(x0, y0), b = At(x0 + 1.0, y0), c = At(x0, y0 + 1.0), d = At(x0 + 1.0, y0 + 1.0);
        return NumericCast<T>(a * (1.0 - fx) * (1.0 - fy) + b * fx * (1.0 - fy) + c * (1.0 - fx) * fy + d * fx * fy);
    }

private:
    double At(double x, double y) const {
        if (!(x >= 0.0 && x < width_ && y >= 0.0 && y < height_)) return static_cast<double>(border_);
        return static_cast<double>(pixels_[static_cast<std::int64_t>(y) * width_ + static_cast<std::int64_t>(x)]);
    }

    const T* pixels_;
    std::int32_t width_, height_;
    T border_;
};

template <class Img>
Img Reference(const Img& src, const Coord2D& centre, double begin, double end, int steps, int radius,
              typename Img::PixelType border, PixelInterpolation interpolation) {
    const Sampler<typename Img::PixelType> sampler(src, border);
    const double range = begin < end ? end - begin : end + 6.283185307179586 - begin;
    Img dest(radius, steps);
    for (int i = 0; i < steps; ++i) {
        const double theta = begin + static_cast<double>(i) / steps * range;
        const double s = std::sin(theta), c = std::cos(theta);
        for (int r = 0; r < radius; ++r) {
            const double x = centre.x + r * s, y = centre.y - r * c;
            dest.PixelAt(i, r) = interpolation == kNearest ? sampler.Nearest(x, y) : sampler.Bilinear(x, y);
        }
    }
    return dest;
}

// Destination widths: every one up to 70, and around the lengths of 128 and 256.
std::vector<int> Widths() {
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    for (int w : {127, 128, 129, 255, 256, 257}) widths.push_back(w);
    return widths;
}

struct Size {
    int height, width;
};
// Empty, one pixel, one row, one column, 2 x 2, odd, and every 8-bit value in 16 x 16.
constexpr Size kSizes[] = {{0, 0}, {1, 1}, {1, 9}, {8, 1}, {2, 2}, {5, 7}, {16, 16}};

// Centres as fractions of the source's width and height plus offsets: the middle, the corners,
// just outside, far outside, -0, NaN and infinite.
std::vector<Coord2D> Centres(const Size& size) {
    const double w = size.width, h = size.height;
    return {{w / 2, h / 2},       {0.0, 0.0},         {w - 1, h - 1},   {w, h},       {-0.5, h / 2},
            {-0.0, -0.0},         {w + 3.7, -2.2},    {w / 3, h + 0.5}, {1e12, 0.25}, {kNaN, h / 2},
            {w / 2, -kInf},       {0.3 - w, 0.6 * h}};
}

struct Angles {
    double begin, end;
};
// A full turn (whose quarter turns put positions on whole pixels), a part turn, one through 0,
// and more than a turn.
constexpr Angles kAngles[] = {{0.0, 0.0}, {0.3, 2.0}, {5.0, 1.0}, {-1.0, 40.0}};

template <class Img>
class PolarStretchReference : public ::testing::Test {};
TYPED_TEST_SUITE(PolarStretchReference, korv_test::OrdinalImageClasses);

TYPED_TEST(PolarStretchReference, EveryWidthCentreAndSource) {
    using T = typename TypeParam::PixelType;
    std::mt19937 gen(17);
    const std::vector<int> widths = Widths();
    for (const PixelInterpolation interpolation : {kNearest, kBilinear})
        for (const Size& size : kSizes) {
            const TypeParam src = size.width > 0 ? korv_test::RandomPixels<TypeParam>(size.height, size.width, gen())
                                                 : TypeParam();
            const std::vector<Coord2D> centres = Centres(size);
            const int radius = std::max(size.width, size.height) + 3;
            for (std::size_t k = 0; k < centres.size(); ++k)
                for (std::size_t n = 0; n < widths.size(); ++n) {
                    const int steps = widths[n];
                    // Every width on one thread; a few on all, where rows go to other threads.
                    const bool parallel = steps % 64 == 1 && k % 2 == 0;
                    const korv_test::ParallelMode mode(parallel);
                    const Angles& a = kAngles[(n + k) % std::size(kAngles)];
                    const T border = korv_test::RandomPixelAt<T>(gen, 1000 + gen() % 7);
                    TypeParam ours;
                    PolarStretch(src, ours, centres[k], a.begin, a.end, steps, radius, border, interpolation);
                    const TypeParam expected = Reference(src, centres[k], a.begin, a.end, steps, radius, border,
                                                         interpolation);
                    ASSERT_TRUE(korv_test::SamePixelBits(ours, expected))
                        << (interpolation == kNearest ? "nearest " : "bilinear ") << size.height << "x" << size.width
                        << " centre (" << centres[k].x << ", " << centres[k].y << ") steps " << steps << " angles "
                        << a.begin << ".." << a.end << (parallel ? " parallel" : "");
                }
        }
}

// Larger destinations, rows shared among threads, the source at several places in the run.
TYPED_TEST(PolarStretchReference, LargerImagesSerialAndParallel) {
    std::mt19937 gen(23);
    const TypeParam src = korv_test::RandomPixels<TypeParam>(61, 83, gen());
    const Coord2D centres[] = {{41.3, 30.6}, {-20.5, 70.25}, {82.0, 60.0}};
    for (const bool parallel : {false, true}) {
        const korv_test::ParallelMode mode(parallel);
        for (const PixelInterpolation interpolation : {kNearest, kBilinear})
            for (const Coord2D& centre : centres) {
                const auto border = korv_test::RandomPixelAt<typename TypeParam::PixelType>(gen, 1003);
                TypeParam ours;
                PolarStretch(src, ours, centre, 0.1, 6.0, 700, 90, border, interpolation);
                EXPECT_TRUE(korv_test::SamePixelBits(
                    ours, Reference(src, centre, 0.1, 6.0, 700, 90, border, interpolation)))
                    << centre.x << ", " << centre.y << (parallel ? " parallel" : "");
            }
    }
}

// At radius 0 with centre (-0, 0) the rays of negative sine sample x = -0, whose fraction is +0 as
// floor(-0) = -0 gives it. A fraction of -0 would turn the sum of these four zero terms to -0.
TYPED_TEST(PolarStretchReference, MinusZeroPositionWeighsAsZero) {
    using T = typename TypeParam::PixelType;
    TypeParam src(2, 2);
    src.PixelAt(0, 0) = T(-0.0);
    src.PixelAt(1, 0) = T(5);
    src.PixelAt(0, 1) = T(-3);
    src.PixelAt(1, 1) = T(5);
    const Coord2D centre{-0.0, 0.0};
    TypeParam ours;
    PolarStretch(src, ours, centre, 0.0, 0.0, 8, 1, T(7), kBilinear);
    EXPECT_TRUE(korv_test::SamePixelBits(ours, Reference(src, centre, 0.0, 0.0, 8, 1, T(7), kBilinear)));
}

TYPED_TEST(PolarStretchReference, SourceAsTheDestination) {
    const TypeParam src = korv_test::RandomPixels<TypeParam>(9, 11, 5);
    std::mt19937 gen(29);
    const auto border = korv_test::RandomPixelAt<typename TypeParam::PixelType>(gen, 1002);
    for (const PixelInterpolation interpolation : {kNearest, kBilinear}) {
        TypeParam img = src;
        PolarStretch(img, img, Coord2D{4.5, 3.25}, 0.0, 0.0, 37, 8, border, interpolation);
        EXPECT_TRUE(korv_test::SamePixelBits(img, Reference(src, Coord2D{4.5, 3.25}, 0.0, 0.0, 37, 8, border,
                                                            interpolation)));
    }
}

}  // namespace polar_stretch_reference_test
