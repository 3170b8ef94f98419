// The direct transform rounds every product on its own, bit for bit: a reference that takes the
// same steps with each product forced through a volatile variable, so none can be fused into a
// multiply-add, gives exactly the transform's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ops/fourier/fourier_transform.h"
#include "tests/ops/fourier/busy_parts.h"

using namespace QZ_Korvcore_V3;

namespace {

// cos and sin of the phase of term p of a side n, as the transform takes them.
template <class R>
std::pair<R, R> UnfusedPhase(std::int32_t p, std::int32_t n, bool forward) {
    const double w0 = (forward ? -1.0 : 1.0) * 8.0 * std::atan(1.0);
    const double a = static_cast<double>(p) / static_cast<double>(n);
    if constexpr (std::is_same_v<R, float>) {
        const float theta = static_cast<float>(w0) * static_cast<float>(a);
        return {std::cos(theta), std::sin(theta)};
    } else {
        const double theta = w0 * a;
        return {std::cos(theta), std::sin(theta)};
    }
}

// x[k] = sum over j of x[j] (cos, sin)(phase of j k), divided by n; then, for a row, times (n, 0).
template <class C>
void UnfusedLine(std::vector<C>& x, bool forward, bool timesN) {
    using R = typename C::value_type;
    const auto n = static_cast<std::int32_t>(x.size());
    const std::vector<C> t = x;
    for (std::int32_t k = 0; k < n; ++k) {
        R sr = 0, si = 0;
        for (std::int32_t j = 0; j < n; ++j) {
            const auto [c, s] = UnfusedPhase<R>(j * k, n, forward);
            volatile R rc = t[j].real() * c, is = t[j].imag() * s, rs = t[j].real() * s, ic = t[j].imag() * c;
            sr += rc - is;
            si += rs + ic;
        }
        x[k] = C(sr / static_cast<R>(n), si / static_cast<R>(n));
        if (timesN) {
            const R nr = static_cast<R>(n), zero = 0;
            volatile R rn = x[k].real() * nr, iz = x[k].imag() * zero, rz = x[k].real() * zero, in = x[k].imag() * nr;
            x[k] = C(rn - iz, rz + in);
        }
    }
}

template <class C>
void UnfusedSwapQuadrants(ComplexImage<C>& img) {
    const std::int32_t n = img.GetHeight();
    ComplexImage<C> copy(img);
    for (std::int32_t y = 0; y < n; ++y)
        for (std::int32_t x = 0; x < n; ++x) img.PixelAt((x + n / 2) % n, (y + n / 2) % n) = copy.PixelAt(x, y);
}

template <class C>
ComplexImage<C> UnfusedDirectTransform(ComplexImage<C> img, bool forward) {
    const std::int32_t n = img.GetHeight();
    if (!forward) UnfusedSwapQuadrants(img);
    std::vector<C> line(static_cast<std::size_t>(n));
    for (std::int32_t y = 0; y < n; ++y) {
        for (std::int32_t x = 0; x < n; ++x) line[x] = img.PixelAt(x, y);
        UnfusedLine(line, forward, true);
        for (std::int32_t x = 0; x < n; ++x) img.PixelAt(x, y) = line[x];
    }
    for (std::int32_t x = 0; x < n; ++x) {
        for (std::int32_t y = 0; y < n; ++y) line[y] = img.PixelAt(x, y);
        UnfusedLine(line, forward, false);
        for (std::int32_t y = 0; y < n; ++y) img.PixelAt(x, y) = line[y];
    }
    if (forward) UnfusedSwapQuadrants(img);
    return img;
}

// (1, 0) at one pixel, (0, 0) elsewhere.
template <class C>
ComplexImage<C> Impulse(std::int32_t n, std::int32_t x, std::int32_t y) {
    ComplexImage<C> img(n, n);
    img.PixelAt(x, y) = C(1, 0);
    return img;
}

template <class C>
class DirectTransformRounding : public ::testing::Test {};
using DirectTransformTypes = ::testing::Types<std::complex<float>, std::complex<double>>;
TYPED_TEST_SUITE(DirectTransformRounding, DirectTransformTypes);

// Sides below, at and beyond the lines the transform takes side by side (8 doubles or 16 floats),
// with a last partial block; powers of two, whose division by N is a product with the reciprocal,
// beside sides that divide; sides met again, straight after themselves and later, take the phases
// kept from before. Each input goes forward, and its spectrum back.
TYPED_TEST(DirectTransformRounding, EveryProductIsRoundedOnItsOwn) {
    using C = TypeParam;
    using R = typename C::value_type;
    enum class Input { Busy, ImpulseAtOrigin, ImpulseOffCentre, SpecialValues };
    for (const std::int32_t n : {2, 6, 8, 16, 18, 34, 34, 6, 48, 64}) {
        for (const Input input : {Input::Busy, Input::ImpulseAtOrigin, Input::ImpulseOffCentre, Input::SpecialValues}) {
            ComplexImage<C> src = input == Input::ImpulseAtOrigin    ? Impulse<C>(n, 0, 0)
                                  : input == Input::ImpulseOffCentre ? Impulse<C>(n, n - 1, n / 2 - 1)
                                                                     : korv_test::BusyParts<C>(n, 12345, 100.0, 1.0 / 3.0);
            if (input == Input::SpecialValues) {
                // A negative zero, an infinity and parts whose products overflow.
                src.PixelAt(1, 0) = C(R(-0.0), std::numeric_limits<R>::infinity());
                src.PixelAt(0, 1) = C(std::numeric_limits<R>::max(), -std::numeric_limits<R>::max() / 2);
            }
            const auto label = [&](const char* direction) {
                return "side " + std::to_string(n) + ", input " + std::to_string(static_cast<int>(input)) + ", " + direction;
            };
            ComplexImage<C> image(src);
            DiscreteFourierT(image, TransformDirection::ForwardT);
            const ComplexImage<C> spectrum = UnfusedDirectTransform(src, true);
            EXPECT_TRUE(korv_test::SameBits(image, spectrum)) << label("forward");
            DiscreteFourierT(image, TransformDirection::ReverseT);
            EXPECT_TRUE(korv_test::SameBits(image, UnfusedDirectTransform(spectrum, false))) << label("reverse of the spectrum");
            // The reverse transform of the input itself: another direction's phases, kept beside.
            ComplexImage<C> reversed(src);
            DiscreteFourierT(reversed, TransformDirection::ReverseT);
            EXPECT_TRUE(korv_test::SameBits(reversed, UnfusedDirectTransform(src, false))) << label("reverse");
        }
    }
}

}  // namespace
