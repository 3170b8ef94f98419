/*
 * Tests the two block reductions: Binning, which sums or averages each block of pixels, and
 * BinAbove, which averages and counts the pixels of a block that reach a threshold. Fixed tables
 * pin down wrapping, truncation and the order of the argument checks. Further tests compare whole
 * images against plain loops written here, or a one-thread run against a run on all threads.
 * Integer results are compared by value, while the sweep over real blocks compares bits, because
 * there the order of the additions shows in the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <limits>
#include <string>
#include <vector>

#include "ops/ordinal/block_binning.h"
#include "tests/ops/ordinal/ordinal_grid.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/random_pixels.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::GridOf;
using korv_test::GridValues;
using korv_test::ValuesOfGrid;

namespace {
// One row of the table below. Pixels, block sizes and expected values are held as double, which
// represents each Int32 value exactly, so a single struct serves all the pixel types; RunBinning
// converts to the type named in the case.
struct BinningCase {
    const char* what;
    ImageType type;
    std::int32_t h, w;
    std::vector<double> src;
    double blockH, blockW;
    BinningMode mode;
    GridValues expected;
};

// Turns the run-time ImageType into a compile-time class: WithOrdClass calls the generic lambda
// with a tag whose nested type is the image class. The result leaves the lambda as GridValues, a
// type that no longer depends on the pixel type.
GridValues RunBinning(const BinningCase& c) {
    GridValues out;
    korv_test::WithOrdClass(c.type, [&](auto cls) {
        using Img = typename decltype(cls)::type;
        using P = typename Img::PixelType;
        const auto src = GridOf<Img>(c.h, c.w, c.src);
        Img dest;
        // The sizes are cast to BinningSize<P>, not to int, so that a fractional size such as 2.9
        // reaches Binning for the real types and the cut toward zero happens there.
        Binning(src, dest, static_cast<BinningSize<P>>(c.blockH), static_cast<BinningSize<P>>(c.blockW), c.mode);
        out = ValuesOfGrid(dest);
    });
    return out;
}

constexpr auto kSum = BinningMode::SumBinning;
constexpr auto kAvg = BinningMode::AverageBinning;
constexpr double kBig = 1e6;  // a pixel outside every block: it must never show
}  // namespace

TEST(Binning, BlockArithmeticPerPixelType) {
    // Expected values are height, width, then pixels. A sum wraps to the pixel type: 4 * 100 = 400
    // becomes 400 - 256 = 144 in a byte, and 60000 becomes 60000 - 65536 = -5536 in 16 bits. A
    // mean is divided before it is narrowed, so (255 + 255) / 2 stays 255. For Int32 the sum
    // itself wraps first: 2147483647 + 1 is -2147483648, halved to -1073741824. In float 16777216
    // + 1 rounds back to 16777216, which is why the double case differs by 2.
    const std::vector<BinningCase> cases = {
        {"5x7 in 2x3 blocks: last row and column unread", ImageType::Int32, 5, 7,
         {1, 1, 1, 2, 2, 2, kBig, 1, 1, 1, 2, 2, 2, kBig, 3, 3, 3, 4, 4, 4, kBig, 3, 3, 3, 4, 4, 4, kBig,
          kBig, kBig, kBig, kBig, kBig, kBig, kBig},
         2, 3, kSum, {2, 2, {6, 12, 18, 24}}},
        {"whole image as one block", ImageType::Int16, 2, 2, {1, 2, 3, 5}, 2, 2, kAvg, {1, 1, {2}}},
        {"byte sum wraps", ImageType::Byte, 2, 2, {100, 100, 100, 100}, 2, 2, kSum, {1, 1, {144}}},
        {"byte mean is a whole-number division", ImageType::Byte, 2, 2, {1, 1, 1, 2}, 2, 2, kAvg, {1, 1, {1}}},
        {"byte mean of the 32-bit sum", ImageType::Byte, 1, 2, {255, 255}, 1, 2, kAvg, {1, 1, {255}}},
        {"int8 mean truncates toward zero", ImageType::Int8, 1, 2, {-3, 0}, 1, 2, kAvg, {1, 1, {-1}}},
        {"int8 sum wraps", ImageType::Int8, 1, 2, {100, 100}, 1, 2, kSum, {1, 1, {-56}}},
        {"int16 sum wraps", ImageType::Int16, 1, 2, {30000, 30000}, 1, 2, kSum, {1, 1, {-5536}}},
        {"int32 mean of a wrapped sum", ImageType::Int32, 1, 2, {2147483647, 1}, 1, 2, kAvg, {1, 1, {-1073741824}}},
        {"float sum in float", ImageType::Float, 1, 3, {16777216, 1, 1}, 1, 3, kSum, {1, 1, {16777216}}},
        {"double sum in double", ImageType::Double, 1, 3, {16777216, 1, 1}, 1, 3, kSum, {1, 1, {16777218}}},
        {"float mean", ImageType::Float, 1, 4, {1, 2, 3, 5}, 1, 4, kAvg, {1, 1, {2.75}}},
        {"1x1 average copies", ImageType::Int8, 1, 3, {-7, 0, 9}, 1, 1, kAvg, {1, 3, {-7, 0, 9}}},
        {"float block sizes are cut toward zero", ImageType::Float, 3, 4,
         {1, 1, 1, 2, 1, 1, 1, 2, 9, 9, 9, 9}, 2.9, 3.2, kSum, {1, 1, {6}}},
        {"double block sizes too", ImageType::Double, 2, 2, {1, 2, 3, 4}, 1.99, 2.5, kAvg, {2, 1, {1.5, 3.5}}},
    };
    // EXPECT, not ASSERT, lets the remaining cases run after a mismatch, and c.what names the
    // failing one.
    for (const auto& c : cases) EXPECT_EQ(RunBinning(c), c.expected) << c.what;
}

TEST(Binning, RefusalsComeFirstAndLeaveDestUnchanged) {
    const auto src = GridOf<FloatImage>(3, 4, {});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Refusal {
        double h, w;
        const char* message;
    };
    // The image is 3 x 4. Height is judged before width, so 0 x 9 reports the height although the
    // width is wrong too. NaN and 3e9, which does not fit in 32 bits, must both be reported as
    // height < 1, while 4 is a valid number that merely exceeds the 3 rows. 0.9 is cut to 0 and
    // refused.
    const Refusal refusals[] = {
        {0, 1, "[Binning] height < 1"},       {0.9, 1, "[Binning] height < 1"},
        {nan, 1, "[Binning] height < 1"},     {3e9, 1, "[Binning] height < 1"},
        {-1, 1, "[Binning] height < 1"},      {4, 1, "[Binning] insane height"},
        {3, 0, "[Binning] width < 1"},        {3, nan, "[Binning] width < 1"},
        {3, 5, "[Binning] insane width"},     {0, 9, "[Binning] height < 1"},
    };
    for (const auto& r : refusals) {
        // A fresh 1 x 1 image holding 7 for each refusal: if Binning resized or wrote dest before
        // it had checked its arguments, the height or the pixel would give it away.
        auto dest = GridOf<FloatImage>(1, 1, {7});
        EXPECT_EQ(ErrorOf([&] { Binning(src, dest, static_cast<float>(r.h), static_cast<float>(r.w), kSum); }),
                  r.message)
            << r.h << " x " << r.w;
        EXPECT_EQ(dest.GetHeight(), 1);
        EXPECT_EQ(dest.GetFirstPixelPtr()[0], 7.0f);
    }
    // The size the image itself has is accepted.
    FloatImage whole;
    Binning(src, whole, 3.0f, 4.0f, kSum);
    EXPECT_EQ(whole.NrPixels(), 1);

    ByteImage empty, dest;
    EXPECT_EQ(ErrorOf([&] { Binning(empty, dest, 1, 1, kSum); }), "[Binning] src is not initialised");
    auto same = GridOf<ByteImage>(2, 2, {});
    // The blocks of 1 x 1 would fit, so the refusal here comes from the shared image alone.
    EXPECT_EQ(ErrorOf([&] { Binning(same, same, 1, 1, kSum); }), "[Binning] src and dest are the same image");
}

// An empty fixture; it exists so that the typed tests below are instantiated once per class in
// BinningClasses.
template <class Img>
class BinningThreads : public ::testing::Test {};
using BinningClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(BinningThreads, BinningClasses);

// Every result pixel is one block summed in its own order, so the split of the rows over the
// threads cannot change it.
TYPED_TEST(BinningThreads, SameResultOnOneAndOnAllThreads) {
    // 301 leaves a remainder of 1 for each block width used (2, 3, 4 and 6), and 203 leaves one
    // for heights 2, 3 and 5, so both runs also have to skip the same unread edge.
    const auto src = korv_test::VariedGrid<TypeParam>(203, 301);
    for (const auto mode : {kSum, kAvg}) {
        for (const int block : {1, 2, 3, 5}) {
            TypeParam serial, parallel;
            {
                // The inner braces end this object's lifetime right after the call, so the two
                // modes never overlap.
                const korv_test::ParallelMode one(false);
                Binning(src, serial, block, block + 1, mode);
            }
            {
                const korv_test::ParallelMode all(true);
                Binning(src, parallel, block, block + 1, mode);
            }
            EXPECT_EQ(ValuesOfGrid(serial), ValuesOfGrid(parallel)) << block;
        }
    }
}

TEST(BinAbove, MeanAndCountOfThePixelsAtOrAboveTheThreshold) {
    // Blocks of 2 x 2: {5, 9, 5, 1} at threshold 5 counts 5, 9, 5; {1, 2, 3, 4} none.
    const auto src = GridOf<Int16Image>(2, 4, {5, 9, 1, 2, 5, 1, 3, 4});
    Int16Image bin, hits;
    // The first block gives (5 + 9 + 5) / 3 = 19 / 3 = 6 with a count of 3. The second has no
    // qualifying pixel and must yield 0 in both images instead of dividing by zero.
    BinAbove<short>(src, bin, hits, 2, 2, 5);
    EXPECT_EQ(ValuesOfGrid(bin), (GridValues{1, 2, {6, 0}}));
    EXPECT_EQ(ValuesOfGrid(hits), (GridValues{1, 2, {3, 0}}));

    // The comparison is the pixel type's: 250 is above 200 in a ByteImage.
    const auto bytes = GridOf<ByteImage>(1, 2, {250, 100});
    ByteImage bb, bh;
    // Taken as signed bytes, 250 and 200 would both be negative; the count of 1 and the mean of
    // 250 hold for the unsigned reading.
    BinAbove<unsigned char>(bytes, bb, bh, 1, 2, 200);
    EXPECT_EQ(ValuesOfGrid(bb).values, std::vector<double>{250});
    EXPECT_EQ(ValuesOfGrid(bh).values, std::vector<double>{1});

    // 256 qualifying bytes: the count wraps to 0, the mean does not.
    const auto full = GridOf<ByteImage>(16, 16, std::vector<double>(256, 7));
    ByteImage fb, fh;
    // Threshold 0 lets all 256 pixels in. The mean is 256 * 7 / 256 = 7, so the divisor has to be
    // the full count and not the byte stored in the count image, which is 0.
    BinAbove<unsigned char>(full, fb, fh, 16, 16, 0);
    EXPECT_EQ(ValuesOfGrid(fb).values, std::vector<double>{7});
    EXPECT_EQ(ValuesOfGrid(fh).values, std::vector<double>{0});

    // A NaN never qualifies; the real mean divides by the count.
    const auto reals = GridOf<FloatImage>(1, 3, {korv_test::kNaN, 1, 2});
    FloatImage rb, rh;
    BinAbove<float>(reals, rb, rh, 1, 3, 1.0f);
    EXPECT_EQ(ValuesOfGrid(rb).values, std::vector<double>{1.5});
    EXPECT_EQ(ValuesOfGrid(rh).values, std::vector<double>{2});

    // One image as bin and count keeps the counts.
    Int16Image both;
    // Sharing one image between the two outputs is allowed, unlike sharing either of them with
    // src. The 3 rather than the mean 6 shows which output must survive.
    BinAbove<short>(src, both, both, 2, 2, 5);
    EXPECT_EQ(ValuesOfGrid(both), (GridValues{1, 2, {3, 0}}));
}

TEST(BinAbove, Refusals) {
    // Not const, because src is also passed as an output to provoke the same-image errors. The
    // messages are compared whole, so a change of wording in BinAbove has to be repeated here.
    auto src = GridOf<Int32Image>(2, 3, {});
    Int32Image bin, hits, empty;
    EXPECT_EQ(ErrorOf([&] { BinAbove(empty, bin, hits, 1, 1, 0); }), "[BinAbove] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { BinAbove(src, src, hits, 1, 1, 0); }), "[BinAbove] src and bin are the same image");
    EXPECT_EQ(ErrorOf([&] { BinAbove(src, bin, src, 1, 1, 0); }), "[BinAbove] src and bin nrAbove the same image");
    EXPECT_EQ(ErrorOf([&] { BinAbove(src, bin, hits, 0, 1, 0); }), "[BinAbove] height < 1");
    EXPECT_EQ(ErrorOf([&] { BinAbove(src, bin, hits, 3, 1, 0); }), "[BinAbove] insane height");
    EXPECT_EQ(ErrorOf([&] { BinAbove(src, bin, hits, 2, 0, 0); }), "[BinAbove] width < 1");
    EXPECT_EQ(ErrorOf([&] { BinAbove(src, bin, hits, 2, 4, 0); }), "[BinAbove] insane width");
    // None of the refused calls may have allocated an output, so both are still uninitialised
    // after all of them.
    EXPECT_FALSE(bin.IsInitialised());
    EXPECT_FALSE(hits.IsInitialised());
}

// The integer mean truncates toward zero for every block size, small divisors and huge ones.
// Integer 2 x 2 blocks (their own loop) against the blocks summed pixel by pixel: every byte
// value, 16- and 32-bit extremes, odd sizes whose last row and column are left out.
TYPED_TEST(BinningThreads, TwoByTwoBlocksMatchPlainSums) {
    using T = typename TypeParam::PixelType;
    // For FloatImage and DoubleImage the body is empty; their blocks are compared in RealBinning,
    // where the order of additions matters.
    if constexpr (std::is_integral_v<T>) {
        // The odd sizes leave an edge unread: 3 x 3 has a single block, and 2 x 65 has 32 blocks
        // with one column left over. The sizes also vary the number of blocks in a row from 1 to
        // 65.
        const HeightWidth sizes[] = {{2, 2}, {3, 3}, {2, 65}, {7, 34}, {41, 67}, {64, 130}};
        unsigned seed = 3;
        for (const bool parallel : {false, true}) {
            const korv_test::ParallelMode threads(parallel);
            for (const HeightWidth size : sizes) {
                // The seed moves on with each image and is not reset for the second mode, so the
                // parallel pass sees new pixels as well.
                const auto src = korv_test::RandomPixels<TypeParam>(size.height, size.width, seed++);
                for (const auto mode : {kSum, kAvg}) {
                    TypeParam dest;
                    Binning(src, dest, 2, 2, mode);
                    ASSERT_TRUE(dest.SameHeightWidth(size.height / 2, size.width / 2));
                    for (int r = 0; r < size.height / 2; ++r)
                        for (int c = 0; c < size.width / 2; ++c) {
                            // Unsigned, because overflow of a signed int would be undefined while
                            // this wraps. Negative pixels convert modulo 2^32, so the low bits
                            // equal those of a signed sum. Four pixels of 2147483647 give
                            // 4294967292, which read back as signed is -4, and the mean is -1.
                            std::uint32_t sum = 0;
                            // k walks the block row by row: k % 2 is the column offset and k / 2
                            // the row offset, so k = 2 is the left pixel of the second row.
                            for (int k = 0; k < 4; ++k)
                                sum += static_cast<std::uint32_t>(src.PixelAt(2 * c + k % 2, 2 * r + k / 2));
                            // The sum keeps the low bits that fit T. The mean is divided as a
                            // signed 32-bit number, so it truncates toward zero (-5 / 4 = -1), and
                            // is narrowed afterwards.
                            const T want = mode == kSum ? static_cast<T>(sum)
                                                        : static_cast<T>(static_cast<std::int32_t>(sum) / 4);
                            ASSERT_EQ(dest.PixelAt(c, r), want) << size.height << "x" << size.width << " (" << c
                                                                << "," << r << ") " << parallel;
                        }
                }
            }
        }
    }
}

TEST(Binning, IntegerMeanTruncatesForAnyDivisor) {
    // A small divisor, a large power of two and its successor, to catch a division done by a shift
    // or a rounded reciprocal that is off by one near a whole quotient.
    for (const std::int32_t width : {3, 1 << 20, (1 << 20) + 1}) {
        Int32Image row(1, width), mean;
        // For width 3 the sum is -4, and -4 / 3 must give -1 where rounding down would give -2.
        // One pixel is set, so the test relies on the rest of the new row being 0.
        row.GetFirstPixelPtr()[0] = -(width + 1);  // the quotient is just below -1
        Binning(row, mean, 1, width, kAvg);
        EXPECT_EQ(mean.GetFirstPixelPtr()[0], -1) << width;
        // For width 3 the sum is 5, and 5 / 3 must give 1; a quotient rounded up would be 2.
        row.GetFirstPixelPtr()[0] = 2 * width - 1;  // just below 2
        Binning(row, mean, 1, width, kAvg);
        EXPECT_EQ(mean.GetFirstPixelPtr()[0], 1) << width;
    }
}

namespace {
// Real pixels whose sums depend on the order they are added in (magnitudes 1e-3 to 1e7 mixed),
// with -0, NaN, infinities and subnormals among them now and then.
template <class T>
T RealValueAt(std::int64_t i, int seed) {
    // A single infinity or NaN decides its whole block, so these values are kept sparse; otherwise
    // few blocks would be left to show the order of the additions.
    constexpr T kSpecial[] = {-T{0}, std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                              -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::denorm_min(),
                              -std::numeric_limits<T>::min() / 4};
    // 7 and 61 share no factor, so exactly one index in any 61 in a row gets a special value, and
    // the seed shifts which one. With seed 0, pixel 0 is special number 0, the negative zero.
    if ((i * 7 + seed) % 61 == 0) return kSpecial[(i + seed) % 6];
    constexpr T kScale[] = {T{1}, T(1e-3), T(1e7), T(0.1)};
    // The scale changes every three pixels. With seed 0, pixel 1 is (131 % 241 - 120) * 1 = 11,
    // and pixel 3 is (393 % 241 - 120) * 1e-3 = 0.032.
    return static_cast<T>((i * 131 + seed) % 241 - 120) * kScale[(i / 3 + seed) % 4];
}

// The block sum as a plain loop adds it: from +0, row by row, left to right.
template <class T>
T PlainBlock(const OrdImage<T>& src, int r, int c, int h, int w, bool average) {
    // Starting from +0 matters for the bit comparison: +0 plus -0 is +0, so even a 1 x 1 block
    // holding -0 must come out as +0.
    T s{};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s += src.PixelAt(c * w + x, r * h + y);
    // One division at the end, in T. Dividing each pixel first, or multiplying by a reciprocal,
    // could round differently.
    return average && h * w > 1 ? s / static_cast<T>(h * w) : s;
}

// Empty fixture for the two real classes, kept apart from BinningThreads because this test needs
// floating-point limits and bit-exact sums.
template <class Img>
class RealBinning : public ::testing::Test {};
using RealImageClasses = ::testing::Types<FloatImage, DoubleImage>;
}  // namespace
TYPED_TEST_SUITE(RealBinning, RealImageClasses);

// Real blocks, their sums in a fixed order, against the plain loop bit for bit: widths 1-70 and
// 127-129, one row, one column, sizes the block does not divide, on one thread and on all.
TYPED_TEST(RealBinning, BlocksMatchPlainRowMajorSums) {
    using T = typename TypeParam::PixelType;
    // The run of widths from 1 to 70 meets every remainder of the block widths 1 to 6, so the
    // leftover columns vary in number as well.
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    widths.insert(widths.end(), {127, 128, 129});
    int seed = 0;
    for (const bool parallel : {false, true}) {
        const korv_test::ParallelMode threads(parallel);
        for (const int height : {1, 4, 11})
            for (const int width : widths) {
                TypeParam src(height, width);
                for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = RealValueAt<T>(i, seed);
                // A new seed per image moves the special values to other places in the blocks.
                ++seed;
                // Capped by the image size, since Binning refuses a block that is larger than the
                // image.
                for (int bh = 1; bh <= std::min(height, 4); ++bh)
                    for (int bw = 1; bw <= std::min(width, 6); ++bw)
                        for (const auto mode : {kSum, kAvg}) {
                            TypeParam dest;
                            Binning(src, dest, static_cast<T>(bh), static_cast<T>(bw), mode);
                            // Integer division drops the partial blocks at the right and bottom
                            // edges: height 11 in blocks of 4 gives 2 rows.
                            ASSERT_TRUE(dest.SameHeightWidth(height / bh, width / bw));
                            for (int r = 0; r < height / bh; ++r)
                                for (int c = 0; c < width / bw; ++c) {
                                    const T want = PlainBlock<T>(src, r, c, bh, bw, mode == kAvg);
                                    const T got = dest.PixelAt(c, r);
                                    // == would be wrong both ways here: a NaN never equals itself,
                                    // and -0 equals +0. Comparing the bytes accepts equal NaNs and
                                    // tells the two zeros apart.
                                    ASSERT_EQ(std::memcmp(&got, &want, sizeof(T)), 0)
                                        << height << "x" << width << " in " << bh << "x" << bw << " blocks at (" << c
                                        << "," << r << "): " << got << " for " << want << (parallel ? " parallel" : "");
                                }
                        }
            }
    }
}
