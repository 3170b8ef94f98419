/*
 * Checks copying one channel of a colour image into a single-channel image, and writing such an
 * image back into a chosen channel. The typed tests run the same body over pairs of colour and
 * ordinal classes of differing widths: they fill a source, extract a channel, change it and merge
 * it into a copy, so the source remains the reference for the other channels. Further cases cover
 * an empty target and the error messages. The last two tests pin down values that do not fit the
 * destination: fractions drop toward zero and the low bits are kept, with no scaling or clamping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "ops/colour/channel_extraction.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

// Pairs of a colour image class and an ordinal image class.
template <class C, class O>
struct Pair {
    using Color = C;
    using Ord = O;
};
template <class P>
class ChannelExtractionTest : public ::testing::Test {};
using Pairs = ::testing::Types<Pair<RGB888Image, ByteImage>, Pair<HSV888Image, Int8Image>, Pair<YUV888Image, Int32Image>,
                               Pair<RGB161616Image, Int16Image>, Pair<HSV161616Image, FloatImage>,
                               Pair<YUV161616Image, DoubleImage>, Pair<RGB888Image, DoubleImage>,
                               Pair<YUV161616Image, ByteImage>>;
TYPED_TEST_SUITE(ChannelExtractionTest, Pairs);
}  // namespace

// The channels of pixel i start at 10 + i, 20 + i and 30 + i. For six pixels these ranges do not
// overlap, so a value read from the wrong channel or the wrong pixel cannot match by chance.
TYPED_TEST(ChannelExtractionTest, ExtractAndMergeBackKeepTheOtherChannels) {
    using Color = typename TypeParam::Color;
    using P = typename Color::PixelType;
    Color src(2, 3);
    for (int i = 0; i < 6; ++i) src.GetFirstPixelPtr()[i] = P(10 + i, 20 + i, 30 + i);
    for (int chanNr = 0; chanNr < 3; ++chanNr) {
        typename TypeParam::Ord chan;
        Extract1Channels(src, chanNr, chan);
        ASSERT_TRUE(chan.SameHeightWidth(2, 3));
        // Channel 1 of pixel 4 must read 10 * 2 + 4 = 24, the value given to its second member.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(chan.GetFirstPixelPtr()[i], 10 * (chanNr + 1) + i);
        // Change the channel and merge it back into a copy.
        for (int i = 0; i < 6; ++i) chan.GetFirstPixelPtr()[i] = static_cast<typename TypeParam::Ord::PixelType>(i + 1);
        // Merging into a copy leaves src as it was for the next chanNr.
        Color merged(src);
        Merge1Channel(merged, chan, chanNr);
        for (int i = 0; i < 6; ++i) {
            const P& p = merged.GetFirstPixelPtr()[i];
            // For chanNr 1 and pixel 4 this is {14, 5, 34}: the merged value in the middle, the
            // source's values around it.
            const int expected[3] = {chanNr == 0 ? i + 1 : 10 + i, chanNr == 1 ? i + 1 : 20 + i, chanNr == 2 ? i + 1 : 30 + i};
            EXPECT_EQ(p.first, expected[0]);
            EXPECT_EQ(p.second, expected[1]);
            EXPECT_EQ(p.third, expected[2]);
        }
    }
}

// Images long enough for the vector loops, with a tail that is not a whole vector: every pixel
// against the member it names, and a merge of values beyond the channel's range that cuts them
// and leaves the other channels, and the fourth byte of 8-bit pixels, as they were.
TYPED_TEST(ChannelExtractionTest, LongImagesMatchThePixelByPixelRule) {
    using Color = typename TypeParam::Color;
    using P = typename Color::PixelType;
    using Channel = typename P::Channel;
    using O = typename TypeParam::Ord::PixelType;
    // 259 pixels is an odd count, so vector blocks of any even length leave a remainder to handle.
    Color src(7, 37);
    P* pixels = src.GetFirstPixelPtr();
    for (int i = 0; i < 7 * 37; ++i) {
        // 8-bit channels keep these modulo 256: at i = 100 the values 701, 1302 and 3103 are
        // stored as 189, 22 and 31.
        pixels[i] = P(Channel(i * 7 + 1), Channel(i * 13 + 2), Channel(i * 31 + 3));
        // Pixel types without a pad member skip this statement at compile time, which lets one
        // test body serve both widths.
        if constexpr (requires { pixels[i].pad; }) pixels[i].pad = static_cast<std::uint8_t>(i * 5);
    }
    for (int chanNr = 0; chanNr < 3; ++chanNr) {
        auto member = [chanNr](const P& p) { return chanNr == 0 ? p.first : chanNr == 1 ? p.second : p.third; };
        typename TypeParam::Ord chan;
        Extract1Channels(src, chanNr, chan);
        for (int i = 0; i < 7 * 37; ++i)
            ASSERT_EQ(chan.GetFirstPixelPtr()[i], static_cast<O>(member(pixels[i]))) << "pixel " << i << " channel " << chanNr;
        // The values run from -40000 to 37400, past both ends of a signed 16-bit channel. Narrow
        // ordinal types already wrap in this cast, so the expected value below is computed from
        // what chan really holds.
        for (int i = 0; i < 7 * 37; ++i) chan.GetFirstPixelPtr()[i] = static_cast<O>(i * 300 - 40000);
        Color merged(src);
        Merge1Channel(merged, chan, chanNr);
        for (int i = 0; i < 7 * 37; ++i) {
            // Starting from the source pixel means the two channels not merged must also compare
            // equal.
            P expected = pixels[i];
            (chanNr == 0 ? expected.first : chanNr == 1 ? expected.second : expected.third) =
                NumericCast<Channel>(chan.GetFirstPixelPtr()[i]);
            const P& got = merged.GetFirstPixelPtr()[i];
            ASSERT_EQ(got, expected) << "pixel " << i << " channel " << chanNr;
            // Compared separately, so the fourth byte is covered whether or not the pixel's ==
            // looks at it.
            if constexpr (requires { got.pad; }) {
                ASSERT_EQ(got.pad, expected.pad) << "pixel " << i;
            }
        }
    }
}

// An empty merge target is accepted and takes the channel image's size, whereas an empty
// extraction source is an error.
TYPED_TEST(ChannelExtractionTest, MergeIntoAnEmptyImageTakesTheChannelsSize) {
    typename TypeParam::Color color;
    typename TypeParam::Ord chan(1, 1);
    chan.GetFirstPixelPtr()[0] = 7;
    Merge1Channel(color, chan, 1);
    ASSERT_TRUE(color.SameHeightWidth(1, 1));
    EXPECT_EQ(color.GetFirstPixelPtr()[0].second, 7);
}

TYPED_TEST(ChannelExtractionTest, ChecksComeBeforeAnyChange) {
    typename TypeParam::Color empty, color(1, 2);
    typename TypeParam::Ord emptyChan, dest(3, 3);
    // Both arguments are wrong here; the message shows that the empty image is reported before the
    // channel number.
    EXPECT_EQ(ErrorOf([&] { Extract1Channels(empty, 5, dest); }), "[Extract1Channels] image is not initialised");
    for (int bad : {-1, 3})
        EXPECT_EQ(ErrorOf([&] { Extract1Channels(color, bad, dest); }), "[Extract1Channels] chanNr must be in range [0..2]");
    EXPECT_TRUE(dest.SameHeightWidth(3, 3));
    // Again two faults at once: the empty channel image is reported ahead of chanNr 7.
    EXPECT_EQ(ErrorOf([&] { Merge1Channel(color, emptyChan, 7); }), "[Merge1Channel] image for channel 1 is not initialised");
    EXPECT_EQ(ErrorOf([&] { Merge1Channel(color, dest, 3); }), "[Merge1Channel] chanNr must be in range [0..2]");
    EXPECT_TRUE(color.SameHeightWidth(1, 2));
}

TEST(Extract1Channels, ValuesAreCutNotScaled) {
    RGB161616Image wide(1, 2);
    wide.GetFirstPixelPtr()[0].first = static_cast<short>(0x8000);
    wide.GetFirstPixelPtr()[1].first = static_cast<short>(0xFFFF);
    Int16Image i16;
    Int32Image i32;
    FloatImage f;
    ByteImage b;
    Int8Image i8;
    Extract1Channels(wide, 0, i16);
    Extract1Channels(wide, 0, i32);
    Extract1Channels(wide, 0, f);
    Extract1Channels(wide, 0, b);
    Extract1Channels(wide, 0, i8);
    EXPECT_EQ(i16.GetFirstPixelPtr()[0], -32768);
    EXPECT_EQ(i32.GetFirstPixelPtr()[0], -32768);
    EXPECT_EQ(f.GetFirstPixelPtr()[0], -32768.0f);
    // The low byte of 0x8000 is 0. For the signed 8-bit image this tells cutting from clamping,
    // which would give -128.
    EXPECT_EQ(b.GetFirstPixelPtr()[0], 0);
    EXPECT_EQ(i8.GetFirstPixelPtr()[0], 0);
    EXPECT_EQ(i32.GetFirstPixelPtr()[1], -1);
    // -1 has all bits set, so its low byte reads 255 unsigned and -1 signed.
    EXPECT_EQ(b.GetFirstPixelPtr()[1], 255);
    EXPECT_EQ(i8.GetFirstPixelPtr()[1], -1);

    RGB888Image narrow(1, 1);
    narrow.GetFirstPixelPtr()[0].third = 200;
    Extract1Channels(narrow, 2, i8);
    Extract1Channels(narrow, 2, i16);
    // 200 does not fit a signed byte and becomes 200 - 256 = -56.
    EXPECT_EQ(i8.GetFirstPixelPtr()[0], -56);
    EXPECT_EQ(i16.GetFirstPixelPtr()[0], 200);
}

// The fraction goes first, then the high bits: 300.7 becomes 300, which is 300 - 256 = 44 in 8
// bits, and -1.5 becomes -1, which is 255. Clamping would give 255 and 0 instead.
TEST(Merge1Channel, ValuesAreCutNotSaturated) {
    FloatImage floats(1, 4);
    const float values[] = {255.9f, 300.7f, -0.5f, -1.5f};
    std::copy(values, values + 4, floats.GetFirstPixelPtr());
    RGB888Image narrow;
    RGB161616Image wide;
    Merge1Channel(narrow, floats, 0);
    Merge1Channel(wide, floats, 0);
    const int narrowExpected[] = {255, 44, 0, 255};
    const int wideExpected[] = {255, 300, 0, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(narrow.GetFirstPixelPtr()[i].first, narrowExpected[i]) << i;
        EXPECT_EQ(wide.GetFirstPixelPtr()[i].first, wideExpected[i]) << i;
    }
    Int32Image ints(1, 2);
    ints.GetFirstPixelPtr()[0] = 65535;
    ints.GetFirstPixelPtr()[1] = 300;
    Merge1Channel(narrow, ints, 1);
    Merge1Channel(wide, ints, 1);
    EXPECT_EQ(narrow.GetFirstPixelPtr()[0].second, 255);
    EXPECT_EQ(narrow.GetFirstPixelPtr()[1].second, 44);
    EXPECT_EQ(wide.GetFirstPixelPtr()[0].second, -1);
    EXPECT_EQ(wide.GetFirstPixelPtr()[1].second, 300);
    Int8Image minusOne(1, 1);
    // The sign must survive widening: -1 stays -1 in a 16-bit channel rather than becoming 255.
    minusOne.GetFirstPixelPtr()[0] = -1;
    Merge1Channel(narrow, minusOne, 2);
    Merge1Channel(wide, minusOne, 2);
    EXPECT_EQ(narrow.GetFirstPixelPtr()[0].third, 255);
    EXPECT_EQ(wide.GetFirstPixelPtr()[0].third, -1);
}
