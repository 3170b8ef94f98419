// The bilinear rotation, warp and optical correction and the nearest optical correction against
// plain per-pixel references: one position at a time, sampled by SampleAt (or read directly for
// the nearest form), over random pixels (NaN, infinities and -0 among the reals, the extremes of
// the integers) and random parameters, with the edge cases that decide a pixel: positions
// exactly on the last row or column, just outside, negative, -0 and NaN.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

#include "core/image_classes.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/optical_correction.h"
#include "ops/geometry/rotation_full.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/random_pixels.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using bilinear_detail::Cross;
using bilinear_detail::SampleAt;

namespace resampling_reference_test {

constexpr PixelInterpolation kBilinear = PixelInterpolation::BilinearPixelInterpolation;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Sizes around the lengths the kernels work in, and the degenerate ones.
struct Size {
    // Height comes first, so {17, 300} is 17 rows of 300 columns.
    int height, width;
};
constexpr Size kSizes[] = {{1, 1}, {1, 7}, {6, 1}, {5, 9}, {17, 300}, {40, 33}};

template <class T>
T BorderOf(std::mt19937& gen) {
    return korv_test::RandomPixelAt<T>(gen, 1000 + gen() % 7);
}

// Finds the source position of a destination pixel by turning its offset from origin back by phi.
// With addOrigin the origin is a centre in source coordinates and is added back; without it the
// origin is the destination pixel where source (0, 0) lands, so the turned offset already is the
// source position. For phi = pi/2 about (10, 10), destination (10, 11) has offset (0, 1), which
// turns to (1, 0) and reads source (11, 10). The caller must have sized dest.
template <bool addOrigin, class T>
void ReferenceTurn(const NumImage<T>& src, NumImage<T>& dest, XYCoord origin, double phi, T border) {
    const double c = std::cos(-phi), s = std::sin(-phi);
    for (std::int32_t y = 0; y < dest.GetHeight(); ++y)
        for (std::int32_t x = 0; x < dest.GetWidth(); ++x) {
            // Widened to 64 bits before the subtraction, so a distant origin cannot overflow 32
            // bits.
            const auto dx = static_cast<double>(static_cast<std::int64_t>(x) - origin.x);
            const auto dy = static_cast<double>(static_cast<std::int64_t>(y) - origin.y);
            // Keep the order of these operations: the results are compared with SamePixelBits, and
            // another grouping can round differently.
            double xs = dx * c - dy * s, ys = dx * s + dy * c;
            if constexpr (addOrigin) {
                xs += origin.x;
                ys += origin.y;
            }
            dest.PixelAt(x, y) = SampleAt<Cross::DownFirst>(src.GetFirstPixelPtr(), src.GetWidth(), src.GetHeight(),
                                                            xs, ys, border);
        }
}

// The warp's mapping in single precision, as it was built when the pixels were sampled one by one.
struct Projective {
    // Maps (col, row) to x = (a * col + b * row + c) / w and y = (d * col + e * row + f) / w, with
    // w = g * col + h * row + 1. The ninth coefficient is fixed at 1 and therefore not stored.
    float a, b, c, d, e, f, g, h;
};

// First builds q, which takes the unit square to the quadrilateral: (0, 0) to lt, (1, 0) to rt,
// (0, 1) to lb and (1, 1) to rb. ForwardT scales q by the destination's size, so destination
// pixels read inside the quadrilateral. The other direction scales q by the source's size and
// inverts it, so the source's corners land on the quadrilateral. Returns false, with m untouched,
// when the corners allow no mapping.
bool ReferenceWarpMap(const Coord2D& lt, const Coord2D& rt, const Coord2D& lb, const Coord2D& rb,
                      TransformDirection dir, int height, int width, const Image& src, Projective& m) {
    const auto x0 = static_cast<float>(lt.x), y0 = static_cast<float>(lt.y);
    const auto x1 = static_cast<float>(rt.x), y1 = static_cast<float>(rt.y);
    const auto x2 = static_cast<float>(lb.x), y2 = static_cast<float>(lb.y);
    const auto x3 = static_cast<float>(rb.x), y3 = static_cast<float>(rb.y);
    // The cross product of the two edges meeting at rb; it is 0 when rt, lb and rb lie on one
    // line, and g and h below would divide by it.
    const float den = (x3 - x1) * (y3 - y2) - (y3 - y1) * (x3 - x2);
    if (std::fabs(den) < 100.0f * std::numeric_limits<float>::epsilon()) return false;
    // Both are 0 for a parallelogram; g and h are then 0 too and the mapping is affine.
    const float px = (x1 - x0) + x2 - x3, py = (y1 - y0) + y2 - y3;
    const float g = ((y3 - y2) * px - (x3 - x2) * py) / den;
    const float h = ((x3 - x1) * py - (y3 - y1) * px) / den;
    const Projective q{g * x1 + (x1 - x0), h * x2 + (x2 - x0), x0, g * y1 + (y1 - y0), h * y2 + (y2 - y0), y0, g, h};
    if (dir == TransformDirection::ForwardT) {
        const auto sw = static_cast<float>(width - 1), sh = static_cast<float>(height - 1);
        // Column width - 1 has to reach 1 on the unit square, hence the division by the size less
        // one. A destination one pixel wide or high divides by 0, and the infinities or NaN that
        // follow are carried into the positions.
        m = {q.a / sw, q.b / sh, q.c, q.d / sw, q.e / sh, q.f, q.g / sw, q.h / sh};
        return true;
    }
    const auto sw = static_cast<float>(src.GetWidth() - 1), sh = static_cast<float>(src.GetHeight() - 1);
    const float m11 = q.a / sw, m12 = q.b / sh, m13 = q.c;
    const float m21 = q.d / sw, m22 = q.e / sh, m23 = q.f;
    const float m31 = q.g / sw, m32 = q.h / sh;
    // The cofactor that would become the ninth coefficient of the inverse. Dividing the others by
    // k instead of the full determinant makes that coefficient 1, as Projective requires; a common
    // scale does not change a projective mapping.
    const float k = m11 * m22 - m21 * m12;
    m = {(m22 - m32 * m23) / k, (m32 * m13 - m12) / k, (m12 * m23 - m22 * m13) / k,
         (m31 * m23 - m21) / k, (m11 - m31 * m13) / k, (m21 * m13 - m11 * m23) / k,
         (m21 * m32 - m22 * m31) / k, (m12 * m31 - m11 * m32) / k};
    return true;
}

// Expects dest to have its final size, and m to lead from destination pixels to source positions.
template <class T>
void ReferenceWarp(const NumImage<T>& src, NumImage<T>& dest, const Projective& m, T border) {
    for (std::int32_t i = 0; i < dest.GetHeight(); ++i)
        for (std::int32_t j = 0; j < dest.GetWidth(); ++j) {
            const auto row = static_cast<float>(i), col = static_cast<float>(j);
            // The mapping stays in float and in this grouping, since double or a different order
            // of additions would move positions by a few last bits. Where w is 0 the position is
            // infinite or NaN and goes to SampleAt as it is.
            const float w = (m.g * col + m.h * row) + 1.0f;
            const float x = ((m.a * col + m.b * row) + m.c) / w;
            const float y = ((m.d * col + m.e * row) + m.f) / w;
            dest.PixelAt(j, i) = SampleAt<Cross::DiagonalFirst>(src.GetFirstPixelPtr(), src.GetWidth(),
                                                                src.GetHeight(), x, y, border);
        }
}

// The lens factor t of a squared radius, as both forms of the correction compute it.
double LensFactor(double r2, double k1, double k2, double k3) {
    // A NaN in k2 or k3 is not equal to 0, so it takes the long form and makes t NaN. With k1 =
    // 0.01 alone and r2 = 4, t is 0.04.
    return k2 == 0 && k3 == 0 ? k1 * r2 : (k1 * r2 + k2 * (r2 * r2)) + k3 * (r2 * r2 * r2);
}

// Sizes dest itself. The centre lies halfway between the first and last pixel, at 4 for a width of
// 9 and at 149.5 for 300, so an odd-sized image has a pixel with radius 0. There an infinite
// coefficient times 0 makes t NaN.
template <class T>
void ReferenceOpticalBilinear(const NumImage<T>& src, NumImage<T>& dest, double k1, double k2, double k3, T border) {
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
    dest.Resize(src.GetHeightWidth());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy;
            // The position read is the pixel less t times its offset from the centre. Positive t
            // below 1 reads nearer the centre; t = 3 reads at -2 times the offset, on the opposite
            // side.
            const double t = LensFactor(dx * dx + dy * dy, k1, k2, k3);
            dest.PixelAt(x, y) = SampleAt<Cross::DiagonalFirst>(src.GetFirstPixelPtr(), w, h, x - dx * t,
                                                                static_cast<double>(y) - dy * t, border);
        }
}

