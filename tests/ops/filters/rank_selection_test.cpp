// The median and nth filters against a plain sort at every position: windows of 9 and 25 cells
// (their networks fixed at compile time), other small windows (a network built at run time) and
// larger ones, rows shorter and longer than a vector and not a whole number of vectors, every
// rank of the 9-cell windows, and the values that order badly (NaN, -0) or sit at the ends of
// the type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/borders_draw/borders.h"
#include "ops/filters/nth_range_filters.h"
#include "ops/filters/rank_filters.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class Img>
class RankSelectionTest : public ::testing::Test {};
TYPED_TEST_SUITE(RankSelectionTest, korv_test::OrdinalImageClasses);

// Values over the whole type: every value of an 8-bit type, the ends and random values of the
// wider integers, and for reals infinities, denormals, the largest finite values, zeros and
// many ties; no NaN and no -0.
template <class Img>
Img RankSelectionValues(int height, int width, unsigned seed) {
    using T = typename Img::PixelType;
    using Lim = std::numeric_limits<T>;
    std::mt19937 gen(seed);
    Img img(height, width);
    T* p = img.GetFirstPixelPtr();
    const std::int64_t n = img.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) {
        if constexpr (sizeof(T) == 1) {
            p[i] = static_cast<T>(i < 256 ? i : static_cast<std::int64_t>(gen() % 256));
        } else if constexpr (std::is_integral_v<T>) {
            const T ends[] = {Lim::min(), Lim::max(), T(0), T(-1), T(1)};
            p[i] = gen() % 8 == 0 ? ends[gen() % 5] : static_cast<T>(gen());
        } else {
            const T specials[] = {Lim::infinity(), -Lim::infinity(), Lim::denorm_min(), -Lim::denorm_min(),
                                  Lim::max(),      Lim::lowest(),     Lim::min(),        T(0)};
            p[i] = gen() % 4 == 0 ? specials[gen() % 8]
                                  : static_cast<T>(static_cast<int>(gen() % 41) - 20) / T(8);
        }
    }
    if constexpr (sizeof(T) == 1) std::shuffle(p, p + n, gen);
    return img;
}

// The plain reference: the sorted window's value at `rank`, or the selection's where the window
// holds NaN or -0, for EdgeExtend through the framed copy.
template <class T>
NumImage<T> RankReference(const NumImage<T>& src, FixEdge edge, const Mask<int>& mask, int rank) {
    auto at = [rank](std::vector<T>& picked, const auto&, T) {
        const bool plain = std::none_of(picked.begin(), picked.end(),
                                        [](T v) { return std::isnan(double(v)) || (v == T(0) && std::signbit(double(v))); });
        if (plain) std::sort(picked.begin(), picked.end());
        else std::nth_element(picked.begin(), picked.begin() + rank, picked.end());
        return picked[static_cast<std::size_t>(rank)];
    };
    if (edge != EdgeExtend) return korv_test::Reference(src, edge, mask, at);
    NumImage<T> framed;
    ExtendBorder(src, framed, mask);
    return korv_test::Reference(framed, EdgeRemove, mask, at);
}

struct RankWindow {
    const char* name;
    Mask<int> mask;
    bool everyRank;  // every rank through NthFilter, else the median and the middle rank
};

std::vector<RankWindow> RankWindows() {
    std::vector<int> nine(15, 0);  // 9 cells scattered over 3 x 5, origin off centre
    for (int i : {0, 2, 4, 5, 7, 9, 11, 12, 14}) nine[static_cast<std::size_t>(i)] = 1;
    return {
        {"3x3", Mask<int>(3, 3, 1), true},
        {"9 of 3x5", Mask<int>(3, 5, 4, 0, nine), true},
        {"5x5", Mask<int>(5, 5, 1), false},
        {"random 3x4", korv_test::RandomMask(3, 4, 11), true},
        {"1x2", Mask<int>(1, 2, 1), true},
        {"7x7", Mask<int>(7, 7, 1), false},
        {"9x9", Mask<int>(9, 9, 1), false},
        {"21x21", Mask<int>(21, 21, 1), false},  // 8-bit values: one histogram per column
    };
}

// Widths around every type's vector on every build: 16 to 64 bytes hold 2 to 64 pixels.
const int kRankWidths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 130};

TYPED_TEST(RankSelectionTest, EveryRankMatchesTheSortAtEveryWidth) {
    using T = typename TypeParam::PixelType;
    for (const RankWindow& window : RankWindows()) {
        const int n = static_cast<int>(
            std::count_if(window.mask.values.begin(), window.mask.values.end(), [](int v) { return v != 0; }));
        std::vector<int> ranks = {n / 2};
        if (window.everyRank)
            for (int r = 0; r < n; ++r)
                if (r != n / 2) ranks.push_back(r);
        for (int width : kRankWidths) {
            const TypeParam src = RankSelectionValues<TypeParam>(window.mask.height + 3, width, width * 7 + n);
            for (FixEdge edge : {EdgeExtend, EdgeRemove}) {
                if (edge == EdgeRemove && width < window.mask.width) continue;
                const std::string where =
                    std::string(window.name) + " width " + std::to_string(width) + " edge " + std::to_string(edge);
                // The median's reference serves its rank through NthFilter too.
                const NumImage<T> middle = RankReference<T>(src, edge, window.mask, n / 2);
                TypeParam median;
                MedianFilter(src, median, edge, window.mask);
                EXPECT_TRUE(korv_test::SameBytes(median, middle)) << "median " << where;
                for (int rank : ranks) {
                    TypeParam nth;
                    NthFilter(src, nth, rank + 1, edge, window.mask);
                    EXPECT_TRUE(korv_test::SameBytes(nth, rank == n / 2 ? middle : RankReference<T>(src, edge, window.mask, rank)))
                        << "rank " << rank << " " << where;
                }
            }
        }
    }
}

