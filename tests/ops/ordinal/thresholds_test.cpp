/*
 * Turns images into 0 and 1 by threshold and checks which pixels are selected, for bands, single
 * thresholds, masks and the extremes an image holds. The small closures below convert bounds given
 * as double to the pixel type, so one table of cases can run on every ordinal type. Further tests
 * pin down signed against unsigned comparison, NaN, the order of the error checks, and equal
 * results on one thread and on all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "ops/ordinal/thresholds.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::After;
using korv_test::ErrorOf;
using korv_test::kNaN;
using korv_test::PixelOf;
using korv_test::Px;
using korv_test::SameValues;

namespace {
using IT = ImageType;
using korv_test::kOrdTypes;
constexpr ObjectBrightness kBright = ObjectBrightness::BrightObject;
constexpr ObjectBrightness kDark = ObjectBrightness::DarkObject;

// The closure outlives this call, so it must hold copies of low and high. The pixel type is known
// only once an image is passed in, which is why the conversion happens inside.
auto BandOp(double low, double high) {
    return [=](auto& img) {
        using P = PixelOf<decltype(img)>;
        Threshold(img, Px<P>(low), Px<P>(high));
    };
}
auto SimpleOp(double threshold, ObjectBrightness brightness) {
    return [=](auto& img) { ThresholdSimple(img, Px<PixelOf<decltype(img)>>(threshold), brightness); };
}
// The mask has the pixel type of the image, so no bound needs converting here.
auto LocalOp(ObjectBrightness brightness) {
    return [=](auto& img, const auto& mask) { ThresholdLocal(img, mask, brightness); };
}

// With low <= high the band low..high becomes 1. With low > high the meaning turns round: pixels
// >= low or <= high become 1.
struct ThresholdCase {
    const char* what;
    std::vector<double> pixels;
    double low, high;
    std::vector<double> expected;
};
}  // namespace

TEST(Threshold, BandAndOutsideFormsForEveryOrdinalType) {
    // The bounds 5 and 2 select 1, 2, 5 and 6 and clear only 3 and 4, since both bounds count as
    // selected in either form.
    const ThresholdCase cases[] = {
        {"band, both bounds selected", {1, 2, 3, 4, 5, 6}, 2, 5, {0, 1, 1, 1, 1, 0}},
        {"low = high: the equal pixels", {3, 4, 4, 5}, 4, 4, {0, 1, 1, 0}},
        {"outside: only strictly between becomes 0", {1, 2, 3, 4, 5, 6}, 5, 2, {1, 1, 0, 0, 1, 1}},
        {"already binary pixels are written too", {0, 1, 0, 1}, 1, 1, {0, 1, 0, 1}},
        {"nothing in the band", {7, 8}, 1, 2, {0, 0}},
    };
    for (const ThresholdCase& c : cases)
        for (IT type : kOrdTypes)
            EXPECT_TRUE(SameValues(After(type, c.pixels, BandOp(c.low, c.high)), c.expected))
                << c.what << ", " << ImageTypeName(type);
}

TEST(Threshold, SignedAndUnsignedComparisons) {
    // Byte 100..50 keeps 51..99 out; Int8 reads the same bytes signed.
    EXPECT_TRUE(SameValues(After(IT::Byte, {0, 50, 51, 99, 100, 255}, BandOp(100, 50)), {1, 1, 0, 0, 1, 1}));
    // Read as signed, byte 200 would be -56 and fall below 100.
    EXPECT_TRUE(SameValues(After(IT::Byte, {200, 99}, BandOp(100, 255)), {1, 0}));
    // -56 has the same bits as byte 200, yet here it must lie below the band.
    EXPECT_TRUE(SameValues(After(IT::Int8, {-56, 100}, BandOp(100, 127)), {0, 1}));
    EXPECT_TRUE(SameValues(After(IT::Int8, {-56, 100}, BandOp(-128, 99)), {1, 0}));
    // No integer lies strictly between -1 and 0, so this outside form selects every pixel, the
    // smallest int included.
    EXPECT_TRUE(SameValues(After(IT::Int32, {std::numeric_limits<int>::min(), -1, 0}, BandOp(0, -1)), {1, 1, 1}));
}

TEST(Threshold, NaNRowsForTheRealTypes) {
    struct NaNCase {
        const char* what;
        std::vector<double> pixels;
        double low, high;
        std::vector<double> expected;
    };
    // A NaN bound selects nothing. It must not drop into the outside form just because low <= high
    // is false: with low NaN and high 5, the test pixel <= 5 would wrongly select -1e30, 0 and 3.
    const NaNCase cases[] = {
        {"NaN pixel, band form", {kNaN, 3}, 0, 5, {0, 1}},
        {"NaN pixel, outside form", {kNaN, 9}, 5, 0, {0, 1}},
        {"NaN low", {-1e30, 0, 3, 1e30}, kNaN, 5, {0, 0, 0, 0}},
        {"NaN high", {-1e30, 0, 3, 1e30}, 0, kNaN, {0, 0, 0, 0}},
        {"both NaN", {kNaN, 0}, kNaN, kNaN, {0, 0}},
        {"infinite band", {-korv_test::kInf, 0, korv_test::kInf}, -korv_test::kInf, 0, {1, 1, 0}},
    };
    for (const NaNCase& c : cases)
        for (IT type : {IT::Float, IT::Double})
            EXPECT_TRUE(SameValues(After(type, c.pixels, BandOp(c.low, c.high)), c.expected))
                << c.what << ", " << ImageTypeName(type);
}

TEST(ThresholdSimple, EqualitySelectsOnBothSides) {
    // BrightObject selects pixel >= threshold and DarkObject pixel <= threshold, so 5 is selected
    // both ways.
    for (IT type : kOrdTypes) {
        EXPECT_TRUE(SameValues(After(type, {4, 5, 6}, SimpleOp(5, kBright)), {0, 1, 1})) << ImageTypeName(type);
        EXPECT_TRUE(SameValues(After(type, {4, 5, 6}, SimpleOp(5, kDark)), {1, 1, 0})) << ImageTypeName(type);
    }
    EXPECT_TRUE(SameValues(After(IT::Byte, {200, 5}, SimpleOp(100, kBright)), {1, 0}));
    EXPECT_TRUE(SameValues(After(IT::Int8, {-56, 5}, SimpleOp(0, kDark)), {1, 0}));
    for (IT type : {IT::Float, IT::Double}) {
        // A NaN pixel is selected on neither side, so dark is not simply the negation of bright:
        // not (NaN >= 0) would be true.
        EXPECT_TRUE(SameValues(After(type, {kNaN, 1}, SimpleOp(0, kBright)), {0, 1})) << ImageTypeName(type);
        EXPECT_TRUE(SameValues(After(type, {kNaN, 1}, SimpleOp(2, kDark)), {0, 1})) << ImageTypeName(type);
        EXPECT_TRUE(SameValues(After(type, {0, 1}, SimpleOp(kNaN, kDark)), {0, 0})) << ImageTypeName(type);
    }
}

TEST(ThresholdLocal, ComparesPositionByPosition) {
    for (IT type : kOrdTypes) {
        // The bright case compares 1, 5, 9 with a constant 5. The dark case uses a mask that
        // varies, so 9 is selected only because its own mask pixel is 10.
        EXPECT_TRUE(SameValues(After(type, {1, 5, 9}, {5, 5, 5}, LocalOp(kBright)), {0, 1, 1})) << ImageTypeName(type);
        EXPECT_TRUE(SameValues(After(type, {1, 5, 9}, {0, 5, 10}, LocalOp(kDark)), {0, 1, 1})) << ImageTypeName(type);
    }
    // The same bits, 200 as a byte and -56 as Int8, give opposite answers against 100.
    EXPECT_TRUE(SameValues(After(IT::Byte, {200}, {100}, LocalOp(kBright)), {1}));
    EXPECT_TRUE(SameValues(After(IT::Int8, {-56}, {100}, LocalOp(kBright)), {0}));
    for (IT type : {IT::Float, IT::Double}) {
        // NaN in the image or in the mask leaves that position at 0; only the last pair, 1 against
        // 1, is selected.
        EXPECT_TRUE(SameValues(After(type, {kNaN, 1, 1}, {0, kNaN, 1}, LocalOp(kBright)), {0, 0, 1}));
        EXPECT_TRUE(SameValues(After(type, {kNaN, 1, 1}, {0, kNaN, 1}, LocalOp(kDark)), {0, 0, 1}));
    }
}

TEST(ThresholdLocal, TheImageItselfAsMaskSelectsEverything) {
    for (ObjectBrightness b : {kBright, kDark}) {
        // Each pixel equals its own mask value, so both directions select it. This holds only if a
        // position is compared before its result is written, as the output overwrites the mask
        // too.
        Int16Image img = korv_test::Row<Int16Image>({-7, 0, 300});
        ThresholdLocal(img, img, b);
        EXPECT_EQ(korv_test::Values(img), (std::vector<short>{1, 1, 1}));
    }
}

TEST(ThresholdOnExtremes, SelectTheFoundValueAndReturnIt) {
    // In a constant image every pixel is the highest, so all become 1 while the return value still
    // reports 7.
    ByteImage constant = korv_test::Row<ByteImage>({7, 7, 7});
    EXPECT_EQ(ThresholdOnHighest(constant), 7);
    EXPECT_EQ(korv_test::Values(constant), (std::vector<unsigned char>{1, 1, 1}));

    // The highest value may itself be 0, in which case the zeros are the selected pixels.
    FloatImage zeros = korv_test::Row<FloatImage>({0, 0});
    EXPECT_EQ(ThresholdOnHighest(zeros), 0.0f);
    EXPECT_EQ(korv_test::Values(zeros), (std::vector<float>{1, 1}));

    // Negative values count in the search: -5 wins over 3, and the skipped 0 stays unselected.
    Int16Image mixed = korv_test::Row<Int16Image>({-5, 0, 3, -5});
    EXPECT_EQ(ThresholdOnLowestButZero(mixed), -5);
    EXPECT_EQ(korv_test::Values(mixed), (std::vector<short>{1, 0, 0, 1}));

    // With nothing but zeros the search finds no candidate and returns the type's largest value,
    // 255 here and 32767 for Int16. No pixel equals it, so the result is all 0.
    ByteImage byteZeros = korv_test::Row<ByteImage>({0, 0});
    EXPECT_EQ(ThresholdOnLowestButZero(byteZeros), 255);
    EXPECT_EQ(korv_test::Values(byteZeros), (std::vector<unsigned char>{0, 0}));
    Int16Image shortZeros = korv_test::Row<Int16Image>({0});
    EXPECT_EQ(ThresholdOnLowestButZero(shortZeros), 32767);

    // Every occurrence of the lowest value is selected, not only the first.
    Int32Image ints = korv_test::Row<Int32Image>({4, -2, 9, -2});
    EXPECT_EQ(ThresholdOnLowest(ints), -2);
    EXPECT_EQ(korv_test::Values(ints), (std::vector<int>{0, 1, 0, 1}));

    // NaN pixels are passed over by the search and never selected.
    DoubleImage reals = korv_test::Row<DoubleImage>({kNaN, 2.5, 1.0, 2.5});
    EXPECT_EQ(ThresholdOnHighest(reals), 2.5);
    EXPECT_EQ(korv_test::Values(reals), (std::vector<double>{0, 1, 0, 1}));
    DoubleImage reals2 = korv_test::Row<DoubleImage>({kNaN, 2.5, 1.0});
    EXPECT_EQ(ThresholdOnLowest(reals2), 1.0);
    EXPECT_EQ(korv_test::Values(reals2), (std::vector<double>{0, 0, 1}));
}

TEST(ThresholdFamily, ErrorsLeaveTheImageUnchanged) {
    ByteImage empty;
    const unsigned char v = 1;
    EXPECT_EQ(ErrorOf([&] { Threshold(empty, v, v); }), "[Threshold] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ThresholdSimple(empty, v, kBright); }), "[ThresholdSimple] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ThresholdOnHighest(empty); }), "[ThresholdOnHighest] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ThresholdOnLowest(empty); }), "[ThresholdOnLowest] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ThresholdOnLowestButZero(empty); }), "[ThresholdOnLowestButZero] image is not initialised");

    ByteImage img = korv_test::Row<ByteImage>({3, 9});
    ByteImage wider = korv_test::Row<ByteImage>({3, 9, 1});
    ByteImage taller(2, 2);
    // The image is checked before the mask, so two empty arguments report the image.
    EXPECT_EQ(ErrorOf([&] { ThresholdLocal(empty, img, kBright); }), "[ThresholdLocal] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ThresholdLocal(empty, empty, kBright); }), "[ThresholdLocal] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { ThresholdLocal(img, empty, kDark); }), "[ThresholdLocal] mask is not initialised");
    // Masks of 3 pixels and of 2 x 2 are both refused for an image of 2 pixels.
    for (const ByteImage* mask : {&wider, &taller})
        EXPECT_EQ(ErrorOf([&] { ThresholdLocal(img, *mask, kDark); }),
                  "[ThresholdLocal] height and/or width of image and mask are different");
    // The refused calls above must leave the pixels as they were, not partly turned into 0 and 1.
    EXPECT_EQ(korv_test::Values(img), (std::vector<unsigned char>{3, 9}));
}

TEST(ThresholdFamily, SameResultOnOneThreadAndOnAll) {
    constexpr int kSide = 96;
    FloatImage source(kSide, kSide), mask(kSide, kSide);
    // 37 and 101 share no factor, so each 101 pixels in a row run through -50..50 once. The
    // extremes therefore recur all over the image and fall to different threads. The mask stays
    // within -11..11.
    for (std::int64_t i = 0; i < source.NrPixels(); ++i) {
        source.GetFirstPixelPtr()[i] = static_cast<float>((i * 37) % 101) - 50.0f;
        mask.GetFirstPixelPtr()[i] = static_cast<float>((i * 11) % 23) - 11.0f;
    }
    // One NaN puts the unselected case into the threaded runs. The outputs are 0 or 1, so
    // comparing them with == still works.
    source.GetFirstPixelPtr()[5] = static_cast<float>(kNaN);
    const auto run = [&](bool parallel) {
        // Must stay alive until the end of run, so that the chosen mode covers all the operations
        // below.
        const korv_test::ParallelMode mode(parallel);
        std::vector<std::vector<float>> results;
        const auto add = [&](auto op) {
            // Every operation gets a fresh copy, because the previous one has overwritten its
            // image with 0 and 1.
            FloatImage img(source);
            op(img);
            results.push_back(korv_test::Values(img));
        };
        add([](FloatImage& img) { Threshold(img, -10.0f, 20.0f); });
        add([](FloatImage& img) { Threshold(img, 20.0f, -10.0f); });
        add([](FloatImage& img) { ThresholdSimple(img, 3.0f, kBright); });
        add([](FloatImage& img) { ThresholdSimple(img, 3.0f, kDark); });
        add([&](FloatImage& img) { ThresholdLocal(img, mask, kBright); });
        add([&](FloatImage& img) { ThresholdLocal(img, mask, kDark); });
        add([](FloatImage& img) { ThresholdOnHighest(img); });
        add([](FloatImage& img) { ThresholdOnLowestButZero(img); });
        return results;
    };
    EXPECT_EQ(run(true), run(false));
}
