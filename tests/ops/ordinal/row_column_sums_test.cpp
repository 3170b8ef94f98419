#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "ops/ordinal/row_column_sums.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::GridOf;
using korv_test::GridValues;
using korv_test::ValuesOfGrid;

namespace {
struct LineSumCase {
    const char* what;
    ImageType type;
    std::int32_t h, w;
    std::vector<double> src;
    GridValues columns, rows;
};

// Both projections of one fixture; dest starts with another size.
std::pair<GridValues, GridValues> BothSums(const LineSumCase& c) {
    std::pair<GridValues, GridValues> out;
    korv_test::WithOrdClass(c.type, [&](auto cls) {
        using Img = typename decltype(cls)::type;
        const auto src = GridOf<Img>(c.h, c.w, c.src);
        Img cols(3, 3), rows(2, 5);
        SumColumns(src, cols);
        SumRows(src, rows);
        out = {ValuesOfGrid(cols), ValuesOfGrid(rows)};
    });
    return out;
}
}  // namespace

TEST(RowColumnSums, SumsKeptInThePixelType) {
    const std::vector<LineSumCase> cases = {
        {"byte column wraps", ImageType::Byte, 3, 1, {200, 100, 10}, {1, 1, {54}}, {3, 1, {200, 100, 10}}},
        {"int8 column wraps", ImageType::Int8, 2, 1, {100, 100}, {1, 1, {-56}}, {2, 1, {100, 100}}},
        {"int16 row wraps", ImageType::Int16, 1, 2, {30000, 30000}, {1, 2, {30000, 30000}}, {1, 1, {-5536}}},
        {"int32 wraps", ImageType::Int32, 1, 2, {2147483647, 2}, {1, 2, {2147483647, 2}}, {1, 1, {-2147483647}}},
        {"float adds one pixel at a time", ImageType::Float, 1, 3, {16777216, 1, 1},
         {1, 3, {16777216, 1, 1}}, {1, 1, {16777216}}},
        {"double row", ImageType::Double, 1, 3, {16777216, 1, 1}, {1, 3, {16777216, 1, 1}}, {1, 1, {16777218}}},
        {"float columns in top-to-bottom order", ImageType::Float, 3, 1, {16777216, 1, 1},
         {1, 1, {16777216}}, {3, 1, {16777216, 1, 1}}},
        {"2 x 3 grid", ImageType::Int16, 2, 3, {1, 2, 3, 10, 20, 30}, {1, 3, {11, 22, 33}}, {2, 1, {6, 60}}},
    };
    for (const auto& c : cases) {
        const auto [columns, rows] = BothSums(c);
        EXPECT_EQ(columns, c.columns) << c.what;
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

// A sum starts from positive zero, so a single negative zero comes out positive.
TEST(RowColumnSums, NegativeZeroComesOutPositive) {
    const auto src = GridOf<DoubleImage>(1, 1, {-0.0});
    DoubleImage cols, rows;
    SumColumns(src, cols);
    SumRows(src, rows);
    EXPECT_FALSE(std::signbit(cols.GetFirstPixelPtr()[0]));
    EXPECT_FALSE(std::signbit(rows.GetFirstPixelPtr()[0]));
}

TEST(RowColumnSums, Refusals) {
    FloatImage empty, dest(2, 2);
    EXPECT_EQ(ErrorOf([&] { SumColumns(empty, dest); }), "[SumColumns] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { SumRows(empty, dest); }), "[SumRows] src is not initialised");
    auto same = GridOf<FloatImage>(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(ErrorOf([&] { SumColumns(same, same); }), "[SumColumns] src and dest are the same image");
    EXPECT_EQ(ErrorOf([&] { SumRows(same, same); }), "[SumRows] src and dest are the same image");
    EXPECT_EQ(ValuesOfGrid(same), (GridValues{2, 2, {1, 2, 3, 4}}));
    EXPECT_EQ(dest.GetHeight(), 2);
}

template <class Img>
class RowColumnSumThreads : public ::testing::Test {};
using RowColumnSumClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(RowColumnSumThreads, RowColumnSumClasses);

// The real sums keep their order whatever the split, so all threads give the serial bits; wide
// enough that a column band is cut between pieces.
TYPED_TEST(RowColumnSumThreads, SameResultOnOneAndOnAllThreads) {
    const auto src = korv_test::VariedGrid<TypeParam>(301, 4500);
    TypeParam cs, rs, cp, rp;
    {
        const korv_test::ParallelMode one(false);
        SumColumns(src, cs);
        SumRows(src, rs);
    }
    {
        const korv_test::ParallelMode all(true);
        SumColumns(src, cp);
        SumRows(src, rp);
    }
    EXPECT_EQ(ValuesOfGrid(cs), ValuesOfGrid(cp));
    EXPECT_EQ(ValuesOfGrid(rs), ValuesOfGrid(rp));
    // And the serial float result is the one of plain sequential addition.
    using P = typename TypeParam::PixelType;
    if constexpr (std::is_floating_point_v<P>) {
        P first = 0;
        for (std::int32_t x = 0; x < src.GetWidth(); ++x) first += src.PixelAt(x, 0);
        EXPECT_EQ(rs.GetFirstPixelPtr()[0], first);
        for (const std::int32_t x : {7, 4099}) {  // in the first column band and in the second
            P column = 0;
            for (std::int32_t y = 0; y < src.GetHeight(); ++y) column += src.PixelAt(x, y);
            EXPECT_EQ(cs.GetFirstPixelPtr()[x], column) << x;
        }
    }
}

// Column sums on one to eight threads, against plain per-column addition: fewer rows than the
// threads' bands, single rows and columns, widths on and off the column groups and the vector
// width, and real images holding NaN, infinities and denormals.
TYPED_TEST(RowColumnSumThreads, ColumnSumsEqualPlainAdditionOnAnyThreads) {
    using P = typename TypeParam::PixelType;
    auto plain = [](const TypeParam& src, std::int32_t x) {
        if constexpr (std::is_floating_point_v<P>) {
            P s = 0;
            for (std::int32_t y = 0; y < src.GetHeight(); ++y) s += src.PixelAt(x, y);
            return s;
        } else {
            std::uint32_t s = 0;
            for (std::int32_t y = 0; y < src.GetHeight(); ++y) s += static_cast<std::uint32_t>(src.PixelAt(x, y));
            return static_cast<P>(s);
        }
    };
    const int saved = omp_get_max_threads();
    for (const auto& [h, w] : {std::pair{1, 1}, {1, 37}, {3, 5}, {5, 1}, {33, 17}, {9, 64}, {9, 65}, {70, 200}, {257, 131}}) {
        auto src = korv_test::VariedGrid<TypeParam>(h, w);
        if constexpr (std::is_floating_point_v<P>) {
            P* px = src.GetFirstPixelPtr();
            const P odd[] = {std::numeric_limits<P>::quiet_NaN(), std::numeric_limits<P>::infinity(),
                             -std::numeric_limits<P>::infinity(), std::numeric_limits<P>::denorm_min()};
            for (std::int64_t i = 0; i < src.NrPixels(); i += 7) px[i] = odd[(i / 7) % 4];
        }
        // Shared by the team; and kept on the calling thread as a small loop is (its first piece
        // and the rest, then its pace known the whole image in one range).
        for (int threads : {1, 2, 3, 8}) {
            omp_set_num_threads(threads);
            for (const bool kept : {false, true}) {
                const korv_test::ParallelMode all(true);
                if (kept) SetSmallLoopLimit(std::int64_t{1} << 40);
                for (int run = 0; run < (kept ? 2 : 1); ++run) {
                    TypeParam cols;
                    SumColumns(src, cols);
                    ASSERT_EQ(cols.GetWidth(), w);
                    for (std::int32_t x = 0; x < w; ++x) {
                        const P want = plain(src, x), got = cols.GetFirstPixelPtr()[x];
                        // Bit for bit, except that which NaN an addition of two NaNs keeps is the
                        // compiler's choice of operand order.
                        const bool bothNaN = want != want && got != got;
                        EXPECT_TRUE(bothNaN || std::memcmp(&want, &got, sizeof(P)) == 0)
                            << h << " x " << w << " column " << x << " threads " << threads << " kept " << kept;
                    }
                }
            }
        }
    }
    omp_set_num_threads(saved);
}
