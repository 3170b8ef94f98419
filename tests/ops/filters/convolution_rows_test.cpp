// Convolution of real and complex images with masks of their own type over rows wide enough for
// the blocks of positions summed in vector registers and their tails: every position still adds
// its products in cell order, bit for bit, on every border, on one thread and on all.
#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

#include "core/image_operator_rules.h"
#include "ops/filters/convolution.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class T>
class ConvolutionRows : public ::testing::Test {};
using ConvolutionRowTypes = ::testing::Types<float, double, std::complex<float>, std::complex<double>>;
TYPED_TEST_SUITE(ConvolutionRows, ConvolutionRowTypes);

// Values of both signs and many magnitudes, so that another order of the additions or a fused
// product would round differently.
template <class T>
T RandomValue(std::mt19937& gen) {
    auto part = [&gen] { return std::ldexp(static_cast<double>(static_cast<int>(gen() % 20001) - 10000), static_cast<int>(gen() % 41) - 20); };
    if constexpr (std::is_floating_point_v<T>) return static_cast<T>(part());
    else return T(static_cast<typename T::value_type>(part()), static_cast<typename T::value_type>(part()));
}

TYPED_TEST(ConvolutionRows, WideRowsSumEveryPositionInCellOrder) {
    using T = TypeParam;
    std::mt19937 gen(17);
    // 300 positions: two blocks of eight vectors of the widest pixels, single vectors and a tail.
    NumImage<T> src(9, 305);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = RandomValue<T>(gen);
    struct Shape {
        int height, width, orgX, orgY;
        bool gaps;  // some cells 0: not selected
    };
    const Shape shapes[] = {{1, 1, 0, 0, false}, {3, 3, 1, 1, false}, {2, 5, 4, 0, true}, {4, 3, 0, 3, true}};
    for (const Shape& shape : shapes) {
        Mask<T> mask;
        mask.height = shape.height, mask.width = shape.width, mask.size = shape.height * shape.width;
        mask.orgX = shape.orgX, mask.orgY = shape.orgY;
        mask.values.assign(static_cast<std::size_t>(mask.size), T(0));
        for (std::size_t k = 0; k < mask.values.size(); ++k)
            mask.values[k] = shape.gaps && k % 3 == 1 ? T(0) : RandomValue<T>(gen);
        for (const T divide : {T(1), T(3)}) {
            auto at = [&](const std::vector<T>& v, const std::vector<T>& weights, T) {
                T sum(0);
                for (std::size_t j = 0; j < v.size(); ++j) {
                    T product = weights[j] * v[j];
                    if constexpr (!std::is_floating_point_v<T>) {
                        // The parts of the product each rounded on their own.
                        const auto re = weights[j].real() * v[j].real(), bd = weights[j].imag() * v[j].imag();
                        const auto ad = weights[j].real() * v[j].imag(), bc = weights[j].imag() * v[j].real();
                        product = T(re - bd, ad + bc);
                        sum = T(sum.real() + product.real(), sum.imag() + product.imag());
                    } else {
                        sum = sum + product;
                    }
                }
                return divide == T(1) ? sum : operator_rules::Divide::Element(sum, divide);
            };
            for (FixEdge edge : {EdgeCopy, EdgeZero, EdgeRemove, EdgeExtend}) {
                const NumImage<T> expected = edge == EdgeExtend
                                                 ? korv_test::Reference<T>(korv_test::Framed<T>(src, mask), EdgeRemove, mask, at)
                                                 : korv_test::Reference<T>(src, edge, mask, at);
                for (bool parallel : {false, true}) {
                    korv_test::ParallelMode mode(parallel);
                    NumImage<T> dest;
                    Convolution(src, dest, divide, edge, mask);
                    EXPECT_TRUE(korv_test::SameBytes(dest, expected))
                        << shape.height << "x" << shape.width << " divide " << divide << " edge " << edge
                        << " parallel " << parallel;
                }
            }
        }
    }
}

}  // namespace
