/*
 * Checks the colouring of single-channel images through a lookup table, where a pixel's value
 * picks the table entry that is copied to the result. Most tests make the table with NumberedLut,
 * whose entries spell out their own index, lay the source values in one row with ValueRow, and
 * turn the result back into indices with Entries, so expectations read as plain index lists.
 * ConvertToFalseColorImage is tested with and without stretching, and RangeToFalseColor with
 * explicit bounds. The last part compares byte images with a per-pixel rule through four-byte
 * entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/colour/false_color.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

// A table of n entries whose entry k is (k / 256, k % 256, 1): each entry tells its position.
RGB161616Image NumberedLut(int n) {
    // Splitting the index keeps it readable after the copy: entry 999 is (3, 231, 1), and EntryOf
    // gives 3 x 256 + 231 = 999.
    RGB161616Image lut(1, n);
    for (int k = 0; k < n; ++k) lut.GetFirstPixelPtr()[k] = RGB161616Pixel(k / 256, k % 256, 1);
    return lut;
}

int EntryOf(const RGB161616Pixel& p) { return p.first * 256 + p.second; }

// The values come as double so that one kind of list can fill any pixel type; the cast then
// narrows them to the image's type.
template <class Img>
Img ValueRow(const std::vector<double>& values) {
    Img image(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        image.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(values[i]);
    return image;
}

// The table entries the pixels of dest took.
std::vector<int> Entries(const RGB161616Image& dest) {
    std::vector<int> entries;
    for (std::int64_t i = 0; i < dest.NrPixels(); ++i) entries.push_back(EntryOf(dest.GetFirstPixelPtr()[i]));
    return entries;
}

}  // namespace

TEST(ConvertToFalseColorImage, ValuesIndexTheTableWithinItsEnds) {
    RGB161616Image dest;
    ConvertToFalseColorImage(ValueRow<ByteImage>({0, 7, 255}), NumberedLut(256), dest, FalseColorStretch::FC_NoStretch);
    EXPECT_EQ(Entries(dest), (std::vector<int>{0, 7, 255}));
    // Values outside the table take its nearest end: -5 gives entry 0, and 150 gives 99, the last
    // of 100.
    ConvertToFalseColorImage(ValueRow<Int16Image>({-5, 50, 150}), NumberedLut(100), dest,
                             FalseColorStretch::FC_NoStretch);
    EXPECT_EQ(Entries(dest), (std::vector<int>{0, 50, 99}));
    // The 16-bit conversion keeps the low 16 bits before the clamp: 70000 is 4464.
    ConvertToFalseColorImage(ValueRow<Int32Image>({70000}), NumberedLut(10000), dest, FalseColorStretch::FC_NoStretch);
    EXPECT_EQ(Entries(dest), (std::vector<int>{4464}));
    // Reals lose their fraction towards zero, so 2.9 is 2 and -0.9 is 0. A value far beyond the
    // integer range is expected at entry 0, not at the last entry.
    ConvertToFalseColorImage(ValueRow<DoubleImage>({2.9, -0.9, 1e12}), NumberedLut(10), dest,
                             FalseColorStretch::FC_NoStretch);
    EXPECT_EQ(Entries(dest), (std::vector<int>{2, 0, 0}));
}

TEST(ConvertToFalseColorImage, StretchSpreadsTheRangeOverTheTable) {
    RGB161616Image dest;
    // The smallest value goes to the first entry and the largest to the last: 10..20 covers
    // entries 0..10, so 12 lands on 2.
    ConvertToFalseColorImage(ValueRow<Int16Image>({10, 15, 20, 12}), NumberedLut(11), dest,
                             FalseColorStretch::FC_Stretch);
    EXPECT_EQ(Entries(dest), (std::vector<int>{0, 5, 10, 2}));
    ConvertToFalseColorImage(ValueRow<FloatImage>({-1.0, 1.0}), NumberedLut(3), dest, FalseColorStretch::FC_Stretch);
    EXPECT_EQ(Entries(dest), (std::vector<int>{0, 2}));
    // One value is used as it is and kept inside the table; a ByteImage cannot reach past 255.
    ConvertToFalseColorImage(ValueRow<Int32Image>({500, 500}), NumberedLut(3), dest, FalseColorStretch::FC_Stretch);
    EXPECT_EQ(Entries(dest), (std::vector<int>{2, 2}));
    // The stretched index has to fit the source's own type: 1 would go to entry 999, and a byte
    // keeps 999 - 3 x 256 = 231 of it.
    ConvertToFalseColorImage(ValueRow<ByteImage>({0, 1}), NumberedLut(1000), dest, FalseColorStretch::FC_Stretch);
    EXPECT_EQ(Entries(dest), (std::vector<int>{0, 999 % 256}));
}

TEST(ConvertToFalseColorImage, EntriesAreCopiedWhole) {
    RGB888Image lut(1, 3);
    for (int k = 0; k < 3; ++k) {
        lut.GetFirstPixelPtr()[k] = RGB888Pixel(k, 2 * k, 3 * k);
        // The fourth byte gets its own number so that a copy of only the three channels would
        // show. Entry 2 carries 102.
        lut.GetFirstPixelPtr()[k].pad = static_cast<std::uint8_t>(100 + k);
    }
    RGB888Image dest;
    ConvertToFalseColorImage(ValueRow<Int8Image>({2}), lut, dest, FalseColorStretch::FC_NoStretch);
    EXPECT_EQ(dest.GetFirstPixelPtr()[0], RGB888Pixel(2, 4, 6));
    EXPECT_EQ(dest.GetFirstPixelPtr()[0].pad, 102);
}

TEST(ConvertToFalseColorImage, RefusalsInTheirOrder) {
    struct Case {
        int srcWidth, lutPixels;
        const char* text;
    };
    // A table must have 3 to 32767 entries, the upper limit being the largest 16-bit index. The
    // first case breaks two rules at once and shows that the source is checked before the table.
    const Case cases[] = {
        {0, 2, "[ConvertToFalseColorImage] src is not initialised"},
        {1, 0, "[ConvertToFalseColorImage] lut should have more then 2 pixels"},
        {1, 2, "[ConvertToFalseColorImage] lut should have more then 2 pixels"},
        {1, 32768, "[ConvertToFalseColorImage] size of lut > numeric_limits<Int16Pixel>::max()"},
        {1, 3, "no error"},
        {1, 32767, "no error"},
    };
    for (const Case& c : cases) {
        const FloatImage src(c.srcWidth, c.srcWidth);
        // A table of no pixels is made as 0 x 0 rather than 1 x 0.
        const HSV888Image lut(c.lutPixels == 0 ? 0 : 1, c.lutPixels);
        // The size differs from that of the sources, so a refused call that had already reshaped
        // dest would be caught.
        HSV888Image dest(4, 4);
        for (auto stretch : {FalseColorStretch::FC_Stretch, FalseColorStretch::FC_NoStretch}) {
            EXPECT_EQ(ErrorOf([&] { ConvertToFalseColorImage(src, lut, dest, stretch); }), c.text) << c.lutPixels;
            if (c.text != korv_test::kNoError) {
                EXPECT_TRUE(dest.SameHeightWidth(4, 4));
            }
        }
    }
}

TEST(RangeToFalseColor, TheRangeSpreadsByAWholeFactor) {
    RGB161616Image dest;
    // Factor 256 / 100 = 2: v goes to (v - 100) x 2, clamped.
    RangeToFalseColor(ValueRow<Int32Image>({100, 150, 200, 227, 228, 5000, 99, -7}), NumberedLut(256), dest, 100, 200);
    // The top of the range need not reach the last entry, because the factor is a whole number:
    // 200 gives only 200. 227 gives 254, 228 gives 256 and is clamped to 255, and 99 gives -2 and
    // is clamped to 0.
    EXPECT_EQ(Entries(dest), (std::vector<int>{0, 100, 200, 254, 255, 255, 0, 0}));
    // Bounds are passed in the image's pixel type. Here the factor is 256 / 255 = 1 in whole
    // numbers, so bytes index the table unchanged.
    RangeToFalseColor(ValueRow<ByteImage>({0, 9, 255}), NumberedLut(256), dest, std::uint8_t{0}, std::uint8_t{255});
    EXPECT_EQ(Entries(dest), (std::vector<int>{0, 9, 255}));
    // Byte arithmetic wraps before the clamp: (200 - 10) x 2 = 380 is 124.
    RangeToFalseColor(ValueRow<ByteImage>({200}), NumberedLut(256), dest, std::uint8_t{10}, std::uint8_t{110});
    EXPECT_EQ(Entries(dest), (std::vector<int>{124}));
    // Real images use the real factor 10 / 4.
    RangeToFalseColor(ValueRow<DoubleImage>({1.0, 3.0, 5.0}), NumberedLut(10), dest, 1.0, 5.0);
    // The factor counts entries, not the last index, so the upper bound itself gives 4 x 2.5 = 10,
    // one past the end, and needs the clamp to 9.
    EXPECT_EQ(Entries(dest), (std::vector<int>{0, 5, 9}));
}

TEST(RangeToFalseColor, Refusals) {
    RGB161616Image dest(2, 2);
    // Source and table faults carry the name ConvertToFalseColorImage even when the call is to
    // RangeToFalseColor.
    EXPECT_EQ(ErrorOf([&] { RangeToFalseColor(Int16Image(), NumberedLut(5), dest, short(0), short(9)); }),
              "[ConvertToFalseColorImage] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { RangeToFalseColor(ValueRow<Int16Image>({1}), NumberedLut(2), dest, short(0), short(9)); }),
              "[ConvertToFalseColorImage] lut should have more then 2 pixels");
    // Equal bounds would leave a range of zero to divide by.
    EXPECT_EQ(ErrorOf([&] { RangeToFalseColor(ValueRow<Int16Image>({1}), NumberedLut(5), dest, short(4), short(4)); }),
              "[RangeToFalseColor] high must differ from low");
    EXPECT_TRUE(dest.SameHeightWidth(2, 2));
}

TEST(FalseColorStretch, WordsReadThroughTheRegistry) {
    std::istringstream words("FC_NoStretch FC_Stretch");
    FalseColorStretch a{}, b{};
    words >> a >> b;
    EXPECT_EQ(a, FalseColorStretch::FC_NoStretch);
    EXPECT_EQ(b, FalseColorStretch::FC_Stretch);
    // The word must carry its FC_ prefix; without it the read both throws and leaves the stream
    // failed.
    std::istringstream unknown("Stretch");
    // The reader throws QZ_Util::Error, a type named explicitly here, unlike in the calls above.
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { unknown >> a; }), "[StrToEnum] illegal value for parameter, value = Stretch");
    EXPECT_TRUE(unknown.fail());
}

namespace {

// A table of n four-byte entries, every byte of each entry (the fourth one included) its own.
RGB888Image PatternedLut888(int n) {
    RGB888Image lut(1, n);
    auto* bytes = reinterpret_cast<unsigned char*>(lut.GetFirstPixelPtr());
    // The factor 13 is odd, so 256 successive bytes all differ. The i / 256 term keeps the pattern
    // from repeating after 64 entries: entry 0 starts with 0, entry 64 with 1.
    for (int i = 0; i < 4 * n; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 256);
    return lut;
}

// Every 8-bit value, over and over, on a row of `width` pixels, through tables shorter and
// longer than 256 entries, compared byte for byte with the plain per-pixel rule.
template <class Img>
void CheckEveryByteValue(std::int32_t height, std::int32_t width) {
    using T = typename Img::PixelType;
    Img src(height, width);
    // The factor 7 is odd, so each full run of 256 pixels holds every byte value once, and i / 256
    // shifts the order from run to run.
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = static_cast<T>(i * 7 + i / 256);
    for (int n : {3, 100, 256, 300}) {
        const RGB888Image lut = PatternedLut888(n);
        RGB888Image dest;
        ConvertToFalseColorImage(src, lut, dest, FalseColorStretch::FC_NoStretch);
        ASSERT_EQ(dest.NrPixels(), src.NrPixels());
        for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
            // Widening to int first keeps the sign, so negative Int8Image values go to entry 0,
            // while values past a short table go to its last entry.
            const int index = std::clamp(static_cast<int>(src.GetFirstPixelPtr()[i]), 0, n - 1);
            // Comparing raw memory includes the fourth byte.
            ASSERT_EQ(std::memcmp(&dest.GetFirstPixelPtr()[i], &lut.GetFirstPixelPtr()[index], 4), 0)
                << "pixel " << i << " of value " << +src.GetFirstPixelPtr()[i] << ", table of " << n;
        }
    }
}

}  // namespace

TEST(ConvertToFalseColorImage, EveryByteValueThroughFourByteEntries) {
    // The small widths lie around a block of 16 pixels, and 775 is three full runs of the 256
    // values plus 7 pixels left over.
    for (std::int32_t width : {1, 15, 16, 17, 3 * 256 + 7}) {
        CheckEveryByteValue<ByteImage>(1, width);
        CheckEveryByteValue<Int8Image>(1, width);
    }
    // A result larger than the caches takes another way to memory.
    CheckEveryByteValue<ByteImage>(1025, 4099);
}
