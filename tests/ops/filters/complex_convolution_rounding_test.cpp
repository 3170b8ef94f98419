// Complex convolution rounds every product of a cell and a pixel on its own before it is added:
// the cases' products cancel, so a fused multiply-add would leave its rounding error behind.
// The expected sums come from products forced through volatile variables.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ops/filters/convolution.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class R>
std::complex<R> UnfusedProduct(const std::complex<R>& x, const std::complex<R>& y) {
    volatile R ac = x.real() * y.real(), bd = x.imag() * y.imag();
    volatile R ad = x.real() * y.imag(), bc = x.imag() * y.real();
    return {ac - bd, ad + bc};
}

template <class C>
class ComplexConvolutionRounding : public ::testing::Test {};
using ComplexConvolutionTypes = ::testing::Types<std::complex<float>, std::complex<double>>;
TYPED_TEST_SUITE(ComplexConvolutionRounding, ComplexConvolutionTypes);

TYPED_TEST(ComplexConvolutionRounding, EveryProductIsRoundedBeforeTheSum) {
    using C = TypeParam;
    using R = typename C::value_type;
    // a * a = 1 + 2e + e^2 rounds to 1 + 2e in R; a product fused with the other's subtraction
    // keeps the e^2.
    const R e = sizeof(R) == 4 ? R(1) / 4096 : R(1) / 134217728;
    const R a = 1 + e;
    struct Case {
        const char* what;
        C cell, pixel;
    };
    const Case cases[] = {
        {"real parts cancel", C(a, a), C(a, a)},
        {"imaginary parts cancel", C(a, a), C(a, -a)},
    };
    // One cell (the loop's tail), four (one pass of four) and seven (a pass and a tail).
    for (const int cells : {1, 4, 7}) {
        for (const Case& c : cases) {
            constexpr int kOutWidth = 37;  // vector lanes and a remainder
            ComplexImage<C> src(2, cells + kOutWidth - 1);
            for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = c.pixel;
            Mask<C> mask;
            mask.height = 1;
            mask.width = mask.size = cells;
            mask.orgX = mask.orgY = 0;
            mask.values.assign(static_cast<std::size_t>(cells), c.cell);
            ComplexImage<C> dest;
            Convolution(src, dest, C(1, 0), EdgeRemove, mask);

            C expected(0, 0);
            for (int k = 0; k < cells; ++k) {
                const C product = UnfusedProduct(c.cell, c.pixel);
                expected = C(expected.real() + product.real(), expected.imag() + product.imag());
            }
            ASSERT_EQ(dest.NrPixels(), 2 * kOutWidth);
            for (std::int64_t i = 0; i < dest.NrPixels(); ++i) {
                const C got = dest.GetFirstPixelPtr()[i];
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof(C)), 0)
                    << c.what << ", " << cells << " cells, pixel " << i << ": " << got << " instead of " << expected;
            }
        }
    }
}

}  // namespace
