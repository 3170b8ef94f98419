// The fast transform bit for bit against a plain one-line-at-a-time form of its algorithm: bit
// reversal, then per stage the twiddle factor advanced by the rotation recurrence after each k,
// every product forced through a volatile variable so none can be fused into a multiply-add.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "ops/fourier/fourier_transform.h"
#include "tests/ops/fourier/busy_parts.h"

using namespace QZ_Korvcore_V3;

namespace {

// Transforms x in place; its size has to be a power of two, as the bit reversal and the stages
// work by halving and doubling. The order of the operations is part of the reference: a
// rearrangement that is equal on paper can round differently and break the comparison.
template <class C>
void PlainFastLine(std::vector<C>& x, bool forward) {
    using R = typename C::value_type;
    const auto n = static_cast<std::int32_t>(x.size());
    for (std::int32_t i = 0; i < n; ++i) {
        // r becomes i with its bits in reverse order: a climbs from the lowest bit while b
        // descends from n / 2. For n = 8, i = 3 (011) gives r = 6 (110).
        std::int32_t r = 0;
        for (std::int32_t a = 1, b = n / 2; b != 0; a *= 2, b /= 2)
            if ((i & a) == a) r |= b;
        // Swapping only when i < r exchanges each pair once; otherwise the second visit would undo
        // the first.
        if (i < r) std::swap(x[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(r)]);
    }
    const double pi = 4.0 * std::atan(1.0);
    for (std::int32_t len = 2; len <= n; len *= 2) {
        const std::int32_t half = len / 2;
        const double theta = pi / half;
        // The angle, cosine and sine are taken in double and rounded to R only at the end; for
        // float, working in single precision throughout could give other last bits.
        const R c = static_cast<R>(std::cos(theta)), sn = static_cast<R>(forward ? -std::sin(theta) : std::sin(theta));
        R wr = 1, wi = 0;
        for (std::int32_t k = 0; k < half; ++k) {
            for (std::int32_t i = k; i < n; i += len) {
                const C a = x[static_cast<std::size_t>(i)], b = x[static_cast<std::size_t>(i + half)];
                // The factor (1, 0) of k = 0 goes through all four products too. With an infinite
                // imaginary part, wi * b.imag() is 0 * inf = NaN, which a shortcut would lose.
                volatile R p1 = wr * b.real(), p2 = wi * b.imag(), p3 = wi * b.real(), p4 = wr * b.imag();
                const R tr = p1 - p2, ti = p3 + p4;
                x[static_cast<std::size_t>(i + half)] = C(a.real() - tr, a.imag() - ti);
                x[static_cast<std::size_t>(i)] = C(a.real() + tr, a.imag() + ti);
            }
            // All four products are taken before wr changes, since the new wi needs the old wr.
            // Forward with len = 8, the factor goes from (1, 0) to about (0.707, -0.707), then
            // close to (0, -1).
            volatile R q1 = wr * c, q2 = wi * sn, q3 = wr * sn, q4 = wi * c;
            wr = q1 - q2;
            wi = q3 + q4;
        }
    }
    // Only the reverse direction scales, by 1/n per line, so rows and columns together give 1/n^2
    // and undo a forward transform up to rounding.
    if (!forward)
        for (C& v : x) v = C(v.real() / static_cast<R>(n), v.imag() / static_cast<R>(n));
}

// Moves the zero frequency between the corner (0, 0) and the centre (n/2, n/2). For n = 4, pixel
// (3, 1) goes to (1, 3) and a second call brings it back, so with even n one function serves both
// directions. The copy is needed because targets are overwritten before they have been read as
// sources.
template <class C>
void PlainSwapQuadrants(ComplexImage<C>& img) {
    const std::int32_t n = img.GetHeight();
    const ComplexImage<C> copy(img);
    for (std::int32_t y = 0; y < n; ++y)
        for (std::int32_t x = 0; x < n; ++x) img.PixelAt((x + n / 2) % n, (y + n / 2) % n) = copy.PixelAt(x, y);
}

// Rows go before columns: the other order is the same on paper but rounds differently. The image
// is taken by value, so the caller's source stays as it was.
template <class C>
ComplexImage<C> PlainFastTransform(ComplexImage<C> img, bool forward) {
    const std::int32_t n = img.GetHeight();
    // Spectra are kept centred, so the reverse moves the zero frequency back to the corner before
    // its first pass, and the forward centres it after its last.
    if (!forward) PlainSwapQuadrants(img);
    std::vector<C> line(static_cast<std::size_t>(n));
    for (std::int32_t y = 0; y < n; ++y) {
        for (std::int32_t x = 0; x < n; ++x) line[static_cast<std::size_t>(x)] = img.PixelAt(x, y);
        PlainFastLine(line, forward);
        for (std::int32_t x = 0; x < n; ++x) img.PixelAt(x, y) = line[static_cast<std::size_t>(x)];
    }
    for (std::int32_t x = 0; x < n; ++x) {
        for (std::int32_t y = 0; y < n; ++y) line[static_cast<std::size_t>(y)] = img.PixelAt(x, y);
        PlainFastLine(line, forward);
        for (std::int32_t y = 0; y < n; ++y) img.PixelAt(x, y) = line[static_cast<std::size_t>(y)];
    }
    if (forward) PlainSwapQuadrants(img);
    return img;
}

template <class C>
class FastTransformRounding : public ::testing::Test {};
using FastTransformTypes = ::testing::Types<std::complex<float>, std::complex<double>>;
TYPED_TEST_SUITE(FastTransformRounding, FastTransformTypes);

// Sides below, at and beyond the lines the transform takes side by side, up to one whose lines
// no longer fit a small cache.
TYPED_TEST(FastTransformRounding, MatchesThePlainAlgorithmBitForBit) {
    using C = TypeParam;
    for (const std::int32_t n : {2, 4, 8, 16, 32, 64, 256, 512}) {
        for (const TransformDirection direction : {TransformDirection::ForwardT, TransformDirection::ReverseT}) {
            const bool forward = direction == TransformDirection::ForwardT;
            // The seed is n or n + 1, so the two directions of one side work on different pixels.
            const ComplexImage<C> src = korv_test::BusyParts<C>(n, static_cast<std::uint32_t>(n) + (forward ? 0u : 1u), 1000.0, 1.0 / 7.0);
            ComplexImage<C> image(src);
            FastFourierT(image, direction);
            EXPECT_TRUE(korv_test::SameBits(image, PlainFastTransform(src, forward)))
                << "side " << n << (forward ? ", forward" : ", reverse");
        }
    }
}

// Infinities, NaN and signed zeros go through the same arithmetic: no butterfly is skipped or
// simplified for a trivial twiddle factor.
TYPED_TEST(FastTransformRounding, SpecialValuesTakeTheSameArithmetic) {
    using C = TypeParam;
    using R = typename C::value_type;
    const R inf = std::numeric_limits<R>::infinity(), nan = std::numeric_limits<R>::quiet_NaN();
    const std::int32_t n = 32;
    ComplexImage<C> src(n, n);
    const R values[] = {R(-0.0), R(0.0), inf, -inf, nan, R(1.5), R(-2.25)};
    // Pixels at multiples of 37 or 41 get special values and the others zeros of either sign. For
    // i = 37 the indexes are 37 % 7 = 2 and 37 / 7 = 5, which gives (inf, 1.5).
    for (std::int64_t i = 0; i < src.NrPixels(); ++i)
        src.GetFirstPixelPtr()[i] = (i % 37 == 0 || i % 41 == 0)
                                        ? C(values[i % 7], values[(i / 7) % 7])
                                        : C(R(-0.0), (i % 3 == 0) ? R(-0.0) : R(0.0));
    for (const TransformDirection direction : {TransformDirection::ForwardT, TransformDirection::ReverseT}) {
        ComplexImage<C> image(src);
        FastFourierT(image, direction);
        EXPECT_TRUE(korv_test::SameBits(image, PlainFastTransform(src, direction == TransformDirection::ForwardT)));
    }
}

}  // namespace
