/*
 * Checks the in-place logical not, remainder and shift and the pixel sum on byte, int8, int16 and
 * int32 images. Short rows with results worked out by hand pin the edge cases and the refusal
 * texts. A larger image is run with parallel mode off and on, and long rows are compared with a
 * scalar form of the not, sum and shift rules. The typed tests run once per image class, so their
 * literal values stay within 0 to 127.
 */
#include <gtest/gtest.h>

#include <limits>
#include <type_traits>
#include <vector>

#include "ops/integer/integer_point_ops.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Values;

namespace {
template <class Img>
class IntegerPointOpsTest : public ::testing::Test {};
using PointOpIntClasses = ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(IntegerPointOpsTest, PointOpIntClasses);

template <class Img>
Img PointOpsRow(const std::vector<int>& values) {
    return korv_test::RowCast<Img, int>(values);
}
}  // namespace

TYPED_TEST(IntegerPointOpsTest, NotIsLogical) {
    // 5 and 100 tell a logical not from a bitwise one: both must become 0, just as 1 does.
    auto img = PointOpsRow<TypeParam>({0, 1, 5, 0, 100});
    Not(img);
    EXPECT_EQ(Values(img), Values(PointOpsRow<TypeParam>({1, 0, 0, 1, 0})));
    Not(img);  // a second not restores only a binary image
    EXPECT_EQ(Values(img), Values(PointOpsRow<TypeParam>({0, 1, 1, 0, 1})));
}

TYPED_TEST(IntegerPointOpsTest, RemainderGoesOnPastZeroDivisors) {
    auto dest = PointOpsRow<TypeParam>({7, 9, 5, 100});
    const auto src = PointOpsRow<TypeParam>({3, 0, 5, 7});
    EXPECT_EQ(ErrorOf([&] { Remainder(dest, src); }), "[Remainder] divide by zero error");
    // 7 % 3 = 1, 9 over the zero divisor gives 0, 5 % 5 = 0 and 100 % 7 = 2. The error is reported
    // only after the whole row is done, so dest has changed although the call threw.
    EXPECT_EQ(Values(dest), Values(PointOpsRow<TypeParam>({1, 0, 0, 2})));
}

TYPED_TEST(IntegerPointOpsTest, RemainderWithItselfIsZero) {
    auto img = PointOpsRow<TypeParam>({7, 9, 1});
    // Both arguments are one image, so each divisor must be read before its pixel is overwritten.
    // No value is 0, which would raise the divide error.
    Remainder(img, img);
    EXPECT_EQ(Values(img), Values(PointOpsRow<TypeParam>({0, 0, 0})));
}

TYPED_TEST(IntegerPointOpsTest, Refusals) {
    TypeParam empty;
    auto img = PointOpsRow<TypeParam>({1, 2});
    const auto wide = PointOpsRow<TypeParam>({1, 2, 3});
    EXPECT_EQ(ErrorOf([&] { Not(empty); }), "[Not] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { SumIntPixels(empty); }), "[SumIntPixels] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ShiftPixel(empty, 1, ShiftDir::ShiftLeft); }), "[ShiftPixel] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { Remainder(img, empty); }), "[Remainder] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { Remainder(empty, img); }), "[Remainder] dest is not initialised");
    EXPECT_EQ(ErrorOf([&] { Remainder(img, wide); }), "[Remainder] height and/or width do not match");
    for (int count : {0, -1})
        EXPECT_EQ(ErrorOf([&] { ShiftPixel(img, count, ShiftDir::ShiftRight); }), "[ShiftPixel] nrshifts must be >= 1");
    // The refused calls must leave their destination untouched, unlike the zero divisor case.
    EXPECT_EQ(Values(img), Values(PointOpsRow<TypeParam>({1, 2})));
}

