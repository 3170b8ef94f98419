/*
 * Checks XYCoordTabFromImage, which replaces a table with the coordinates of the pixels whose
 * value lies between two bounds, both included, and returns their number. One-row cases run
 * through the image class that matches their type, then a 2 x 2 image fixes the order of the
 * entries, and an empty image is refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/image_classes.h"
#include "ops/geometry/ordinal_coord_table.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

TEST(OrdinalCoordTable, PixelsInTheRange) {
    struct Case {
        ImageType type;
        std::vector<double> row;
        double low, high;
        XYCoordTab expected;
    };
    // Bounds in the wrong order (3 down to 1) match nothing, and NaN lies in no range.
    const Case cases[] = {
        {ImageType::Byte, {3, 5, 3, 7}, 3, 3, {{0, 0}, {2, 0}}},
        {ImageType::Int8, {100, 127, 99, -128}, 100, 127, {{0, 0}, {1, 0}}},
        {ImageType::Int16, {-5, 0, 5}, -5, 0, {{0, 0}, {1, 0}}},
        {ImageType::Int32, {1, 2, 3}, 3, 1, {}},
        {ImageType::Float, {korv_test::kNaN, 1.5, 2}, 0, 2, {{1, 0}, {2, 0}}},
        {ImageType::Double, {korv_test::kNaN, 7}, 8, 9, {}},
    };
    for (const Case& c : cases)
        korv_test::WithOrdClass(c.type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            using T = typename Img::PixelType;
            const Img img = korv_test::RowFrom<Img>(c.row);
            // Starts with stale entries, so appending to the table or leaving it alone would fail
            // the comparison.
            XYCoordTab tab{{9, 9}, {8, 8}};
            EXPECT_EQ(XYCoordTabFromImage(img, tab, korv_test::Px<T>(c.low), korv_test::Px<T>(c.high)),
                      static_cast<int>(c.expected.size()));
            EXPECT_EQ(tab, c.expected) << static_cast<int>(c.type);
        });
    // Rows from the top, columns from the left.
    const ByteImage square(2, 2);
    XYCoordTab tab;
    // 0 to 255 takes in every byte value, so the result does not depend on what square holds.
    EXPECT_EQ(XYCoordTabFromImage(square, tab, static_cast<unsigned char>(0), static_cast<unsigned char>(255)), 4);
    EXPECT_EQ(tab, (XYCoordTab{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    ByteImage empty;
    tab = {{1, 1}};
    EXPECT_EQ(ErrorOf([&] { XYCoordTabFromImage(empty, tab, static_cast<unsigned char>(0), static_cast<unsigned char>(1)); }),
              "[XYCoordTabFromImage] image is not initialised");
    // The refused call leaves the old entry in place.
    EXPECT_EQ(tab.size(), 1u);
}
