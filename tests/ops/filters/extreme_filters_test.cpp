// The maximum and minimum filters against a plain per-pixel fold, bit for bit: image widths
// that end rows on every part of a vector, window widths and heights on both sides of the
// kernels' switches (one pass or spans along a row, one fold or the lower rows shared down the
// window, eight rows to a pass), and values crowded with ties, so that of equal values
// (0 and -0) the first in cell order must come out, with NaN and infinities for real pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ops/filters/extreme_filters.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;
using korv_test::MaskOf;

namespace {

template <class Img>
class ExtremeFilterTest : public ::testing::Test {};
TYPED_TEST_SUITE(ExtremeFilterTest, korv_test::OrdinalImageClasses);

// Pixels from a short list, so that ties are common: the type's extremes and, for real pixels,
// both zeros, NaN, the infinities and a denormal; for 8-bit pixels every value of the type.
template <class T>
std::vector<T> Palette() {
    using limits = std::numeric_limits<T>;
    std::vector<T> v = {limits::lowest(), limits::max(), T(0), T(1), T(-1), T(limits::max() - 1)};
    if constexpr (std::is_floating_point_v<T>) {
        v.insert(v.end(), {T(-0.0), T(-0.0), T(0), limits::quiet_NaN(), limits::infinity(), -limits::infinity(),
                           limits::denorm_min(), T(2.5)});
    } else if constexpr (sizeof(T) == 1) {
        for (int x = limits::lowest(); x <= limits::max(); ++x) v.push_back(static_cast<T>(x));
    } else {
        for (int x = -40; x <= 40; x += 7) v.push_back(static_cast<T>(x));
    }
    return v;
}

template <class Img>
Img PaletteImage(int height, int width, unsigned seed) {
    using T = typename Img::PixelType;
    const std::vector<T> palette = Palette<T>();
    std::mt19937 gen(seed);
    Img img(height, width);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = palette[gen() % palette.size()];
    return img;
}

// The fold as the filters define it: from the type's lowest (highest) finite value, a cell's
// pixel replaces the running value only when strictly greater (smaller), in cell order.
template <class T>
auto FoldOf(bool maximum) {
    return [maximum](const std::vector<T>& v, const std::vector<int>&, T) {
        T r = maximum ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
        for (T p : v)
            if (maximum ? p > r : p < r) r = p;
        return r;
    };
}

template <class T>
NumImage<T> Expected(const NumImage<T>& src, FixEdge edge, const Mask<int>& mask, bool maximum) {
    return edge == EdgeExtend ? korv_test::Reference<T>(korv_test::Framed<T>(src, mask), EdgeRemove, mask, FoldOf<T>(maximum))
                              : korv_test::Reference<T>(src, edge, mask, FoldOf<T>(maximum));
}

// The first pixel whose bits differ, or "" when all match.
template <class T>
std::string FirstDifference(const NumImage<T>& got, const NumImage<T>& want) {
    if (got.GetHeight() != want.GetHeight() || got.GetWidth() != want.GetWidth()) return "size differs";
    for (int y = 0; y < got.GetHeight(); ++y)
        for (int x = 0; x < got.GetWidth(); ++x) {
            const T a = got.PixelAt(x, y), b = want.PixelAt(x, y);
            if (std::memcmp(&a, &b, sizeof(T)) != 0)
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a) +
                       " instead of " + std::to_string(b);
        }
    return "";
}

template <class Img>
void ExpectBothMatch(const Img& src, FixEdge edge, const Mask<int>& mask, const std::string& what) {
    using T = typename Img::PixelType;
    for (bool maximum : {true, false}) {
        Img dest;
        if (maximum)
            MaximumFilter(src, dest, edge, mask);
        else
            MinimumFilter(src, dest, edge, mask);
        EXPECT_EQ(FirstDifference<T>(dest, Expected<T>(src, edge, mask, maximum)), "")
            << (maximum ? "MaximumFilter " : "MinimumFilter ") << what;
    }
}

std::string Describe(int h, int w, const Mask<int>& mask) {
    return std::to_string(h) + "x" + std::to_string(w) + " image, " + std::to_string(mask.height) + "x" +
           std::to_string(mask.width) + " mask";
}

Mask<int> Ones(int height, int width, int orgX, int orgY) {
    return MaskOf(height, width, orgX, orgY, std::vector<int>(static_cast<std::size_t>(height * width), 1));
}

std::vector<int> TailWidths() {
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    widths.insert(widths.end(), {127, 128, 129});
    return widths;
}

