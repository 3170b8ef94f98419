/*
 * Checks the fast and the direct Fourier transform of square complex images, which work in place
 * and put the zero frequency at row N/2, column N/2. Noise supplies repeatable input,
 * ReferenceSpectrum computes the expected coefficients independently of both transforms, and
 * MaxDifference reduces two images to one worst error that is held against a bound. Scaling
 * differs between the two: the fast forward result is the plain sum, the direct one is that sum
 * over N. Each typed test runs once with float and once with double parts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "ops/fourier/fourier_transform.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

constexpr auto kForward = TransformDirection::ForwardT;
constexpr auto kReverse = TransformDirection::ReverseT;

// Pixels from a fixed pseudo-random sequence in [-100, 100), both parts.
template <class C>
ComplexImage<C> Noise(std::int32_t h, std::int32_t w, std::uint32_t seed = 7) {
    ComplexImage<C> img(h, w);
    std::uint32_t state = seed;
    auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same pixels on every
        // platform. Bits 16 to 30 yield 0 to 32767, which maps to -100 up to 32767 / 163.84 - 100
        // = 99.994.
        state = state * 214013u + 2531011u;
        return static_cast<double>((state >> 16) & 32767) / 163.84 - 100.0;
    };
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        // The real part is drawn in its own statement because C++ leaves the evaluation order of
        // constructor arguments open; C(next(), next()) could swap the parts between compilers.
        const double re = next();
        img.GetFirstPixelPtr()[i] = C(re, next());
    }
    return img;
}

template <class C>
double MaxDifference(const ComplexImage<C>& a, const ComplexImage<C>& b, double scaleB = 1.0) {
    double worst = 0;
    for (std::int64_t i = 0; i < a.NrPixels(); ++i)
        worst = std::max(worst, std::abs(std::complex<double>(a.GetFirstPixelPtr()[i]) -
                                         std::complex<double>(b.GetFirstPixelPtr()[i]) * scaleB));
    return worst;
}

// The centred spectrum by the defining sum in long double: coefficient (v, u) at row
// (v + N/2) mod N, column (u + N/2) mod N, unscaled.
template <class C>
ComplexDoubleImage ReferenceSpectrum(const ComplexImage<C>& img) {
    // Only the height is read, so the image must be square. The four nested loops cost N^4 terms,
    // 65536 at N = 16, which is why the callers stay with small sides.
    const std::int32_t n = img.GetHeight();
    ComplexDoubleImage out(n, n);
    const long double twoPi = 8.0L * std::atan(1.0L);
    for (std::int32_t v = 0; v < n; ++v)
        for (std::int32_t u = 0; u < n; ++u) {
            std::complex<long double> sum = 0;
            for (std::int32_t y = 0; y < n; ++y)
                for (std::int32_t x = 0; x < n; ++x) {
                    // The exponential repeats every N steps, so the remainder keeps the angle
                    // below one turn without changing the term. For N = 6 and u = v = x = y = 5,
                    // 50 % 6 = 2 gives a third of a turn.
                    const long double phase = -twoPi * static_cast<long double>((u * x + v * y) % n) / n;
                    sum += std::complex<long double>(img.PixelAt(x, y)) *
                           std::complex<long double>(std::cos(phase), std::sin(phase));
                }
            // Moves frequency 0 to the middle and wraps the upper half round to the front: for N =
            // 4, u = 0 lands in column 2 and u = 3 in column (3 + 2) % 4 = 1.
            out.PixelAt((u + n / 2) % n, (v + n / 2) % n) = std::complex<double>(sum);
        }
    return out;
}

template <class C>
class FourierT : public ::testing::Test {};
using ComplexTypes = ::testing::Types<std::complex<float>, std::complex<double>>;
TYPED_TEST_SUITE(FourierT, ComplexTypes);

}  // namespace

TYPED_TEST(FourierT, ConstantImageGivesOnlyTheCentre) {
    using C = TypeParam;
    for (std::int32_t n : {2, 4, 8}) {
        ComplexImage<C> fast(n, n), direct(n, n);
        std::fill_n(fast.GetFirstPixelPtr(), fast.NrPixels(), C(3, 0));
        std::fill_n(direct.GetFirstPixelPtr(), direct.NrPixels(), C(3, 0));
        FastFourierT(fast, kForward);
        DiscreteFourierT(direct, kForward);
        for (std::int32_t y = 0; y < n; ++y)
            for (std::int32_t x = 0; x < n; ++x) {
                // All terms add up in phase at frequency zero and cancel elsewhere. For n = 8 the
                // fast centre is 3 * 64 = 192 and the direct one 192 / 8 = 24. The fast result is
                // compared exactly, the direct one within a tolerance.
                const bool centre = x == n / 2 && y == n / 2;
                EXPECT_EQ(fast.PixelAt(x, y), centre ? C(3.0 * n * n, 0) : C(0, 0)) << n << " " << x << "," << y;
                EXPECT_NEAR(std::abs(direct.PixelAt(x, y) - (centre ? C(3.0 * n, 0) : C(0, 0))), 0, 1e-4)
                    << n << " " << x << "," << y;
            }
    }
}

TYPED_TEST(FourierT, ImpulseAtTheOriginGivesAFlatSpectrum) {
    using C = TypeParam;
    const std::int32_t n = 8;
    ComplexImage<C> fast(n, n), direct(n, n);
    // At pixel (0, 0) the phase is zero for every frequency, so each coefficient is the pixel
    // value itself; an impulse elsewhere would add a phase factor. The expected values also need
    // the other pixels to start at zero.
    fast.PixelAt(0, 0) = direct.PixelAt(0, 0) = C(1, 0);
    FastFourierT(fast, kForward);
    DiscreteFourierT(direct, kForward);
    for (std::int64_t i = 0; i < fast.NrPixels(); ++i) {
        EXPECT_EQ(fast.GetFirstPixelPtr()[i], C(1, 0));
        EXPECT_NEAR(std::abs(direct.GetFirstPixelPtr()[i] - C(1.0 / n, 0)), 0, 1e-7);
    }
}

TYPED_TEST(FourierT, FastMatchesTheDefiningSum) {
    using C = TypeParam;
    const double tolerance = std::is_same_v<C, std::complex<float>> ? 2e-3 : 1e-9;
    for (std::int32_t n : {2, 4, 16}) {
        ComplexImage<C> img = Noise<C>(n, n);
        const ComplexDoubleImage expected = ReferenceSpectrum(img);
        FastFourierT(img, kForward);
        double worst = 0;
        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
            worst = std::max(worst, std::abs(std::complex<double>(img.GetFirstPixelPtr()[i]) -
                                             expected.GetFirstPixelPtr()[i]));
        // The bound grows with the number of terms summed: for float and n = 16 it is 2e-3 * 256 =
        // 0.512, on coefficients added up from 256 pixels.
        EXPECT_LT(worst, tolerance * n * n) << n;
    }
}

// The direct spectrum is the fast one divided by N; the direct transform also takes sides that
// are not powers of two.
TYPED_TEST(FourierT, DirectEqualsFastOverN) {
    using C = TypeParam;
    const double tolerance = std::is_same_v<C, std::complex<float>> ? 1e-3 : 1e-10;
    for (std::int32_t n : {8, 32}) {
        // Both calls use the default seed, so the two images hold the same pixels and their
        // spectra can be compared.
        ComplexImage<C> fast = Noise<C>(n, n), direct = Noise<C>(n, n);
        FastFourierT(fast, kForward);
        DiscreteFourierT(direct, kForward);
        EXPECT_LT(MaxDifference(direct, fast, 1.0 / n), tolerance * n) << n;
    }
    // The fast transform refuses a side of 6, so here the expected values come from the defining
    // sum, divided by 6 to match the direct scaling.
    ComplexImage<C> six = Noise<C>(6, 6);
    const ComplexDoubleImage expected = ReferenceSpectrum(six);
    DiscreteFourierT(six, kForward);
    for (std::int64_t i = 0; i < six.NrPixels(); ++i)
        EXPECT_LT(std::abs(std::complex<double>(six.GetFirstPixelPtr()[i]) - expected.GetFirstPixelPtr()[i] / 6.0),
                  tolerance);
}

// Forward then reverse returns the image; the bounds are the measured worst errors for pixels
// in [-100, 100) (float: 1e-5, 8e-5, 3e-4, 6e-4, 2e-3 fast; double: 0, 6e-14, 4e-13, 2e-12, 9e-12)
// with a margin of about three.
TYPED_TEST(FourierT, ForwardThenReverseRoundTrips) {
    using C = TypeParam;
    constexpr bool kFloat = std::is_same_v<C, std::complex<float>>;
    // A directBound of 0 leaves the direct transform out for that size, as for 256 and 1024.
    struct Case { std::int32_t n; double fastBound, directBound; };
    const std::vector<Case> cases = kFloat ? std::vector<Case>{{2, 1e-5, 3e-5}, {16, 3e-4, 1e-3}, {64, 1e-3, 6e-3}, {256, 2e-3, 0}, {1024, 6e-3, 0}}
                                : std::vector<Case>{{2, 1e-13, 5e-14}, {16, 2e-13, 3e-12}, {64, 1.5e-12, 1.2e-11}, {256, 5e-12, 0}, {1024, 3e-11, 0}};
    for (const Case& c : cases) {
        const ComplexImage<C> original = Noise<C>(c.n, c.n, static_cast<std::uint32_t>(c.n));
        ComplexImage<C> fast(original);
        FastFourierT(fast, kForward);
        // No factor is applied before comparing. Since the forward result is unscaled, the fast
        // reverse has to take out the whole N * N.
        FastFourierT(fast, kReverse);
        const double fastError = MaxDifference(fast, original);
        EXPECT_LT(fastError, c.fastBound) << c.n;
        if (c.directBound > 0) {
            ComplexImage<C> direct(original);
            DiscreteFourierT(direct, kForward);
            DiscreteFourierT(direct, kReverse);
            EXPECT_LT(MaxDifference(direct, original), c.directBound) << c.n;
        }
    }
}

TYPED_TEST(FourierT, RefusalsLeaveTheImageAsItWas) {
    using C = TypeParam;
    struct Case { std::int32_t h, w; bool fast; TransformDirection dir; const char* error; };
    // The texts pin down the order of the checks. Fast forward tests the height for a power of two
    // before comparing the sides: 6 x 8 fails on the 6, 16 x 6 on the inequality. A side of 1 is
    // refused too. In reverse an odd side is reported first, by SwapQuadrants, so 5 x 5 gives a
    // different text in each direction.
    const Case cases[] = {
        {1, 1, true, kForward, "[FastFourierT] height and width should be power of two"},
        {6, 6, true, kForward, "[FastFourierT] height and width should be power of two"},
        {6, 6, true, kReverse, "[FastFourierT] height and width should be power of two"},
        {5, 5, true, kReverse, "[SwapQuadrants] height and width should be even"},
        {5, 5, true, kForward, "[FastFourierT] height and width should be power of two"},
        {8, 16, true, kForward, "[FastFourierT] height != width"},
        {8, 16, true, kReverse, "[FastFourierT] height != width"},
        {16, 6, true, kForward, "[FastFourierT] height != width"},
        {6, 8, true, kForward, "[FastFourierT] height and width should be power of two"},
        {5, 5, false, kForward, "[SwapQuadrants] height and width should be even"},
        {5, 5, false, kReverse, "[SwapQuadrants] height and width should be even"},
        {6, 8, false, kReverse, "[DiscreteFourierT] height != width"},
        {5, 6, false, kForward, "[DiscreteFourierT] height != width"},
        {5, 6, false, kReverse, "[SwapQuadrants] height and width should be even"},
    };
    for (const Case& c : cases) {
        const ComplexImage<C> original = Noise<C>(c.h, c.w);
        ComplexImage<C> img(original);
        EXPECT_EQ(ErrorOf([&] { c.fast ? FastFourierT(img, c.dir) : DiscreteFourierT(img, c.dir); }), c.error)
            << c.h << "x" << c.w << (c.fast ? " fast" : " direct");
        // Matters most in reverse for 8 x 16 and 6 x 8: their even sides pass the quadrant check
        // and the refusal comes later, yet no pixel may have moved by then.
        EXPECT_TRUE(img == original) << c.h << "x" << c.w;
    }
    // An empty image is reported by the transform itself, even in reverse, where odd sides are
    // reported by SwapQuadrants.
    ComplexImage<C> empty;
    EXPECT_EQ(ErrorOf([&] { FastFourierT(empty, kReverse); }), "[FastFourierT] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { DiscreteFourierT(empty, kForward); }), "[DiscreteFourierT] image is not initialised");
}
