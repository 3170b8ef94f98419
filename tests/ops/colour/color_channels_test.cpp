/*
 * Checks splitting a colour image into three single-channel planes and joining three planes into a
 * colour image. Small hand-written rows fix the rules for values: 16-bit channels are signed,
 * 8-bit ones unsigned, and whatever does not fit is cut to its low bits. Other cases fix the order
 * of the error checks, the resizing of destinations and the survival of the fourth byte of 8-bit
 * pixels. Larger images, with sizes chosen to leave remainders, compare the results with a plain
 * loop over the pixels, and round trips run both operations one after the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ops/colour/color_channels.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Values;

namespace {

// The first channel of each pixel extracted into an ordinal image of pixel type T.
template <class T, class P>
std::vector<T> FirstChannel(const ColorImage<P>& src) {
    // The extraction needs three destinations; second and third are filled and then dropped.
    OrdImage<T> first, second, third;
    Extract3Channels(src, first, second, third);
    return Values(first);
}

}  // namespace

// One source goes into six destination types. Types of 16 bits and wider keep the sign and value;
// bytes keep the low 8 bits, so -32768 gives 0, -1 gives 255 or -1 by signedness, and 300 gives
// 300 - 256 = 44.
TEST(Extract3Channels, SixteenBitChannelsAreSigned) {
    const auto src = Row<RGB161616Image>({{static_cast<short>(0x8000), 0, 0}, {-1, 0, 0}, {300, 0, 0}});
    EXPECT_EQ(FirstChannel<short>(src), (std::vector<short>{-32768, -1, 300}));
    EXPECT_EQ(FirstChannel<int>(src), (std::vector<int>{-32768, -1, 300}));
    EXPECT_EQ(FirstChannel<float>(src), (std::vector<float>{-32768, -1, 300}));
    EXPECT_EQ(FirstChannel<double>(src), (std::vector<double>{-32768, -1, 300}));
    EXPECT_EQ(FirstChannel<unsigned char>(src), (std::vector<unsigned char>{0, 255, 44}));
    EXPECT_EQ(FirstChannel<char>(src), (std::vector<char>{0, -1, 44}));
}

// 8-bit channels are unsigned, so 200 stays 200 in wider types and turns into 200 - 256 = -56 only
// in a signed byte.
TEST(Extract3Channels, EightBitChannels) {
    const auto src = Row<HSV888Image>({{200, 1, 2}});
    EXPECT_EQ(FirstChannel<char>(src), std::vector<char>{-56});
    EXPECT_EQ(FirstChannel<unsigned char>(src), std::vector<unsigned char>{200});
    EXPECT_EQ(FirstChannel<int>(src), std::vector<int>{200});
    // r starts at 5 x 5 while g and b start empty; each must end up with just the source's two
    // pixels.
    DoubleImage r(5, 5), g, b;
    Extract3Channels(Row<RGB888Image>({{10, 20, 30}, {40, 50, 60}}), r, g, b);
    EXPECT_EQ(Values(r), (std::vector<double>{10, 40}));
    EXPECT_EQ(Values(g), (std::vector<double>{20, 50}));
    EXPECT_EQ(Values(b), (std::vector<double>{30, 60}));
}

// The second channel, 2, and the third, 3, go to the same image, and the third has to win. An
// implementation that writes the planes in another order would break this.
TEST(Extract3Channels, OneImageAsTwoDestinationsEndsWithTheLaterChannel) {
    Int16Image first, shared;
    Extract3Channels(Row<YUV161616Image>({{1, 2, 3}}), first, shared, shared);
    EXPECT_EQ(Values(shared), std::vector<short>{3});
}

// The source is checked before a destination is resized, so r keeps its 2 x 2 size after the
// error.
TEST(Extract3Channels, UninitialisedSource) {
    DoubleImage r(2, 2), g, b;
    EXPECT_EQ(ErrorOf<QZ_Korvcore_V3::Error>([&] { Extract3Channels(RGB888Image(), r, g, b); }),
              "[Extract3Channels] image is not initialised");
    EXPECT_TRUE(r.SameHeightWidth(2, 2));
}

// Floating values lose their fraction first and their high bits second: 300.7 becomes 300, then 44
// in 8 bits, while -0.5 becomes 0 and -1.5 becomes -1, read as 255 in an unsigned channel.
TEST(Merge3Channels, ValuesCutToTheChannelWidth) {
    const auto floats = Row<FloatImage>({255.9f, 300.7f, -0.5f, -1.5f});
    RGB888Image rgb8;
    RGB161616Image rgb16;
    Merge3Channels(floats, floats, floats, rgb8);
    Merge3Channels(floats, floats, floats, rgb16);
    std::vector<int> r8, r16;
    // The same plane feeds all three channels, so looking at the first is enough here.
    for (const auto& p : Values(rgb8)) r8.push_back(p.first);
    for (const auto& p : Values(rgb16)) r16.push_back(p.first);
    EXPECT_EQ(r8, (std::vector<int>{255, 44, 0, 255}));
    EXPECT_EQ(r16, (std::vector<int>{255, 300, 0, -1}));

    // 65535 has its low 16 bits set, hence -1 in a signed 16-bit channel and 255 in an 8-bit one.
    // PixelAt(1, 0) is the second pixel of the row.
    const auto ints = Row<Int32Image>({65535, 300});
    Merge3Channels(ints, ints, ints, rgb8);
    Merge3Channels(ints, ints, ints, rgb16);
    EXPECT_EQ(rgb16.PixelAt(0, 0).second, -1);
    EXPECT_EQ(rgb8.PixelAt(0, 0).second, 255);
    EXPECT_EQ(rgb16.PixelAt(1, 0).third, 300);
    EXPECT_EQ(rgb8.PixelAt(1, 0).third, 44);

    // The signed byte -1 and the unsigned byte 255 share one bit pattern, but must widen
    // differently: to -1 here and to 255 for the ByteImage below.
    const auto int8 = Row<Int8Image>({-1});
    Merge3Channels(int8, int8, int8, rgb16);
    Merge3Channels(int8, int8, int8, rgb8);
    EXPECT_EQ(rgb16.PixelAt(0, 0).first, -1);
    EXPECT_EQ(rgb8.PixelAt(0, 0).first, 255);
    const auto bytes = Row<ByteImage>({255});
    Merge3Channels(bytes, bytes, bytes, rgb16);
    EXPECT_TRUE(rgb16.PixelAt(0, 0) == RGB161616Pixel(255, 255, 255));
}

// dest already has the planes' size, so its pixels are written in place and the pad set beforehand
// must still be there. Six distinct values reveal any swap of channels or pixels.
TEST(Merge3Channels, ChannelsInOrderAndTheFourthByteKept) {
    RGB888Image dest(1, 2);
    dest.GetFirstPixelPtr()[0].pad = 7;
    Merge3Channels(Row<ByteImage>({1, 2}), Row<ByteImage>({3, 4}), Row<ByteImage>({5, 6}), dest);
    EXPECT_TRUE(dest.PixelAt(0, 0) == RGB888Pixel(1, 3, 5));
    EXPECT_TRUE(dest.PixelAt(1, 0) == RGB888Pixel(2, 4, 6));
    EXPECT_EQ(dest.PixelAt(0, 0).pad, 7);
}

// Images of many vectors and a tail, the planes of 8- and 16-bit pixels: every pixel's channels
// in order, cut to 8 bits, and every pixel's fourth byte as it was.
TEST(Merge3Channels, LargeImagesKeepEveryFourthByte) {
    // 7 * 301 = 2107 pixels, an odd count, so a remainder follows the last whole vector.
    const int h = 7, w = 301;
    // Consecutive seeds shift the values by 1001, which is 233 modulo 256, so the planes still
    // differ from each other after the cut to 8 bits. The image type cannot be deduced from the
    // seed, so callers name it explicitly.
    auto planes = [&]<class Img>(int seed) {
        Img img(h, w);
        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
            img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(i * 37 + seed * 1001);
        return img;
    };
    const auto check = [&](const auto& a, const auto& b, const auto& c) {
        RGB888Image dest(h, w);
        // The pattern differs between neighbouring pixels, so a fourth byte that is overwritten or
        // moved to another pixel is noticed.
        for (std::int64_t i = 0; i < dest.NrPixels(); ++i) dest.GetFirstPixelPtr()[i].pad = static_cast<std::uint8_t>(i * 11);
        Merge3Channels(a, b, c, dest);
        for (std::int64_t i = 0; i < dest.NrPixels(); ++i) {
            const RGB888Pixel& p = dest.GetFirstPixelPtr()[i];
            // The cast keeps the low 8 bits, which for Int16Image planes is the rule under test
            // and for ByteImage planes changes nothing.
            ASSERT_EQ(p.first, static_cast<std::uint8_t>(a.GetFirstPixelPtr()[i])) << i;
            ASSERT_EQ(p.second, static_cast<std::uint8_t>(b.GetFirstPixelPtr()[i])) << i;
            ASSERT_EQ(p.third, static_cast<std::uint8_t>(c.GetFirstPixelPtr()[i])) << i;
            ASSERT_EQ(p.pad, static_cast<std::uint8_t>(i * 11)) << i;
        }
    };
    check(planes.template operator()<ByteImage>(1), planes.template operator()<ByteImage>(2),
          planes.template operator()<ByteImage>(3));
    check(planes.template operator()<Int16Image>(1), planes.template operator()<Int16Image>(2),
          planes.template operator()<Int16Image>(3));
}

// Most calls carry more than one fault, so the message tells which check runs first: a missing
// image is reported before a size mismatch, and the lower channel number comes first.
TEST(Merge3Channels, ChecksInOrder) {
    const ByteImage empty, one(2, 2), other(3, 2);
    auto merge = [](const ByteImage& a, const ByteImage& b, const ByteImage& c) {
        return ErrorOf<QZ_Korvcore_V3::Error>([&] {
            RGB888Image dest;
            Merge3Channels(a, b, c, dest);
        });
    };
    EXPECT_EQ(merge(one, empty, empty), "[Merge3Channels] image for channel 2 is not initialised");
    // Channel 1 is empty and channel 3 has another size; the empty image is the one named.
    EXPECT_EQ(merge(empty, one, other), "[Merge3Channels] image for channel 1 is not initialised");
    EXPECT_EQ(merge(one, one, empty), "[Merge3Channels] image for channel 3 is not initialised");
    // Channels 2 and 3 both differ in size from channel 1, and the mismatch with channel 2 is
    // reported.
    EXPECT_EQ(merge(one, other, other), "[Merge3Channels] channel 1 and channel 2 do not have the same height and/or width");
    EXPECT_EQ(merge(one, one, other), "[Merge3Channels] channel 1 and channel 3 do not have the same height and/or width");
}

// int planes hold every 16-bit value, so the image must come back exactly, including both ends of
// the range, -32768 and 32767.
TEST(ChannelRoundTrip, ExtractThenMergeReproducesTheImage) {
    const auto src = Row<RGB161616Image>({{-32768, 32767, 0}, {-1, 256, 300}});
    IntImage<int> a, b, c;
    Extract3Channels(src, a, b, c);
    RGB161616Image back;
    Merge3Channels(a, b, c, back);
    EXPECT_TRUE(back == src);

    // Through bytes a 16-bit image keeps only the low 8 bits of each channel.
    ByteImage x, y, z;
    Extract3Channels(src, x, y, z);
    Merge3Channels(x, y, z, back);
    // The second pixel (-1, 256, 300) loses its high bytes and comes back as (255, 0, 44); the
    // bytes widen without a sign.
    EXPECT_TRUE(back.PixelAt(1, 0) == RGB161616Pixel(255, 0, 44));
}

namespace {
template <class Img>
class SixteenBitChannelsTest : public ::testing::Test {};
using SixteenBitColourClasses = ::testing::Types<RGB161616Image, HSV161616Image, YUV161616Image>;
TYPED_TEST_SUITE(SixteenBitChannelsTest, SixteenBitColourClasses);
}  // namespace

// 16-bit channels to 16-bit planes and back, against the pixel-by-pixel definition: every value
// in every channel, over row lengths that end inside a vector block and a block of several rows.
TYPED_TEST(SixteenBitChannelsTest, SplitAndMergeMatchThePixelDefinition) {
    // The first width covers all 65536 channel values and adds 19 pixels as a tail. Widths 31 and
    // 33 lie on either side of 32, and 5 x 7 has rows shorter than a 16-bit vector block of eight.
    for (const auto& [height, width] : {std::pair{1, 65536 + 19}, std::pair{3, 31}, std::pair{2, 33}, std::pair{5, 7}}) {
        TypeParam src(height, width);
        auto* pixels = src.GetFirstPixelPtr();
        // 7919 is odd, so 65536 consecutive multiples of it take every 16-bit value once. Adding a
        // constant or inverting the bits keeps that true for the other two channels.
        for (std::int64_t i = 0; i < src.NrPixels(); ++i)
            pixels[i] = {static_cast<short>(i * 7919), static_cast<short>(i * 7919 + 12345), static_cast<short>(~(i * 7919))};
        // The planes start at the wrong size, 1 x 1, so the extraction has to resize them.
        Int16Image first(1, 1), second(1, 1), third(1, 1);
        Extract3Channels(src, first, second, third);
        ASSERT_TRUE(first.SameHeightWidth(height, width) && third.SameHeightWidth(height, width));
        TypeParam merged;
        Merge3Channels(third, first, second, merged);  // planes in another order
        // Gathering the result in one flag gives a single failure per size instead of one for each
        // wrong pixel.
        bool same = true;
        for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
            same = same && first.GetFirstPixelPtr()[i] == pixels[i].first &&
                   second.GetFirstPixelPtr()[i] == pixels[i].second && third.GetFirstPixelPtr()[i] == pixels[i].third;
            const auto& m = merged.GetFirstPixelPtr()[i];
            // The planes went in as third, first, second, so the merged pixel is the source pixel
            // rotated by one channel.
            same = same && m.first == pixels[i].third && m.second == pixels[i].first && m.third == pixels[i].second;
        }
        EXPECT_TRUE(same) << height << " x " << width;
    }
}

// Planes far larger than the cache take the streaming stores; a source offset by one pixel
// moves where the first aligned row falls.
TEST(Extract3Channels, LargePlanesMatchThePixelDefinition) {
    // 4194341 pixels make each 16-bit plane about 8 MB, and the extra 37 leave a tail after blocks
    // of 8, 16 or 32.
    const std::int64_t width = (std::int64_t{1} << 22) + 37;
    RGB161616Image src(1, static_cast<std::int32_t>(width));
    // The 64-bit index matters: i * 40503 reaches about 1.7e11 before the cast to short keeps its
    // low 16 bits.
    auto* pixels = src.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < width; ++i)
        pixels[i] = {static_cast<short>(i * 40503), static_cast<short>(i * 7 - 3), static_cast<short>(~(i * 31))};
    // With skip 1 the image starts at the second source pixel and is one shorter, so pixel i of
    // part is compared with pixel i + 1 of the source, and the tail length changes too.
    for (const std::int32_t skip : {0, 1}) {
        RGB161616Image part(1, static_cast<std::int32_t>(width - skip));
        std::copy(pixels + skip, pixels + width, part.GetFirstPixelPtr());
        Int16Image first, second, third;
        Extract3Channels(part, first, second, third);
        bool same = true;
        for (std::int64_t i = 0; i + skip < width; ++i)
            same = same && first.GetFirstPixelPtr()[i] == pixels[i + skip].first &&
                   second.GetFirstPixelPtr()[i] == pixels[i + skip].second &&
                   third.GetFirstPixelPtr()[i] == pixels[i + skip].third;
        EXPECT_TRUE(same) << skip;
    }
}

// A result far larger than the cache takes the streaming stores; the planes' values every
// pixel, with a tail after the last whole run.
TEST(Merge3Channels, LargePixelsMatchThePlanes) {
    const std::int32_t width = (std::int32_t{1} << 22) + 37;
    Int16Image a(1, width), b(1, width), c(1, width);
    for (std::int32_t i = 0; i < width; ++i) {
        a.GetFirstPixelPtr()[i] = static_cast<short>(i * 40503);
        b.GetFirstPixelPtr()[i] = static_cast<short>(i * 7 - 3);
        c.GetFirstPixelPtr()[i] = static_cast<short>(~(i * 31));
    }
    // merged starts empty and must take the planes' size, which is asserted before the loop reads
    // width pixels from it.
    RGB161616Image merged;
    Merge3Channels(a, b, c, merged);
    ASSERT_TRUE(merged.SameHeightWidth(1, width));
    bool same = true;
    for (std::int32_t i = 0; i < width; ++i) {
        const auto& p = merged.GetFirstPixelPtr()[i];
        same = same && p.first == a.GetFirstPixelPtr()[i] && p.second == b.GetFirstPixelPtr()[i] &&
               p.third == c.GetFirstPixelPtr()[i];
    }
    EXPECT_TRUE(same);
}
