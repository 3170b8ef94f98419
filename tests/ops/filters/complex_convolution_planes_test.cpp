// Complex convolution over every row width up to past two blocks of positions: the pixels split
// into planes of real and imaginary parts give, position by position, the cell-order sum of
// products each rounded on its own, bit for bit, for special values too, on one thread and on all.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/image_operator_rules.h"
#include "ops/filters/convolution.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class C>
class ComplexConvolutionPlanes : public ::testing::Test {};
using ComplexPlaneTypes = ::testing::Types<std::complex<float>, std::complex<double>>;
TYPED_TEST_SUITE(ComplexConvolutionPlanes, ComplexPlaneTypes);

// Parts of both signs over many magnitudes; about one in eight a special value. The NaN is the
// one the processor makes itself (0 times infinity), so every NaN met has the same bits.
template <class R>
R RandomPart(std::mt19937& gen) {
    const R specials[] = {R(0),
                          -R(0),
                          std::numeric_limits<R>::infinity(),
                          -std::numeric_limits<R>::infinity(),
                          -std::numeric_limits<R>::quiet_NaN(),
                          std::numeric_limits<R>::denorm_min(),
                          -std::numeric_limits<R>::min() / 3,
                          std::numeric_limits<R>::max()};
    if (gen() % 8 == 0) return specials[gen() % std::size(specials)];
    return static_cast<R>(std::ldexp(static_cast<double>(static_cast<int>(gen() % 20001) - 10000), static_cast<int>(gen() % 41) - 20));
}

// The sum as one position on its own takes it: from 0, weight times pixel cell by cell, the
// product (a c - b d) + (a d - (-b) c) i with each product rounded on its own.
template <class C>
C CellOrderSum(const std::vector<C>& pixels, const std::vector<C>& weights, C divide) {
    using R = typename C::value_type;
    R sr = 0, si = 0;
    for (std::size_t j = 0; j < pixels.size(); ++j) {
        const R a = weights[j].real(), b = weights[j].imag(), c = pixels[j].real(), d = pixels[j].imag();
        const R minusB = -b;
        volatile R ac = a * c, bd = b * d, ad = a * d, bc = minusB * c;
        sr = sr + (ac - bd);
        si = si + (ad - bc);
    }
    const C sum(sr, si);
    return divide == C(1) ? sum : operator_rules::Divide::Element(sum, divide);
}

// The mask's values, `zeroCells` among them unselected; the first has a negative zero part and
// makes an infinite pixel's products NaN.
template <class C>
Mask<C> RandomMask(std::mt19937& gen, int height, int width, int orgX, int orgY, const std::vector<int>& zeroCells) {
    using R = typename C::value_type;
    Mask<C> mask;
    mask.height = height, mask.width = width, mask.size = height * width;
    mask.orgX = orgX, mask.orgY = orgY;
    mask.values.assign(static_cast<std::size_t>(mask.size), C(0));
    auto part = [&gen] { return static_cast<R>(static_cast<int>(gen() % 41) - 20) / 8; };
    for (C& v : mask.values) v = C(part(), part());
    mask.values[0] = C(R(1.5), -R(0));
    for (int k : zeroCells) mask.values[static_cast<std::size_t>(k)] = C(0);
    return mask;
}

template <class C>
NumImage<C> RandomImage(std::mt19937& gen, int height, int width) {
    using R = typename C::value_type;
    NumImage<C> src(height, width);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = C(RandomPart<R>(gen), RandomPart<R>(gen));
    return src;
}

// dest of both frames, serial and parallel, against the position-by-position sums.
template <class C>
void ExpectCellOrderSums(const NumImage<C>& src, const Mask<C>& mask, C divide, const std::string& what) {
    auto at = [&](const std::vector<C>& v, const std::vector<C>& weights, C) { return CellOrderSum(v, weights, divide); };
    for (FixEdge edge : {EdgeRemove, EdgeExtend}) {
        if (edge == EdgeRemove && (src.GetHeight() < mask.height || src.GetWidth() < mask.width)) continue;
        const NumImage<C> expected = edge == EdgeExtend
                                         ? korv_test::Reference<C>(korv_test::Framed<C>(src, mask), EdgeRemove, mask, at)
                                         : korv_test::Reference<C>(src, edge, mask, at);
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            NumImage<C> dest;
            Convolution(src, dest, divide, edge, mask);
            ASSERT_TRUE(korv_test::SameBytes(dest, expected))
                << what << ", divide " << divide << ", edge " << edge << ", parallel " << parallel;
        }
    }
}

TYPED_TEST(ComplexConvolutionPlanes, EveryWidthSumsInCellOrder) {
    using C = TypeParam;
    using R = typename C::value_type;
    std::mt19937 gen(29);
    struct Shape {
        const char* what;
        int height, width, orgX, orgY;
        std::vector<int> zeroCells;  // not selected
    };
    const Shape shapes[] = {
        {"3x3", 3, 3, 1, 1, {}},
        // A row without selected cells: the cells read two stretches of rows apart.
        {"5x3, middle row empty, corner origin", 5, 3, 2, 0, {6, 7, 8}},
        {"1x5 with gaps", 1, 5, 4, 0, {1, 3}},
        {"4x1", 4, 1, 0, 3, {}},
    };
    struct Size {
        int height, width;
    };
    std::vector<Size> sizes;
    for (int w = 1; w <= 70; ++w) sizes.push_back({6, w});
    for (int w : {127, 128, 129}) sizes.push_back({5, w});
    sizes.push_back({1, 129});  // one row
    sizes.push_back({70, 1});   // one column
    for (const Size& size : sizes) {
        const NumImage<C> src = RandomImage<C>(gen, size.height, size.width);
        for (const Shape& shape : shapes) {
            const Mask<C> mask = RandomMask<C>(gen, shape.height, shape.width, shape.orgX, shape.orgY, shape.zeroCells);
            for (const C divide : {C(1), C(R(3), R(-1))})
                ExpectCellOrderSums(src, mask, divide,
                                    std::to_string(size.height) + "x" + std::to_string(size.width) + " image, mask " + shape.what);
        }
    }
}

// Many cells over long rows: the row is taken in pieces, the last overlapping the one before.
TYPED_TEST(ComplexConvolutionPlanes, LongRowsUnderManyCells) {
    using C = TypeParam;
    std::mt19937 gen(31);
    const Mask<C> mask = RandomMask<C>(gen, 10, 10, 4, 5, {});
    for (int width : {300, 1000, 1037}) ExpectCellOrderSums(RandomImage<C>(gen, 11, width), mask, C(1), std::to_string(width) + " wide");
}

}  // namespace