TEST(Remainder, SignedEdges) {
    auto int8 = Row<Int8Image>({-7, 7, -128});
    // The sign follows the dividend: -7 % 3 = -1 and 7 % -3 = 1.
    Remainder(int8, Row<Int8Image>({3, -3, -1}));
    EXPECT_EQ(Values(int8), (std::vector<char>{-1, 1, 0}));
    auto int32 = Row<Int32Image>({std::numeric_limits<int>::min()});
    // The quotient of the lowest int and -1 does not fit an int, so a plain % is undefined here
    // and traps on x86; the result has to be 0.
    Remainder(int32, Row<Int32Image>({-1}));
    EXPECT_EQ(Values(int32), std::vector<int>{0});
}

// One pixel value shifted: the result per type.
TEST(ShiftPixel, WrapAndFillPerType) {
    struct Case {
        int value, count;
        ShiftDir dir;
        int byte, int8, int16, int32;
    };
    // Left shifts drop the high bits: 200 by 1 is 400, in a byte 400 - 256 = 144. Right shifts
    // fill with zeros, so -9 by 3 is 247 >> 3 = 30 in a byte, but int8 divides toward zero: -9 / 8
    // = -1 and -1 / 8 = 0. A count of the type's width or more gives 0.
    const Case cases[] = {
        {200, 1, ShiftDir::ShiftLeft, 144, -112, 400, 400},
        {100, 1, ShiftDir::ShiftLeft, 200, -56, 200, 200},
        {-9, 3, ShiftDir::ShiftRight, 30, -1, 8190, 536870910},
        {-3, 1, ShiftDir::ShiftRight, 126, -1, 32766, 2147483646},
        {-2, 1, ShiftDir::ShiftRight, 127, -1, 32767, 2147483647},
        {-1, 3, ShiftDir::ShiftRight, 31, 0, 8191, 536870911},
        {5, 8, ShiftDir::ShiftLeft, 0, 0, 1280, 1280},
        {-1, 16, ShiftDir::ShiftRight, 0, 0, 0, 65535},
    };
    for (const Case& c : cases) {
        auto b = Row<ByteImage>({static_cast<unsigned char>(c.value)});
        // 200 does not fit and enters as -56, which doubles to the -112 expected above.
        auto s8 = Row<Int8Image>({static_cast<char>(c.value)});
        auto s16 = Row<Int16Image>({static_cast<short>(c.value)});
        auto s32 = Row<Int32Image>({c.value});
        ShiftPixel(b, c.count, c.dir);
        ShiftPixel(s8, c.count, c.dir);
        ShiftPixel(s16, c.count, c.dir);
        ShiftPixel(s32, c.count, c.dir);
        EXPECT_EQ(b.GetFirstPixelPtr()[0], c.byte) << c.value << " by " << c.count;
        EXPECT_EQ(s8.GetFirstPixelPtr()[0], c.int8) << c.value << " by " << c.count;
        EXPECT_EQ(s16.GetFirstPixelPtr()[0], c.int16) << c.value << " by " << c.count;
        EXPECT_EQ(s32.GetFirstPixelPtr()[0], c.int32) << c.value << " by " << c.count;
    }
}

// Pixels are widened by their own signedness and added in 32 bits that wrap: bytes 255 + 254 give
// 509, while 2147483647 + 1 gives the lowest int.
TEST(SumIntPixels, SignednessAndWrap) {
    EXPECT_EQ(SumIntPixels(Row<Int32Image>({2147483647, 1})), std::numeric_limits<int>::min());
    EXPECT_EQ(SumIntPixels(Row<Int8Image>({-1, -2})), -3);
    EXPECT_EQ(SumIntPixels(Row<ByteImage>({255, 254})), 509);
    EXPECT_EQ(SumIntPixels(Row<Int16Image>({-32768, 32767, 5})), 4);
}

