/*
 * Compares the table entries with square roots computed in double.
 */
#include "base/sqrt_table.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SquareRootTab, RoundedHalfUp) {
    using QZ_LUTs::SquareRootTab;
    EXPECT_EQ(SquareRootTab[0], 0);
    EXPECT_EQ(SquareRootTab[2], 1);
    EXPECT_EQ(SquareRootTab[3], 2);
    // The root is about 178.88; adding 0.5 and truncating gives 179.
    EXPECT_EQ(SquareRootTab[31999], 179);
    for (int i = 0; i < QZ_LUTs::kSquareRootTabSize; ++i)
        ASSERT_EQ(SquareRootTab[static_cast<std::size_t>(i)], static_cast<int>(std::sqrt(static_cast<double>(i)) + 0.5))
            << i;
}