template <class T>
void ReferenceOpticalNearest(const NumImage<T>& src, NumImage<T>& dest, double k1, double k2, double k3, T border) {
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
    // Truncates towards 0, so -0.5 gives index 0, while a position equal to last is refused: with
    // last = 8, 7.9 gives 7 and 8.0 gives -1. NaN fails both comparisons and gives -1 as well. The
    // range test has to come before the cast, because converting NaN or an out-of-range value to
    // an integer is undefined.
    auto index = [](double v, std::int32_t last) { return v > -1.0 && v < last ? static_cast<std::int32_t>(v) : -1; };
    dest.Resize(src.GetHeightWidth());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double t = LensFactor(dx * dx + dy * dy, k1, k2, k3);
            const std::int32_t col = index(x - dx * t, w - 1), row = index(static_cast<double>(y) - dy * t, h - 1);
            dest.PixelAt(x, y) = col < 0 || row < 0 ? border : src.PixelAt(col, row);
        }
}

// Runs check(src, border, gen) on random sources of every size, serial and parallel.
template <class Img, class Check>
void ForRandomSources(unsigned seed, Check check) {
    // One generator supplies the sources, borders and parameters in sequence, so a fixed seed
    // repeats the same run. The parallel pass continues the sequence and gets other draws than the
    // serial pass; both are judged against the reference, not against one another.
    std::mt19937 gen(seed);
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const Size& size : kSizes) {
            const Img src = korv_test::RandomPixels<Img>(size.height, size.width, gen());
            check(src, BorderOf<typename Img::PixelType>(gen), gen);
        }
    }
}