TYPED_TEST(IntegerPointOpsTest, SameResultOnOneAndAllThreads) {
    using T = typename TypeParam::PixelType;
    TypeParam base(300, 257), divisor(300, 257);
    for (std::int64_t i = 0; i < base.NrPixels(); ++i) {
        base.GetFirstPixelPtr()[i] = static_cast<T>(i * 7919 % 251);
        // Divisors run from 1 to 13, never 0, so Remainder does not throw.
        divisor.GetFirstPixelPtr()[i] = static_cast<T>(i % 13 + 1);
    }
    // The first index is the parallel flag, the second is 0 for Not and 1 for Remainder.
    TypeParam results[2][2];
    std::int32_t sums[2];
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        // The operations write in place, so each starts from a fresh copy and base stays unchanged
        // for the sum and the next pass.
        results[parallel][0] = base;
        Not(results[parallel][0]);
        results[parallel][1] = base;
        Remainder(results[parallel][1], divisor);
        sums[parallel] = SumIntPixels(base);
    }
    EXPECT_TRUE(korv_test::SameBytes(results[0][0], results[1][0]));
    EXPECT_TRUE(korv_test::SameBytes(results[0][1], results[1][1]));
    EXPECT_EQ(sums[0], sums[1]);
}

namespace {
// A row long enough for whole vectors and a tail, holding the type's extremes and their
// neighbours among ordinary values.
template <class T>
std::vector<T> KernelEdgeRow() {
    using L = std::numeric_limits<T>;
    const T edges[] = {L::min(), static_cast<T>(L::min() + 1), static_cast<T>(-1), 0, 1, static_cast<T>(L::max() - 1),
                       L::max(), 100, static_cast<T>(-100)};
    std::vector<T> row;
    // An odd length leaves a tail after vectors of any even pixel count, such as 263 = 8 * 32 + 7.
    // i * 37 reaches 9694 and wraps in the byte types.
    for (int i = 0; i < 263; ++i) row.push_back(i % 3 == 0 ? edges[i % 9] : static_cast<T>(i * 37));
    return row;
}
}  // namespace

// The whole-vector and tail parts of each kernel against the rule for one pixel.
TYPED_TEST(IntegerPointOpsTest, LongRowsFollowThePixelRule) {
    using T = typename TypeParam::PixelType;
    using U = std::make_unsigned_t<T>;
    const std::vector<T> row = KernelEdgeRow<T>();
    const int width = static_cast<int>(sizeof(T) * 8);

    auto notted = Row<TypeParam>(row);
    Not(notted);
    // Unsigned, because the wrap of a signed sum would be undefined; negative pixels are
    // sign-extended by the cast below.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(notted.GetFirstPixelPtr()[i], T(row[i] == 0)) << i;
        sum += static_cast<std::uint32_t>(row[i]);
    }
    EXPECT_EQ(SumIntPixels(Row<TypeParam>(row)), static_cast<std::int32_t>(sum));

    // width - 1 is the largest count that still keeps a bit, width the first that clears the
    // pixel.
    for (int count : {1, 3, width - 1, width}) {
        auto left = Row<TypeParam>(row), right = Row<TypeParam>(row);
        ShiftPixel(left, count, ShiftDir::ShiftLeft);
        ShiftPixel(right, count, ShiftDir::ShiftRight);
        for (std::size_t i = 0; i < row.size(); ++i) {
            const T v = row[i];
            // The width test comes first, since shifting a 32-bit value by 32 is undefined.
            const T wantLeft = count >= width ? T(0) : static_cast<T>(static_cast<U>(v) << count);
            T wantRight;
            if (count >= width) wantRight = 0;
            else if (std::is_same_v<T, char>) wantRight = static_cast<T>(v / (1 << count));  // toward zero
            else wantRight = static_cast<T>(static_cast<U>(v) >> count);
            // int(v) prints byte pixels as numbers instead of characters.
            EXPECT_EQ(left.GetFirstPixelPtr()[i], wantLeft) << int(v) << " << " << count;
            EXPECT_EQ(right.GetFirstPixelPtr()[i], wantRight) << int(v) << " >> " << count;
        }
    }
}
