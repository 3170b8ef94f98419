/*
 * Checks line operations on small grids with hand-computed answers: counting threshold crossings,
 * and finding how far the first qualifying pixel or the first edge lies from a chosen side. Column
 * operations and the Top and Bottom views give one row of results, row operations and the Left and
 * Right views give one column. Where a table names the pixel type, its data is held as doubles and
 * turned into pixels inside a WithOrdClass callback. The refusal tests compare whole message
 * texts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ops/ordinal/line_transitions.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::GridOf;
using korv_test::GridValues;
using korv_test::kNaN;
using korv_test::ValuesOfGrid;

namespace {
// The column counts of a one-column fixture and the row counts of the same values as a row.
struct CrossingCase {
    const char* what;
    ImageType type;
    std::vector<double> line;
    double threshold;
    double count;
};

// Runs one line through both forms, first as an n x 1 grid whose single column is counted, then as
// a 1 x n grid whose single row is counted. The callback leaves its answer in `out` because the
// image class is known only inside it. Each result image holds one pixel, which at(0) reads.
std::pair<double, double> CrossingsBothWays(const CrossingCase& c) {
    std::pair<double, double> out;
    korv_test::WithOrdClass(c.type, [&](auto cls) {
        using Img = typename decltype(cls)::type;
        using P = typename Img::PixelType;
        const auto n = static_cast<std::int32_t>(c.line.size());
        Img cols, rows;
        TransitionsColumns(GridOf<Img>(n, 1, c.line), cols, korv_test::Px<P>(c.threshold));
        TransitionsRows(GridOf<Img>(1, n, c.line), rows, korv_test::Px<P>(c.threshold));
        out = {ValuesOfGrid(cols).values.at(0), ValuesOfGrid(rows).values.at(0)};
    });
    return out;
}

// With a threshold that separates a from b, n values give n - 1 crossings. That is how the table
// reaches counts too large for a byte: 300 values cross 299 times, and 299 - 256 = 43.
std::vector<double> Alternating(int n, double a, double b) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(i % 2 == 0 ? a : b);
    return v;
}
}  // namespace

// A crossing is a pair of neighbours of which exactly one is strictly below the threshold. With
// {5, 10, 10} and threshold 10 the pixels are below, not below, not below, so there is one
// crossing. A comparison with NaN is false, so a NaN counts as not below, whether it is the pixel
// or the threshold.
TEST(Transitions, CrossingsOfTheThreshold) {
    const std::vector<CrossingCase> cases = {
        {"down and up", ImageType::Int16, {10, 20, 10}, 15, 2},
        {"equal is not below", ImageType::Int16, {5, 10, 10}, 10, 1},
        {"equal is not below, going down", ImageType::Float, {10, 10, 5}, 10, 1},
        {"one pixel has none", ImageType::Double, {1}, 5, 0},
        {"byte count wraps: 299 stores 43", ImageType::Byte, Alternating(300, 0, 255), 128, 43},
        {"int8 count wraps: 200 stores -56", ImageType::Int8, Alternating(201, -100, 100), 0, -56},
        {"no byte is below 0", ImageType::Byte, {0, 9, 0}, 0, 0},
        {"an int8 -1 is below 0", ImageType::Int8, {-1, 0, -1}, 0, 2},
        {"a NaN pixel is not below", ImageType::Float, {1, kNaN, 1}, 2, 2},
        {"a NaN threshold has nothing below", ImageType::Double, {1, 5, 1}, kNaN, 0},
    };
    for (const auto& c : cases) {
        const auto [columns, rows] = CrossingsBothWays(c);
        EXPECT_EQ(columns, c.count) << c.what;
        EXPECT_EQ(rows, c.count) << c.what;
    }
}

TEST(Transitions, ShapesAndRefusals) {
    const auto src = GridOf<ByteImage>(2, 3, {0, 9, 0, 9, 9, 0});
    // The destinations start at 5 x 5 so that the checks also show them taking the result's shape,
    // 1 x 3 for the columns and 2 x 1 for the rows.
    ByteImage cols(5, 5), rows(5, 5);
    TransitionsColumns<unsigned char>(src, cols, 5);
    TransitionsRows<unsigned char>(src, rows, 5);
    // Column 0 holds 0, 9 and crosses 5 once; columns 1 and 2 hold 9, 9 and 0, 0 and never cross.
    // Row 0 holds 0, 9, 0 and crosses twice.
    EXPECT_EQ(ValuesOfGrid(cols), (GridValues{1, 3, {1, 0, 0}}));
    EXPECT_EQ(ValuesOfGrid(rows), (GridValues{2, 1, {2, 1}}));

    ByteImage empty, same = GridOf<ByteImage>(1, 1, {});
    EXPECT_EQ(ErrorOf([&] { TransitionsColumns<unsigned char>(empty, cols, 0); }),
              "[TransitionsColumns] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { TransitionsRows<unsigned char>(empty, cols, 0); }), "[TransitionsRows] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { TransitionsColumns<unsigned char>(same, same, 0); }),
              "[TransitionsColumns] src and dest are the same image");
    EXPECT_EQ(ErrorOf([&] { TransitionsRows<unsigned char>(same, same, 0); }),
              "[TransitionsRows] src and dest are the same image");
}

TEST(FindFirstTransitions, DistancesFromEverySide) {
    // Column 0 qualifies in row 0, column 1 only in its last row, column 2 never.
    const auto src = GridOf<Int16Image>(3, 3, {7, 0, 0, 0, 0, 0, 0, 7, 0});
    struct Case {
        ViewPoint view;
        ObjectBrightness brightness;
        short threshold;
        GridValues expected;
    };
    // Both comparisons include the threshold: bright means at least 7 here, dark at most. The
    // distance counts from the viewing side, starting at 0, and a line without a match gives its
    // full length. Column 0 has its 7 in row 0, so it is 0 from the top and 2 from the bottom;
    // column 2 has none and gives 3.
    const Case cases[] = {
        {ViewPoint::Top, ObjectBrightness::BrightObject, 7, {1, 3, {0, 2, 3}}},
        {ViewPoint::Bottom, ObjectBrightness::BrightObject, 7, {1, 3, {2, 0, 3}}},
        {ViewPoint::Left, ObjectBrightness::BrightObject, 7, {3, 1, {0, 3, 1}}},
        {ViewPoint::Right, ObjectBrightness::BrightObject, 7, {3, 1, {2, 3, 1}}},
        {ViewPoint::Top, ObjectBrightness::DarkObject, 0, {1, 3, {1, 0, 0}}},
        {ViewPoint::Left, ObjectBrightness::DarkObject, 7, {3, 1, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        Int16Image dest;
        FindFirstTransitions(src, dest, c.threshold, c.view, c.brightness);
        EXPECT_EQ(ValuesOfGrid(dest), c.expected) << static_cast<int>(c.view);
    }

    // Comparisons in the pixel type's terms; a NaN line has no pixel of interest.
    ByteImage bytes = GridOf<ByteImage>(1, 2, {100, 250}), bd;
    // 250 must compare as unsigned: read as a signed byte it would be -6, below 200, and the
    // answer would be the line length 2.
    FindFirstTransitions<unsigned char>(bytes, bd, 200, ViewPoint::Left, ObjectBrightness::BrightObject);
    EXPECT_EQ(ValuesOfGrid(bd).values, std::vector<double>{1});
    Int8Image signedBytes = GridOf<Int8Image>(1, 2, {0, -5}), sd;
    FindFirstTransitions<char>(signedBytes, sd, -3, ViewPoint::Left, ObjectBrightness::DarkObject);
    EXPECT_EQ(ValuesOfGrid(sd).values, std::vector<double>{1});
    FloatImage nans = GridOf<FloatImage>(1, 3, {kNaN, kNaN, kNaN}), nd;
    FindFirstTransitions(nans, nd, 0.0f, ViewPoint::Right, ObjectBrightness::DarkObject);
    EXPECT_EQ(ValuesOfGrid(nd).values, std::vector<double>{3});

    // One image as source and destination is read before it is replaced.
    auto self = GridOf<Int16Image>(2, 2, {0, 7, 7, 0});
    // Unlike the two crossing counts, which refuse it, this operation accepts its source as
    // destination. Column 0 holds 0, 7 and gives 1, column 1 holds 7, 0 and gives 0.
    FindFirstTransitions<short>(self, self, 7, ViewPoint::Top, ObjectBrightness::BrightObject);
    EXPECT_EQ(ValuesOfGrid(self), (GridValues{1, 2, {1, 0}}));
}

// The strength of a pixel is the magnitude of the difference between its two neighbours along the
// line, and an edge needs at least minEdge. In {10, 10, 10, 50, 50} pixels 2 and 3 both see 10 and
// 50, a strength of 40, so the edge is 2 from the left and 1 from the right.
TEST(FindFirstEdges, EdgeStrengthsInThePixelArithmetic) {
    struct Case {
        const char* what;
        ImageType type;
        std::vector<double> row;
        double minEdge;
        ViewPoint view;
        double expected;
    };
    const std::vector<Case> cases = {
        {"strengths 0 0 40 40 0 from the left", ImageType::Int16, {10, 10, 10, 50, 50}, 40, ViewPoint::Left, 2},
        {"and from the right", ImageType::Int16, {10, 10, 10, 50, 50}, 40, ViewPoint::Right, 1},
        {"a byte difference of -1 arrives as 255", ImageType::Byte, {49, 50, 50}, 40, ViewPoint::Left, 0},
        {"real values are truncated first", ImageType::Float, {0.2, 0.9, 0.9, 0.1}, 0.5, ViewPoint::Left, 4},
        {"1 - 3 is a strength of 2", ImageType::Double, {1.5, 2.7, 3.9}, 2, ViewPoint::Left, 1},
        {"an int8 difference of 128 is -128, whose magnitude stays negative", ImageType::Int8, {100, 100, -28}, 1,
         ViewPoint::Left, 3},
        {"no edge gives the line length", ImageType::Int32, {3, 3, 3}, 1, ViewPoint::Left, 3},
    };
    for (const auto& c : cases) {
        korv_test::WithOrdClass(c.type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using P = typename Img::PixelType;
            const auto src = GridOf<Img>(1, static_cast<std::int32_t>(c.row.size()), c.row);
            Img dest;
            FindFirstEdges(src, dest, korv_test::Px<P>(c.minEdge), c.view);
            EXPECT_EQ(ValuesOfGrid(dest).values, std::vector<double>{c.expected}) << c.what;
        });
    }
}

TEST(FindFirstEdges, ColumnsAndTheSourceAsDestination) {
    // Vertical edges: strength |above - below| with the border pixel standing in.
    auto img = GridOf<FloatImage>(4, 2, {0, 5, 0, 5, 10, 5, 10, 5});
    FindFirstEdges(img, img, 5.0f, ViewPoint::Top);
    EXPECT_EQ(ValuesOfGrid(img), (GridValues{1, 2, {1, 4}}));
}

TEST(FirstPixelOperations, BackAndFrontAreRefusedBeforeDestChanges) {
    const auto src = GridOf<DoubleImage>(2, 2, {});
    // The 9 in a 1 x 1 image is a marker: a refused call that had already resized or written dest
    // would change its shape or value.
    DoubleImage dest = GridOf<DoubleImage>(1, 1, {9}), empty;
    for (const auto view : {ViewPoint::Back, ViewPoint::Front}) {
        EXPECT_EQ(ErrorOf([&] { FindFirstTransitions(src, dest, 0.0, view, ObjectBrightness::BrightObject); }),
                  "[FindFirstTransitions] vieuwpoints Front and Back have no meaning for this operator");
        EXPECT_EQ(ErrorOf([&] { FindFirstEdges(src, dest, 0.0, view); }),
                  "[FindFirstEdges] vieuwpoint Front and Back have no meaning for this operator");
    }
    EXPECT_EQ(ValuesOfGrid(dest), (GridValues{1, 1, {9}}));
    // Both faults are present here, an empty source and a meaningless view, so the message shows
    // that the source is checked first.
    EXPECT_EQ(ErrorOf([&] { FindFirstTransitions(empty, dest, 0.0, ViewPoint::Back, ObjectBrightness::BrightObject); }),
              "[FindFirstTransitions] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { FindFirstEdges(empty, dest, 0.0, ViewPoint::Back); }),
              "[FindFirstEdges] src is not initialised");
}