template <class Img>
class ResamplingReference : public ::testing::Test {};
TYPED_TEST_SUITE(ResamplingReference, korv_test::OrdinalImageClasses);

// Separate from ResamplingReference because it runs on AllImageClasses rather than
// OrdinalImageClasses; the nearest reference copies whole pixels and does no arithmetic on them.
template <class Img>
class OpticalNearestReference : public ::testing::Test {};
TYPED_TEST_SUITE(OpticalNearestReference, korv_test::AllImageClasses);

TYPED_TEST(ResamplingReference, RotateAboutACentre) {
    using T = typename TypeParam::PixelType;
    // Quarter and half turns put positions exactly on whole pixels, the last row and column
    // included, and make -0 positions.
    const double angles[] = {0.0, std::numbers::pi / 2, std::numbers::pi, -std::numbers::pi / 2, 0.7, -2.3, kNaN, kInf};
    ForRandomSources<TypeParam>(11, [&](const TypeParam& src, T border, std::mt19937& gen) {
        std::uniform_real_distribution<double> angle(-7.0, 7.0);
        // Reaches below 0 and past the far edges: a 17 by 300 source allows centres from -3 to
        // 600.
        std::uniform_int_distribution<int> centre(-3, 2 * std::max(src.GetWidth(), src.GetHeight()));
        for (int k = 0; k < 12; ++k) {
            // The eight listed angles come first, then four random ones. The index limit must
            // follow the length of the table.
            const double phi = k < 8 ? angles[k] : angle(gen);
            const XYCoord c = k % 3 == 0 ? XYCoord{src.GetWidth() / 2, src.GetHeight() / 2} : XYCoord{centre(gen), centre(gen)};
            // ours starts empty because Rotate has to size it, whereas ReferenceTurn writes into
            // an image already sized.
            TypeParam ours, reference(src.GetHeight(), src.GetWidth());
            Rotate(src, ours, c, phi, border, kBilinear);
            ReferenceTurn<true>(src, reference, c, phi, border);
            EXPECT_TRUE(korv_test::SamePixelBits(ours, reference)) << phi << " (" << c.x << ", " << c.y << ")";
        }
    });
}

TYPED_TEST(ResamplingReference, RotateWhole) {
    using T = typename TypeParam::PixelType;
    const double angles[] = {0.0, std::numbers::pi / 2, std::numbers::pi, 1.5 * std::numbers::pi, 0.3, -1.1};
    ForRandomSources<TypeParam>(12, [&](const TypeParam& src, T border, std::mt19937&) {
        for (const double phi : angles) {
            TypeParam ours;
            const XYCoord offset = RotateFull(src, ours, phi, border, kBilinear);
            XYCoord expectedOffset;
            // This call also fills expectedOffset, so it must come before ReferenceTurn uses it.
            // Size and offset come from RotateFullHW, so the test proves the pixels and the
            // agreement of the two functions, not that the size itself is right.
            TypeParam reference(RotateFullHW(src, phi, expectedOffset));
            ReferenceTurn<false>(src, reference, expectedOffset, phi, border);
            EXPECT_EQ(offset, expectedOffset);
            EXPECT_TRUE(korv_test::SamePixelBits(ours, reference)) << phi;
        }
    });
}

