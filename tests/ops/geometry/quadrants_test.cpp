/*
 * Checks TranslateCyclic, which shifts an image with wrap-around on both axes, and SwapQuadrants,
 * which exchanges diagonal quadrants and equals a shift by half the width and height. Small tables
 * fix the direction of the shift. The broader tests compare against PlainShift, a pixel by pixel
 * version, over many widths, since a shifted row falls into two runs whose lengths depend on width
 * and shift. Both operations refuse an empty source and a source that is also the destination;
 * only SwapQuadrants needs even sizes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/image_classes.h"
#include "ops/geometry/quadrants.h"
#include "tests/ops/geometry/geometry_test_support.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::HasTag;
using korv_test::Tagged;

namespace {
template <class Img>
class QuadrantsTest : public ::testing::Test {};
TYPED_TEST_SUITE(QuadrantsTest, korv_test::AllImageClasses);

// The 2 x 3 image 1 2 3 / 4 5 6 shifted: its rows as one list.
std::vector<int> Shifted(XYCoord shift) {
    IntImage<int> src(2, 3), dest;
    for (int i = 0; i < 6; ++i) src.GetFirstPixelPtr()[i] = i + 1;
    TranslateCyclic(src, dest, shift);
    return korv_test::Values(dest);
}

// src shifted pixel by pixel: (x, y) lands on ((x + dx) mod width, (y + dy) mod height), for
// shifts in 0 .. size - 1.
template <class Img>
Img PlainShift(const Img& src, int dx, int dy) {
    // Negative shifts have to be reduced by the caller: % keeps the sign in C++, so (0 - 1) % w
    // would give the index -1.
    const int h = src.GetHeight(), w = src.GetWidth();
    Img dest(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dest.PixelAt((x + dx) % w, (y + dy) % h) = src.PixelAt(x, y);
    return dest;
}

template <class Img>
bool SameBytes(const Img& a, const Img& b) {
    // Equal sizes are checked first, so memcmp does not read past the shorter buffer.
    return a.GetBufSize() == b.GetBufSize() && std::memcmp(a.GetBuf(), b.GetBuf(), a.GetBufSize()) == 0;
}
}  // namespace

TYPED_TEST(QuadrantsTest, HalfSizeShiftEqualsQuadrantSwapAndTwiceRestores) {
    const auto src = Tagged<TypeParam>(4, 6);
    TypeParam swapped, shifted, back;
    SwapQuadrants(src, swapped);
    TranslateCyclic(src, shifted, XYCoord{3, 2});
    EXPECT_TRUE(swapped == shifted);
    // (3, 2) moves to ((3 + 3) mod 6, (2 + 2) mod 4) = (0, 0), which therefore holds tag 23, and
    // (0, 0) moves to (3, 2).
    EXPECT_TRUE(HasTag(swapped, 0, 0, 23) && HasTag(swapped, 3, 2, 0) && HasTag(swapped, 0, 2, 3));
    // Two half shifts add up to the full width and height, which is no shift at all.
    SwapQuadrants(swapped, back);
    EXPECT_TRUE(back == src);
}

TYPED_TEST(QuadrantsTest, ShiftsOfAnySizeActAsTheirRemainders) {
    const auto src = Tagged<TypeParam>(7, 5);
    TypeParam big, small;
    // The smallest int is written as a difference because 2147483648 does not fit an int. These
    // extremes would overflow if a size or coordinate were added before the remainder is taken.
    for (XYCoord s : {XYCoord{-1000000, 1000000}, XYCoord{1000000, -1}, XYCoord{-2147483647 - 1, 2147483647}}) {
        TranslateCyclic(src, big, s);
        // Adding the size after the first % makes a negative remainder positive: -2147483648 % 5 =
        // -3, then (-3 + 5) % 5 = 2.
        TranslateCyclic(src, small, XYCoord{((s.x % 5) + 5) % 5, ((s.y % 7) + 7) % 7});
        EXPECT_TRUE(big == small) << s.x << "," << s.y;
    }
    // A single pixel stays put whatever the shift, as each remainder by 1 is 0.
    const auto one = Tagged<TypeParam>(1, 1, 4);
    TranslateCyclic(one, big, XYCoord{-3, 8});
    EXPECT_TRUE(big == one);
}

// Row runs from one pixel to several 64-byte vectors, starting anywhere in a line; compared byte
// for byte (the fourth byte of a colour pixel too).
TYPED_TEST(QuadrantsTest, RunsOfEveryLengthMatchAPlainShift) {
    for (int width : {1, 2, 3, 17, 63, 64, 65, 130, 200}) {
        const auto src = Tagged<TypeParam>(3, width, 7);
        // The row splits into runs of width - dx and dx pixels: width 65 with dx = 32 gives 33 and
        // 32, and dx = 0 leaves one whole run.
        for (int dx : {0, 1, width / 2, width - 1}) {
            TypeParam dest;
            TranslateCyclic(src, dest, XYCoord{dx, 2});
            EXPECT_TRUE(SameBytes(dest, PlainShift(src, dx, 2))) << width << " " << dx;
        }
        // SwapQuadrants refuses odd widths; the height of 4 below is even already.
        if (width % 2 != 0) continue;
        const auto even = Tagged<TypeParam>(4, width, 3);
        TypeParam swapped;
        SwapQuadrants(even, swapped);
        EXPECT_TRUE(SameBytes(swapped, PlainShift(even, width / 2, 2))) << width;
    }
}

// Runs of every length from none to past two 64-byte vectors, whatever the pixel size: one row,
// one column and three rows of widths 1 to 70 and around 128, shifted by one, half and all but
// one column; quadrant swaps of the even ones, and the odd ones refused.
TYPED_TEST(QuadrantsTest, EveryRowWidthMatchesAPlainShift) {
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    for (int w : {127, 128, 129}) widths.push_back(w);
    for (int w : widths) {
        for (HeightWidth size : {HeightWidth(1, w), HeightWidth(w, 1), HeightWidth(3, w), HeightWidth(2, w)}) {
            const auto src = Tagged<TypeParam>(size.height, size.width, 5);
            TypeParam dest;
            for (int dx : {1, size.width / 2, size.width - 1}) {
                // The real call gets the shift of 1 even for a height of 1, while the reference
                // gets the remainder 0.
                TranslateCyclic(src, dest, XYCoord{dx, 1});
                ASSERT_TRUE(SameBytes(dest, PlainShift(src, dx, 1 % size.height)))
                    << size.height << "x" << size.width << " shift " << dx;
            }
            // Only the 2-row and 1-column shapes can pass here, since the others have an odd
            // height of 1 or 3 or depend on w: with w = 6, 2 x 6 is swapped and 6 x 1 is refused.
            if (size.height % 2 == 0 && size.width % 2 == 0) {
                SwapQuadrants(src, dest);
                ASSERT_TRUE(SameBytes(dest, PlainShift(src, size.width / 2, size.height / 2)))
                    << size.height << "x" << size.width;
            } else {
                EXPECT_EQ(ErrorOf([&] { SwapQuadrants(src, dest); }), "[SwapQuadrants] height and width should be even");
            }
        }
    }
}

// Images too large for the caches are written with streamed stores.
template <class Img>
void ExpectLargeShiftsPlain(int height, int width) {
    Img src(height, width);
    auto* bytes = static_cast<unsigned char*>(src.GetBuf());
    // i * 7 alone repeats every 256 bytes, so data misplaced by a multiple of 256 would look
    // right; the slow term i / 4093 breaks that repetition.
    for (std::int64_t i = 0; i < src.GetBufSize(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 4093);
    Img dest;
    // Three columns past the half make the two runs unequal: a width of 2050 gives 1028 and 1022.
    TranslateCyclic(src, dest, XYCoord{width / 2 + 3, 5});
    EXPECT_TRUE(SameBytes(dest, PlainShift(src, width / 2 + 3, 5)));
    SwapQuadrants(src, dest);
    EXPECT_TRUE(SameBytes(dest, PlainShift(src, width / 2, height / 2)));
}

TEST(SwapQuadrantsAndTranslateCyclic, LargeImagesMatchAPlainShift) {
    // Both sizes are even on each axis, as the quadrant swap in the helper requires.
    ExpectLargeShiftsPlain<IntImage<int>>(2048, 2050);
    ExpectLargeShiftsPlain<RGB161616Image>(1400, 2002);
}

TEST(TranslateCyclic, SmallShiftTable) {
    struct Case {
        XYCoord shift;
        std::vector<int> rows;
    };
    // Positive shifts move right and down. {4, -3} reduces to one right and one down: the rows
    // become 3 1 2 / 6 4 5 and then trade places. {3, 2} is the full size and changes nothing.
    const Case cases[] = {
        {{1, 0}, {3, 1, 2, 6, 4, 5}}, {{-1, 0}, {2, 3, 1, 5, 6, 4}}, {{0, 1}, {4, 5, 6, 1, 2, 3}},
        {{4, -3}, {6, 4, 5, 3, 1, 2}}, {{3, 2}, {1, 2, 3, 4, 5, 6}},  {{0, 0}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) EXPECT_EQ(Shifted(c.shift), c.rows) << c.shift.x << "," << c.shift.y;
}

TEST(SwapQuadrants, ExchangesDiagonalQuadrants) {
    IntImage<int> src(2, 4), dest;
    for (int i = 0; i < 8; ++i) src.GetFirstPixelPtr()[i] = i + 1;
    SwapQuadrants(src, dest);
    // The source is 1 2 3 4 / 5 6 7 8 with quadrants of one row by two columns: 7 8 trades places
    // with 1 2, and 5 6 with 3 4.
    EXPECT_EQ(korv_test::Values(dest), (std::vector<int>{7, 8, 5, 6, 3, 4, 1, 2}));
}

TEST(SwapQuadrantsAndTranslateCyclic, Refusals) {
    ByteImage empty, src(4, 4), dest(1, 2);
    EXPECT_EQ(ErrorOf([&] { SwapQuadrants(empty, dest); }), "[SwapQuadrants] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { SwapQuadrants(src, src); }), "[SwapQuadrants] src and dest are the same image");
    EXPECT_EQ(ErrorOf([&] { TranslateCyclic(empty, dest, XYCoord{}); }), "[TranslateCyclic] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { TranslateCyclic(src, src, XYCoord{1, 1}); }),
              "[TranslateCyclic] src and dest are the same image");
    // These checks come before dest is resized, unlike the test for even sizes below.
    EXPECT_TRUE(dest.SameHeightWidth(1, 2));
    // Odd sizes are refused after dest took the source's size.
    for (HeightWidth odd : {HeightWidth(3, 4), HeightWidth(4, 3), HeightWidth(1, 1)}) {
        ByteImage source(odd), target;
        EXPECT_EQ(ErrorOf([&] { SwapQuadrants(source, target); }), "[SwapQuadrants] height and width should be even");
        EXPECT_TRUE(target.SameHeightWidth(odd.height, odd.width));
    }
}
