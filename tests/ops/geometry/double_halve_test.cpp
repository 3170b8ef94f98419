/*
 * Tests doubling an image in both directions, by repeating pixels or by averaging neighbours, and
 * halving it by keeping one pixel of each 2 x 2 block. Small tagged images pin down which source
 * pixel lands where. PlainMean and PlainAveragingEnlarge recompute the averages one pixel at a
 * time, and random images in serial and parallel runs must agree with them. The last tests give
 * literal values for the arithmetic of single pixel types and the error texts for refused
 * arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <complex>
#include <limits>

#include "core/image_classes.h"
#include "ops/geometry/double_halve.h"
#include "tests/ops/geometry/geometry_test_support.h"
#include "tests/support/random_pixels.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::HasTag;
using korv_test::Tagged;

namespace {
template <class Img>
class DoubleHalveTest : public ::testing::Test {};
TYPED_TEST_SUITE(DoubleHalveTest, korv_test::AllImageClasses);

constexpr auto kNearest = PixelInterpolation::NearestPixelInterpolation;
constexpr auto kAverage = PixelInterpolation::BilinearPixelInterpolation;

// The averaging doubling of a 2 x 2 source p r / b q: row 1 and column 1 of the result.
template <class T>
struct Means {
    // right is the mean of p and r, below that of p and b, and diagonal that of all four, so one
    // call covers both two-pixel and four-pixel arithmetic.
    T right, below, diagonal;
};
template <class T>
Means<T> MeansOf(T p, T r, T b, T q) {
    NumImage<T> src(2, 2), dest;
    src.PixelAt(0, 0) = p;
    src.PixelAt(1, 0) = r;
    src.PixelAt(0, 1) = b;
    src.PixelAt(1, 1) = q;
    Enlarge2(src, dest, kAverage);
    return {dest.PixelAt(1, 0), dest.PixelAt(0, 1), dest.PixelAt(1, 1)};
}

// The mean of two or four pixels written out per type, summed in the order given.
template <class T>
T PlainMean(std::initializer_list<T> pixels) {
    // The count must be 2 or 4, because the floating-point branch takes whatever is not 2 for 4.
    const int n = static_cast<int>(pixels.size());
    const T& p = *pixels.begin();
    if constexpr (std::is_integral_v<T> && sizeof(T) < sizeof(int)) {
        // Four values of a type narrower than int fit an int sum, and the division rounds toward
        // zero: -1 - 1 - 1 - 2 = -5 gives -1.
        int sum = 0;
        for (const T& v : pixels) sum += v;
        return static_cast<T>(sum / n);
    } else if constexpr (std::is_same_v<T, int>) {
        // Unsigned addition wraps where signed overflow would be undefined. The sum turns back to
        // int before the division, so 2147483647 + 1 becomes -2147483648 and the mean is
        // -1073741824.
        std::uint32_t sum = 0;
        for (const T& v : pixels) sum += static_cast<std::uint32_t>(v);
        return static_cast<int>(sum) / n;
    } else if constexpr (std::is_floating_point_v<T>) {
        T sum = 0;
        // The sum starts from the first value, not from 0, since 0 + -0 is +0 and would lose the
        // sign of a mean of negative zeros.
        bool first = true;
        for (const T& v : pixels) sum = first ? v : sum + v, first = false;
        return sum * (n == 2 ? T(0.5) : T(0.25));
    } else if constexpr (requires { typename T::value_type; }) {
        using R = typename T::value_type;
        R re = p.real(), im = p.imag();
        for (auto it = pixels.begin() + 1; it != pixels.end(); ++it) re += it->real(), im += it->imag();
        // This is division by n + 0i, and the products by 0 matter: for the sum inf + 2i the
        // imaginary part is (2 - inf * 0) / 2, which is NaN, where dividing each part alone would
        // give 1.
        return T((re + im * R(0)) / R(n), (im - re * R(0)) / R(n));
    } else {
        constexpr bool kHsv = std::is_same_v<typename T::ColorModel, HSVModel>;
        constexpr bool kBytes = sizeof(typename T::Channel) == 1;
        // Brings a channel back into range. Byte channels stop at 0 and 255 but a byte hue wraps
        // modulo 256; wide hues are taken modulo 32767, and other wide channels wrap as 16-bit
        // integers.
        auto keep = [](int v, bool hue) {
            if (kBytes) return hue ? v & 0xFF : std::clamp(v, 0, 255);
            return hue ? v % 32767 : static_cast<int>(static_cast<std::int16_t>(v));
        };
        auto channel = [&](auto member, bool hue) {
            // The range is restored after each addition, not once at the end: four bytes of 100
            // add up to 200, 255, 255, and 255 / 4 gives 63 rather than 100.
            int acc = p.*member;
            for (auto it = pixels.begin() + 1; it != pixels.end(); ++it) acc = keep(acc + (*it).*member, hue);
            return static_cast<typename T::Channel>(keep(acc / n, hue));
        };
        // Copying p keeps what lies outside the three channels, such as pad, as it is in the first
        // pixel.
        T m = p;
        m.first = channel(&T::first, kHsv);
        m.second = channel(&T::second, false);
        m.third = channel(&T::third, false);
        return m;
    }
}

// Enlarge2's averaging pixel by pixel: means with the right, lower and diagonal neighbours, the
// last row and column standing in for their missing neighbours.
template <class Img>
Img PlainAveragingEnlarge(const Img& src) {
    const int h = src.GetHeight(), w = src.GetWidth();
    Img dest(2 * h, 2 * w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto p = src.PixelAt(x, y);
            // The flags keep a missing neighbour out of the mean instead of counting p twice,
            // which is not the same: 200 averaged with itself gives 127 in an RGB888 channel, as
            // the sum stops at 255.
            const bool right = x + 1 < w, down = y + 1 < h;
            const auto r = right ? src.PixelAt(x + 1, y) : p;
            const auto b = down ? src.PixelAt(x, y + 1) : p;
            const auto toRight = right ? PlainMean({p, r}) : p;
            dest.PixelAt(2 * x, 2 * y) = p;
            dest.PixelAt(2 * x + 1, 2 * y) = toRight;
            dest.PixelAt(2 * x, 2 * y + 1) = down ? PlainMean({p, b}) : p;
            // The order p, b, r, diagonal counts, because floating-point sums can round
            // differently in another order. In the last row this pixel equals the mean to the
            // right, in the last column the mean below, and in the corner p itself.
            dest.PixelAt(2 * x + 1, 2 * y + 1) = right && down ? PlainMean({p, b, r, src.PixelAt(x + 1, y + 1)})
                                                 : down        ? PlainMean({p, b})
                                                               : toRight;
        }
    return dest;
}
}  // namespace

TYPED_TEST(DoubleHalveTest, NearestRepeatsEveryPixelIntoABlock) {
    const auto src = Tagged<TypeParam>(3, 5);
    TypeParam dest;
    Enlarge2(src, dest, kNearest);
    ASSERT_TRUE(dest.SameHeightWidth(6, 10));
    // Tags number the source 10 * row + column, so halving the destination position names the
    // expected pixel: x = 7, y = 3 must hold 10 * 1 + 3 = 13.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_TRUE(HasTag(dest, x, y, 10 * (y / 2) + x / 2)) << x << "," << y;
}

TYPED_TEST(DoubleHalveTest, ReduceAfterEitherDoublingIsTheIdentity) {
    const auto src = Tagged<TypeParam>(3, 4);
    for (auto mode : {kNearest, kAverage}) {
        TypeParam doubled, back;
        Enlarge2(src, doubled, mode);
        Reduce2(doubled, back);
        // Nearest gives back every pixel; averaging keeps the source only at even positions.
        if (mode == kNearest) {
            EXPECT_TRUE(back == src);
        }
        // Reduce2 reads odd positions, which hold the diagonal means after averaging, so only the
        // size is checked in that mode.
        EXPECT_TRUE(back.SameHeightWidth(3, 4));
    }
}

TYPED_TEST(DoubleHalveTest, ReduceKeepsTheBottomRightOfEachBlock) {
    // Odd sizes round down: 5 x 7 gives 2 x 3, without the last row and column. Column 2 of row 1
    // comes from column 5 of row 3, tag 35.
    const auto src = Tagged<TypeParam>(5, 7);
    TypeParam dest;
    Reduce2(src, dest);
    ASSERT_TRUE(dest.SameHeightWidth(2, 3));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(HasTag(dest, c, r, 10 * (2 * r + 1) + 2 * c + 1));
}

TYPED_TEST(DoubleHalveTest, AveragingOneRowOrColumnOrPixel) {
    using T = typename TypeParam::PixelType;
    // A single pixel fills its block in both modes.
    const auto one = Tagged<TypeParam>(1, 1, 7);
    for (auto mode : {kNearest, kAverage}) {
        TypeParam dest;
        Enlarge2(one, dest, mode);
        ASSERT_TRUE(dest.SameHeightWidth(2, 2));
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasTag(dest, i % 2, i / 2, 7));
    }
    // One row: two equal rows, the source at even columns and the last pixel twice.
    const auto row = Tagged<TypeParam>(1, 3);
    TypeParam dest;
    Enlarge2(row, dest, kAverage);
    ASSERT_TRUE(dest.SameHeightWidth(2, 6));
    for (int x = 0; x < 6; ++x) EXPECT_TRUE(dest.PixelAt(x, 0) == dest.PixelAt(x, 1));
    EXPECT_TRUE(HasTag(dest, 0, 0, 0) && HasTag(dest, 2, 0, 1) && HasTag(dest, 4, 0, 2) && HasTag(dest, 5, 0, 2));
    // One column: two equal columns.
    const auto column = Tagged<TypeParam>(3, 1);
    Enlarge2(column, dest, kAverage);
    ASSERT_TRUE(dest.SameHeightWidth(6, 2));
    for (int y = 0; y < 6; ++y) EXPECT_TRUE(dest.PixelAt(0, y) == dest.PixelAt(1, y));
    // Tag 20 is the pixel of source row 2; with no row below it, the last row repeats it instead
    // of averaging.
    EXPECT_TRUE(dest.PixelAt(0, 5) == korv_test::Tag<T>(20));
}

// Random pixels of odd sizes (around the vector widths) against the plain forms, on the calling
// thread and on the team.
TYPED_TEST(DoubleHalveTest, MatchesPlainPixelLoops) {
    const HeightWidth sizes[] = {{1, 1}, {1, 2}, {2, 1}, {1, 37}, {9, 1}, {3, 17}, {5, 33}, {21, 67}, {130, 70}};
    unsigned seed = 1;
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const HeightWidth size : sizes) {
            // The seed runs on across both passes, so serial and parallel results are each held
            // against the plain loops, not against each other.
            const auto src = korv_test::RandomPixels<TypeParam>(size.height, size.width, seed++);
            const std::string where = std::to_string(size.height) + "x" + std::to_string(size.width) +
                                      (parallel ? " parallel" : " serial");
            TypeParam averaged, repeated, reduced;
            Enlarge2(src, averaged, kAverage);
            EXPECT_TRUE(korv_test::SamePixelBits(averaged, PlainAveragingEnlarge(src))) << where;
            Enlarge2(src, repeated, kNearest);
            TypeParam blocks(2 * size.height, 2 * size.width);
            for (int y = 0; y < 2 * size.height; ++y)
                for (int x = 0; x < 2 * size.width; ++x) blocks.PixelAt(x, y) = src.PixelAt(x / 2, y / 2);
            EXPECT_TRUE(korv_test::SameBytes(repeated, blocks)) << where;
            // Reduce2 refuses a source with fewer than two rows or columns.
            if (size.height < 2 || size.width < 2) continue;
            Reduce2(src, reduced);
            TypeParam kept(size.height / 2, size.width / 2);
            for (int y = 0; y < size.height / 2; ++y)
                for (int x = 0; x < size.width / 2; ++x) kept.PixelAt(x, y) = src.PixelAt(2 * x + 1, 2 * y + 1);
            EXPECT_TRUE(korv_test::SameBytes(reduced, kept)) << where;
        }
    }
}

TEST(Enlarge2, MeansFollowEachTypesArithmetic) {
    using korv_test::Tag;
    EXPECT_EQ(MeansOf<unsigned char>(1, 2, 2, 2).right, 1);
    EXPECT_EQ(MeansOf<unsigned char>(1, 2, 2, 2).diagonal, 1);  // 7 / 4
    EXPECT_EQ(MeansOf<unsigned char>(250, 250, 250, 250).diagonal, 250);  // no 8-bit overflow
    EXPECT_EQ(MeansOf<char>(-1, -2, -1, -2).right, -1);
    EXPECT_EQ(MeansOf<char>(-1, -1, -1, -2).diagonal, -1);  // -5 / 4 toward zero
    EXPECT_EQ(MeansOf<short>(-3, 0, 0, 0).right, -1);
    EXPECT_EQ(MeansOf<short>(32767, 32767, 32767, 32767).diagonal, 32767);
    EXPECT_EQ(MeansOf<int>(-7, 0, 0, 0).below, -3);
    EXPECT_EQ(MeansOf<float>(1.0f, 2.0f, 4.0f, 8.0f).diagonal, 3.75f);
    EXPECT_EQ(MeansOf<double>(1.0, 2.0, 4.0, 8.0).below, 2.5);

    // Only the first channel saturates: 400 becomes 255 and gives 127, while 210 and 200 halve
    // exactly.
    const auto rgb = MeansOf(RGB888Pixel(200, 200, 200), RGB888Pixel(200, 10, 0), RGB888Pixel(100, 100, 100),
                             RGB888Pixel(100, 100, 100));
    EXPECT_TRUE(rgb.right == RGB888Pixel(127, 105, 100));  // the sum stops at 255
    const auto four = MeansOf(RGB888Pixel(100, 0, 0), RGB888Pixel(100, 0, 0), RGB888Pixel(100, 0, 0),
                              RGB888Pixel(100, 0, 0));
    EXPECT_EQ(four.diagonal.first, 63);
    EXPECT_EQ(MeansOf(HSV888Pixel(200, 0, 0), HSV888Pixel(100, 0, 0), HSV888Pixel(200, 0, 0), HSV888Pixel(200, 0, 0))
                  .right.first,
              22);  // (300 - 256) / 2
    EXPECT_EQ(MeansOf(HSV161616Pixel(30000, 0, 0), HSV161616Pixel(10000, 0, 0), HSV161616Pixel(30000, 0, 0),
                      HSV161616Pixel(30000, 0, 0))
                  .right.first,
              3616);  // 40000 mod 32767 = 7233, halved
    EXPECT_EQ(MeansOf(RGB161616Pixel(20000, 0, 0), RGB161616Pixel(20000, 0, 0), RGB161616Pixel(20000, 0, 0),
                      RGB161616Pixel(20000, 0, 0))
                  .right.first,
              -12768);  // 40000 wraps to -25536
    // The fourth byte of a mean is that of the pixel itself.
    RGB888Pixel padded(1, 1, 1);
    padded.pad = 9;
    EXPECT_EQ(MeansOf(padded, RGB888Pixel(3, 3, 3), RGB888Pixel(3, 3, 3), RGB888Pixel(3, 3, 3)).diagonal.pad, 9);

    constexpr float kInf = std::numeric_limits<float>::infinity();
    const auto c = MeansOf(std::complex<float>(kInf, 1), std::complex<float>(1, 1), std::complex<float>(1, 1),
                           std::complex<float>(1, 1));
    EXPECT_EQ(c.right.real(), kInf);
    EXPECT_TRUE(std::isnan(c.right.imag()));
    const auto d = MeansOf(std::complex<double>(1, 3), std::complex<double>(2, -4), std::complex<double>(0, 0),
                           std::complex<double>(0, 0));
    EXPECT_EQ(d.right, std::complex<double>(1.5, -0.5));
}

TEST(Enlarge2AndReduce2, Refusals) {
    // dest starts at 1 x 2 and must keep that size through the refusals; thin and narrow are each
    // too small in one direction only.
    ByteImage src(4, 4), empty, dest(1, 2), thin(1, 100), narrow(5, 1);
    EXPECT_EQ(ErrorOf([&] { Enlarge2(empty, dest, kNearest); }), "[Enlarge2] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { Enlarge2(src, src, kAverage); }), "[Enlarge2] src and dest are the same image");
    EXPECT_EQ(ErrorOf([&] { Reduce2(empty, dest); }), "[Reduce2] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { Reduce2(src, src); }), "[Reduce2] src and dest are the same image");
    EXPECT_EQ(ErrorOf([&] { Reduce2(thin, dest); }), "[Reduce2] src image too small");
    EXPECT_EQ(ErrorOf([&] { Reduce2(narrow, dest); }), "[Reduce2] src image too small");
    EXPECT_TRUE(dest.SameHeightWidth(1, 2));
    // The fifth column has no partner and is dropped, so 2 x 5 gives 1 x 2, made of the lower
    // pixels of columns 1 and 3.
    ByteImage twoByFive(2, 5);
    twoByFive.PixelAt(1, 1) = 4;
    twoByFive.PixelAt(3, 1) = 6;
    Reduce2(twoByFive, dest);
    ASSERT_TRUE(dest.SameHeightWidth(1, 2));
    EXPECT_EQ(dest.PixelAt(0, 0), 4);
    EXPECT_EQ(dest.PixelAt(1, 0), 6);
}