TYPED_TEST(ResamplingReference, Warp) {
    using T = typename TypeParam::PixelType;
    ForRandomSources<TypeParam>(13, [&](const TypeParam& src, T border, std::mt19937& gen) {
        const double w1 = src.GetWidth() - 1, h1 = src.GetHeight() - 1;
        std::uniform_real_distribution<double> across(-0.3, 1.3);
        std::uniform_int_distribution<int> side(1, 300);
        for (int k = 0; k < 10; ++k) {
            // The first corners are the source's own: whole positions up to its last row and column.
            Coord2D q[4] = {{0, 0}, {w1, 0}, {0, h1}, {w1, h1}};
            // Random corners may lie up to about 30% of the size outside the source: for a width
            // of 33, x runs from -9.9 to 42.9.
            if (k >= 2)
                for (Coord2D& p : q) p = {across(gen) * (w1 + 1), across(gen) * (h1 + 1)};
            const auto dir = k % 2 == 0 ? TransformDirection::ForwardT : TransformDirection::ReverseT;
            // The first two rounds, one per direction, keep the source's size, which with its own
            // corners makes the mapping an identity. Later heights are 1 to 40 and widths 1 to
            // 300.
            const int height = k < 2 ? src.GetHeight() : side(gen) % 40 + 1, width = k < 2 ? src.GetWidth() : side(gen);
            Projective m{};
            // Corners without a mapping are skipped. That includes the first two rounds for
            // sources one pixel high or wide, whose own corners coincide in pairs.
            if (!ReferenceWarpMap(q[0], q[1], q[2], q[3], dir, height, width, src, m)) continue;
            TypeParam ours, reference(height, width);
            EXPECT_TRUE(Warp(src, ours, dir, q[0], q[1], q[2], q[3], height, width, border, kBilinear));
            ReferenceWarp(src, reference, m, border);
            EXPECT_TRUE(korv_test::SamePixelBits(ours, reference)) << k << " " << height << " x " << width;
        }
    });
}

// Coefficients that keep positions inside, push them out, mirror them through the centre, and
// make them NaN or infinite.
struct Lens {
    double k1, k2, k3;
};
// In the last lens the third term can overflow: at the corner of the 17 by 300 source r2 is about
// 22414, its cube about 1.1e13, and times 1e300 that is infinite.
const Lens kLenses[] = {{0, 0, 0},       {0.01, 0, 0},    {-0.01, 0, 0},     {1e-4, -1e-7, 1e-10}, {0.5, 0, 0},
                        {3.0, 0, 0},     {0, 0.002, 0},   {0, 0, -1e-5},     {kNaN, 0, 0},         {0, kNaN, 0},
                        {kInf, 0, 0},    {-kInf, 1, 0},   {1e-300, 0, 1e300}};

// ours(src, out, lens, border) against reference(src, out, lens, border) over the fixed lenses
// and three random ones, on random sources.
template <class Img, class Ours, class Reference>
void CheckLenses(unsigned seed, Ours ours, Reference reference) {
    using T = typename Img::PixelType;
    ForRandomSources<Img>(seed, [&](const Img& src, T border, std::mt19937& gen) {
        std::uniform_real_distribution<double> coefficient(-0.02, 0.02);
        for (int k = 0; k < 16; ++k) {
            // 13 is the length of kLenses; a lens added there needs both this number and the
            // loop's 16 raised. The random k2 and k3 are scaled down because they multiply the
            // second and third power of r2.
            const Lens lens = k < 13 ? kLenses[k] : Lens{coefficient(gen), coefficient(gen) * 1e-3, coefficient(gen) * 1e-5};
            // Both start empty, so each side must size its own output.
            Img mine, theirs;
            ours(src, mine, lens, border);
            reference(src, theirs, lens, border);
            EXPECT_TRUE(korv_test::SamePixelBits(mine, theirs)) << lens.k1 << " " << lens.k2 << " " << lens.k3;
        }
    });
}

TYPED_TEST(ResamplingReference, OpticalCorrection) {
    using T = typename TypeParam::PixelType;
    CheckLenses<TypeParam>(
        14,
        [](const TypeParam& src, TypeParam& out, const Lens& l, T border) {
            OpticalCorrection(src, out, l.k1, l.k2, l.k3, border, kBilinear);
        },
        [](const TypeParam& src, TypeParam& out, const Lens& l, T border) {
            ReferenceOpticalBilinear(src, out, l.k1, l.k2, l.k3, border);
        });
}

TYPED_TEST(OpticalNearestReference, OpticalCorrection) {
    using T = typename TypeParam::PixelType;
    CheckLenses<TypeParam>(
        15,
        [](const TypeParam& src, TypeParam& out, const Lens& l, T border) {
            // No interpolation is passed: the call without it must give the nearest form.
            OpticalCorrection(src, out, l.k1, l.k2, l.k3, border);
        },
        [](const TypeParam& src, TypeParam& out, const Lens& l, T border) {
            ReferenceOpticalNearest(src, out, l.k1, l.k2, l.k3, border);
        });
}

}  // namespace resampling_reference_test
