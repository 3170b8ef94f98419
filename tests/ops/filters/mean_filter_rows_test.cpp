// The mean filter's cell-by-cell sums read from rows widened to double once, kept in a ring
// that moves down a row at a time: against each window's cells added in table order, at every
// row width up to 70, around 128 and 512 (rows of 64 positions and more go through lanes), in
// one row and one column, with masks of
// holes and off-centre origins, special real values, and down tall images framed in chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/numeric_cast.h"
#include "ops/filters/mean_filter.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace mean_filter_rows_test {

// Pixels over the type's whole range; reals of full mantissas with exponents -30 .. 30 (so that
// another order of adding rounds differently) and now and then a special value.
template <class T>
NumImage<T> Pixels(int height, int width, unsigned seed) {
    std::mt19937 gen(seed);
    NumImage<T> img(height, width);
    T* p = img.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        if constexpr (std::is_integral_v<T>) {
            p[i] = static_cast<T>(gen());
        } else {
            const T specials[] = {T(0),
                                  -T(0),
                                  std::numeric_limits<T>::quiet_NaN(),
                                  std::numeric_limits<T>::infinity(),
                                  -std::numeric_limits<T>::infinity(),
                                  std::numeric_limits<T>::denorm_min(),
                                  -std::numeric_limits<T>::denorm_min() * T(3),
                                  std::numeric_limits<T>::max(),
                                  -std::numeric_limits<T>::max()};
            if (gen() % 40 == 0) {
                p[i] = specials[gen() % std::size(specials)];
            } else {
                const double mantissa = static_cast<double>((gen() & 0x7fffffu) | 0x800000u);
                const int e = static_cast<int>(gen() % 61) - 30;
                p[i] = static_cast<T>(std::ldexp(gen() % 2 ? mantissa : -mantissa, e - 23));
            }
        }
    }
    return img;
}

// Each position's selected cells added to 0.0 one by one in row-major order.
template <class T>
NumImage<T> CellByCell(const NumImage<T>& src, FixEdge edge, const Mask<int>& mask) {
    auto mean = [](const std::vector<T>& v, const std::vector<int>&, T) {
        double s = 0.0;
        for (T p : v) s += static_cast<double>(p);
        return NumericCast<T>(s / static_cast<double>(v.size()));
    };
    return edge == EdgeExtend ? korv_test::Reference<T>(korv_test::Framed<T>(src, mask), EdgeRemove, mask, mean)
                              : korv_test::Reference<T>(src, edge, mask, mean);
}

// The same bits, any two NaNs alike.
template <class T>
std::int64_t FirstDifference(const NumImage<T>& a, const NumImage<T>& b) {
    if (a.GetHeight() != b.GetHeight() || a.GetWidth() != b.GetWidth()) return 0;
    for (std::int64_t i = 0; i < a.NrPixels(); ++i) {
        const T x = a.GetFirstPixelPtr()[i], y = b.GetFirstPixelPtr()[i];
        if constexpr (std::is_floating_point_v<T>)
            if (std::isnan(x) && std::isnan(y)) continue;
        if (std::memcmp(&x, &y, sizeof(T)) != 0) return i;
    }
    return -1;
}

template <class T>
void ExpectCellByCell(const NumImage<T>& src, FixEdge edge, const Mask<int>& mask, const std::string& what) {
    NumImage<T> dest;
    MeanFilter(src, dest, edge, mask);
    const std::int64_t at = FirstDifference(dest, CellByCell(src, edge, mask));
    EXPECT_EQ(at, -1) << what << ", " << src.GetHeight() << " x " << src.GetWidth() << " image, " << mask.height
                      << " x " << mask.width << " mask, edge " << edge;
}

// Full masks take running sums on integer images; those with holes go cell by cell on every
// type but double. One row and one column of mask too.
std::vector<Mask<int>> Masks() {
    return {Mask<int>(7, 7, 1),
            korv_test::RandomMask(3, 5, 4),
            korv_test::RandomMask(5, 3, 9),
            korv_test::MaskOf(1, 5, 3, 0, {1, 1, 0, 1, 1}),
            korv_test::MaskOf(5, 1, 0, 1, {1, 1, 1, 0, 1})};
}

template <class Img>
class MeanFilterRows : public ::testing::Test {};
TYPED_TEST_SUITE(MeanFilterRows, korv_test::OrdinalImageClasses);

TYPED_TEST(MeanFilterRows, EveryWidthOneRowAndOneColumn) {
    using T = typename TypeParam::PixelType;
    unsigned seed = 1;
    for (const Mask<int>& mask : Masks())
        for (int height : {1, 9})
            for (int w = 1; w <= 513; w = w == 70 ? 127 : w == 129 ? 511 : w + 1) {
                const NumImage<T> src = Pixels<T>(height, w, seed++);
                ExpectCellByCell(src, EdgeExtend, mask, "extended");
                if (height >= mask.height && w >= mask.width) {
                    ExpectCellByCell(src, EdgeRemove, mask, "removed");
                    ExpectCellByCell(src, EdgeCopy, mask, "copied");
                }
            }
}

// Full masks of every width up to 20, so every pattern of the width's bits up to 16: running
// sums join spans of 1, 2, 4 ... columns and add those of the width's bits, the first one where
// it lies while later joins go on. Whole numbers on real images, whose float sums are then exact
// and run too; rows of many positions, so that a join overwriting the first span would show.
TYPED_TEST(MeanFilterRows, RunningSumsOfFullMasksOfEveryWidth) {
    using T = typename TypeParam::PixelType;
    NumImage<T> src = Pixels<T>(6, 83, 5);
    if constexpr (std::is_floating_point_v<T>) {
        std::mt19937 gen(9);
        for (std::int64_t i = 0; i < src.NrPixels(); ++i)
            src.GetFirstPixelPtr()[i] = static_cast<T>(static_cast<int>(gen() % 2001) - 1000);
    }
    for (int height : {1, 3})
        for (int width = 1; width <= 20; ++width) {
            const Mask<int> full(height, width, 1);
            ExpectCellByCell(src, EdgeExtend, full, "extended");
            ExpectCellByCell(src, EdgeRemove, full, "removed");
        }
}

// Framed rows come a chunk of rows at a time into the same buffer: the ring starts afresh at each
// chunk, and rows of a window never mix two chunks.
TYPED_TEST(MeanFilterRows, TallImagesFramedInChunks) {
    using T = typename TypeParam::PixelType;
    const NumImage<T> src = Pixels<T>(100, 4096, 77);
    for (const Mask<int>& mask : {korv_test::MaskOf(5, 1, 0, 2, {1, 1, 1, 0, 1}), korv_test::RandomMask(3, 5, 4)}) {
        ExpectCellByCell(src, EdgeExtend, mask, "extended");
        ExpectCellByCell(src, EdgeRemove, mask, "removed");
    }
}

}  // namespace mean_filter_rows_test