// NaN and -0 in some windows: those positions take the selection's value, the rest of the same
// rows the sort's; in rows shorter than a vector, in whole vectors and in the last part vector.
template <class Img>
void ExpectRanksOfSpecialRealsAsSelected() {
    using T = typename Img::PixelType;
    for (int width : {5, 40, 77}) {
        Img src = korv_test::RandomImage<Img>(12, width, static_cast<unsigned>(width), -3, 3);
        src.PixelAt(width / 2, 3) = std::numeric_limits<T>::quiet_NaN();
        src.PixelAt(width - 1, 6) = std::numeric_limits<T>::quiet_NaN();
        for (int x = 0; x < width; x += 4) src.PixelAt(x, 1) = T(-0.0);
        for (const RankWindow& window : RankWindows()) {
            const int n = static_cast<int>(
                std::count_if(window.mask.values.begin(), window.mask.values.end(), [](int v) { return v != 0; }));
            if (width < window.mask.width || src.GetHeight() < window.mask.height) continue;
            for (int rank : {0, n / 2, n - 1}) {
                Img nth;
                NthFilter(src, nth, rank + 1, EdgeRemove, window.mask);
                EXPECT_TRUE(korv_test::SameBytes(nth, RankReference<T>(src, EdgeRemove, window.mask, rank)))
                    << typeid(T).name() << " " << window.name << " rank " << rank << " width " << width;
            }
            Img median;
            MedianFilter(src, median, EdgeExtend, window.mask);
            EXPECT_TRUE(korv_test::SameBytes(median, RankReference<T>(src, EdgeExtend, window.mask, n / 2)))
                << typeid(T).name() << " median " << window.name << " width " << width;
        }
    }
}

// A window of more cells than 16-bit counts hold keeps the single sliding histogram.
TEST(RankSelection, AWindowBeyondSixteenBitCountsMatchesTheSort) {
    const Mask<int> mask(257, 257, 1);
    const int rank = 257 * 257 / 2;
    const ByteImage bytes = RankSelectionValues<ByteImage>(259, 261, 3);
    ByteImage median;
    MedianFilter(bytes, median, EdgeRemove, mask);
    EXPECT_TRUE(korv_test::SameBytes(median, RankReference<unsigned char>(bytes, EdgeRemove, mask, rank)));
    const Int8Image chars = RankSelectionValues<Int8Image>(258, 259, 4);
    Int8Image charMedian;
    MedianFilter(chars, charMedian, EdgeRemove, mask);
    EXPECT_TRUE(korv_test::SameBytes(charMedian, RankReference<char>(chars, EdgeRemove, mask, rank)));
}

// Rows wide enough that the border frame is built a chunk of rows at a time: the histograms per
// column start again at every chunk and give the framed copy's medians.
TEST(RankSelection, ColumnHistogramsAcrossChunksOfFramedRows) {
    const Mask<int> mask(9, 9, 1);
    const ByteImage src = RankSelectionValues<ByteImage>(170, 3700, 5);
    ByteImage framed, want, got;
    ExtendBorder(src, framed, mask);
    MedianFilter(framed, want, EdgeRemove, mask);
    MedianFilter(src, got, EdgeExtend, mask);
    EXPECT_TRUE(korv_test::SameBytes(got, want));
}

// Stripes of dark and bright values, each wider than the window, under an 11 x 11 window at
// ranks from the lowest to the highest: the selected value's group of 16 values leaves for
// another and comes back, after fewer positions than the window is wide (at a stripe's edge) and
// after more (a whole stripe on). Both 8-bit types, every rank against the sort.
TEST(RankSelection, ColumnHistogramsFollowTheSelectionAcrossStripes) {
    const Mask<int> mask(11, 11, 1);
    const int n = 11 * 11;
    auto striped = []<class Img>(Img img) {
        std::mt19937 gen(17);
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x) {
                const bool bright = (x / 27 + y / 30) % 2 == 1;
                const int v = bright ? 200 + static_cast<int>(gen() % 56) : static_cast<int>(gen() % 41);
                img.GetFirstPixelPtr()[static_cast<std::int64_t>(y) * img.GetWidth() + x] =
                    static_cast<typename Img::PixelType>(v);
            }
        return img;
    };
    const ByteImage bytes = striped(ByteImage(48, 160));
    const Int8Image chars = striped(Int8Image(48, 160));
    for (int rank : {0, n / 4, n / 2, n - 1}) {
        for (FixEdge edge : {EdgeExtend, EdgeRemove}) {
            ByteImage nth;
            NthFilter(bytes, nth, rank + 1, edge, mask);
            EXPECT_TRUE(korv_test::SameBytes(nth, RankReference<unsigned char>(bytes, edge, mask, rank)))
                << "bytes, rank " << rank << " edge " << edge;
            Int8Image charNth;
            NthFilter(chars, charNth, rank + 1, edge, mask);
            EXPECT_TRUE(korv_test::SameBytes(charNth, RankReference<char>(chars, edge, mask, rank)))
                << "Int8, rank " << rank << " edge " << edge;
        }
    }
}

TEST(RankSelection, WindowsWithNaNOrNegativeZeroTakeTheSelectionsValue) {
    ExpectRanksOfSpecialRealsAsSelected<FloatImage>();
    ExpectRanksOfSpecialRealsAsSelected<DoubleImage>();
}

}  // namespace
