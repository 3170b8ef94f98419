#include <gtest/gtest.h>

#include <vector>

#include "ops/focus/focus_measure.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::GridOf;

namespace {
// An 8 x 8 checkerboard of 0 and 200 with a brighter corner block: energy at every frequency.
std::vector<double> FocusFixture() {
    std::vector<double> v;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) v.push_back((x + y) % 2 == 0 ? 200.0 : (x < 3 && y < 3 ? 90.0 : 0.0));
    return v;
}
}  // namespace

TEST(InFocusValue, PowerOutsideTheDisk) {
    const auto bytes = GridOf<ByteImage>(8, 8, FocusFixture());
    const auto doubles = GridOf<DoubleImage>(8, 8, FocusFixture());
    // The same pixels give the same value whatever their type.
    EXPECT_EQ(InFocusValue(bytes, 2), InFocusValue(doubles, 2));
    // A disk that covers every pixel leaves the mask all 1: the total power, the most there is;
    // a larger disk of low frequencies leaves less out.
    const double total = InFocusValue(doubles, 100);
    EXPECT_GT(total, 0.0);
    EXPECT_GT(total, InFocusValue(doubles, 1));
    EXPECT_GT(InFocusValue(doubles, 1), InFocusValue(doubles, 3));
    // A disk that covers no pixel leaves the mask all 0.
    EXPECT_EQ(InFocusValue(doubles, -5), 0.0);
}

TEST(InFocusValue, ErrorsOfTheStepsItCalls) {
    const ByteImage empty;
    EXPECT_EQ(ErrorOf([&] { InFocusValue(empty, 1); }), "[CosineWindow] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { InFocusValue(GridOf<FloatImage>(6, 6, {}), 1); }),
              "[FastFourierT] height and width should be power of two");
    EXPECT_EQ(ErrorOf([&] { InFocusValue(GridOf<Int16Image>(8, 16, {}), 1); }), "[FastFourierT] height != width");
}