// Every image width against the two windows that take each path along a row and down it.
TYPED_TEST(ExtremeFilterTest, FullWindowsMatchTheFoldAtEveryRowLength) {
    const struct {
        int height, width, orgX, orgY;
    } windows[] = {{7, 7, 3, 3}, {9, 10, 0, 8}};
    for (const auto& m : windows) {
        const Mask<int> mask = Ones(m.height, m.width, m.orgX, m.orgY);
        for (int w : TailWidths()) {
            const TypeParam src = PaletteImage<TypeParam>(m.height + 4, w, static_cast<unsigned>(w));
            ExpectBothMatch(src, EdgeExtend, mask, Describe(m.height + 4, w, mask));
        }
    }
}

// Window shapes on both sides of each switch, one row and one column images among them, with
// every edge treatment, on one thread and on all (whose pieces start their windows afresh).
TYPED_TEST(ExtremeFilterTest, FullWindowShapesAndEdgesMatchTheFold) {
    const struct {
        int height, width, orgX, orgY;
    } windows[] = {{1, 1, 0, 0}, {1, 8, 7, 0}, {1, 9, 4, 0}, {4, 4, 1, 2}, {5, 3, 1, 1}, {3, 16, 8, 1},
                   {8, 1, 0, 7}, {9, 2, 1, 4}, {15, 15, 7, 7}, {16, 17, 3, 12}, {17, 33, 16, 0}};
    const struct {
        int height, width;
    } images[] = {{1, 1}, {1, 129}, {70, 1}, {40, 65}, {23, 31}};
    for (const auto& m : windows) {
        const Mask<int> mask = Ones(m.height, m.width, m.orgX, m.orgY);
        for (const auto& size : images) {
            const TypeParam src = PaletteImage<TypeParam>(size.height, size.width, 5u * size.width + size.height);
            for (FixEdge edge : {EdgeExtend, EdgeRemove, EdgeCopy, EdgeZero}) {
                if (edge != EdgeExtend && (size.height < m.height || size.width < m.width)) continue;
                for (bool parallel : {false, true}) {
                    korv_test::ParallelMode mode(parallel);
                    ExpectBothMatch(src, edge, mask,
                                    Describe(size.height, size.width, mask) + " edge " + std::to_string(edge) +
                                        (parallel ? " parallel" : " serial"));
                }
            }
        }
    }
}

// Masks with unselected cells fold cell by cell, eight cells to a pass: counts of selected cells
// below, at and above eight, at every row length.
TYPED_TEST(ExtremeFilterTest, PartialMasksMatchTheFoldAtEveryRowLength) {
    const Mask<int> masks[] = {
        MaskOf(3, 3, 1, 1, {0, 1, 0, 1, 1, 1, 0, 1, 0}),
        MaskOf(3, 4, 0, 2, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0}),
        korv_test::RandomMask(5, 6, 3),
    };
    for (const Mask<int>& mask : masks)
        for (int w : TailWidths()) {
            const TypeParam src = PaletteImage<TypeParam>(7, w, 100u + static_cast<unsigned>(w));
            ExpectBothMatch(src, EdgeExtend, mask, Describe(7, w, mask));
        }
}

// Of the window's equal extremes, -0 and +0, the first in row-by-row cell order comes out: not
// the first down the columns, nor the first of the lower rows that two windows share.
TEST(ExtremeFilters, TheFirstOfEqualZerosInCellOrderStays) {
    const float n = -0.0f, p = 0.0f, l = -1.0f;
    // Row by row the first zero is +0 at (1, 0); column by column it would be -0 at (0, 5).
    const auto src = korv_test::ImageOf<FloatImage>(6, 2, {l, p, l, l, l, l, l, l, l, l, n, l});
    FloatImage dest;
    MaximumFilter(src, dest, EdgeRemove, Ones(6, 2, 0, 0));
    ASSERT_EQ(dest.GetWidth(), 1);
    EXPECT_FALSE(std::signbit(dest.PixelAt(0, 0)));
    // Windows of seven rows, two of them: the top row's -0 comes before the lower rows' +0 in
    // the first, the lower rows' +0 before the new bottom row's -0 in the second.
    std::vector<double> rows(8 * 8, -1.0);
    for (int x = 0; x < 8; ++x) rows[x] = -0.0, rows[6 * 8 + x] = 0.0, rows[7 * 8 + x] = -0.0;
    MaximumFilter(korv_test::ImageOf<FloatImage>(8, 8, rows), dest, EdgeRemove, Ones(7, 8, 0, 0));
    ASSERT_EQ(dest.GetHeight(), 2);
    EXPECT_TRUE(std::signbit(dest.PixelAt(0, 0)));
    EXPECT_FALSE(std::signbit(dest.PixelAt(0, 1)));
}

}  // namespace
