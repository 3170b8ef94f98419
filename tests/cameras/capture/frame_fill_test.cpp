/*
 * Checks the conversion of raw RGB24, YUY2 and NV12 frame bytes into RGB888 and YUV888 images.
 * TestFrame supplies buffers of random bytes with optional row padding, and its View describes
 * them to the fill functions. The slow reference functions compute the same image pixel by pixel
 * from the same buffer, and the results must be equal; fills straight into RGB888 are held against
 * a YUV888 fill followed by Convert. Further tests cover how many bytes a layout needs, the
 * refusal of bad layouts and the mapping from pixel format codes to frame formats.
 */
#include "cameras/capture/frame_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ops/convert/convert.h"
#include "core/pixel_text.h"
#include "platform/capture.h"
#include "tests/ops/parallel_mode.h"

namespace {

using namespace QZ_Korvcore_V3;

// A frame of `rows` rows of `rowBytes` bytes followed by `padding` bytes of 0xEE.
struct TestFrame {
    std::vector<std::uint8_t> bytes;
    std::int64_t stride = 0;

    // The generator is seeded, so the same arguments give the same bytes on each run and a failure
    // can be repeated. Padding follows the last row too, which makes a padded buffer larger than
    // the frame strictly needs.
    TestFrame(std::int64_t rowBytes, std::int64_t rows, std::int64_t padding, unsigned seed = 1)
        : bytes(static_cast<std::size_t>((rowBytes + padding) * rows), 0xEE), stride(rowBytes + padding) {
        std::mt19937 random(seed);
        for (std::int64_t r = 0; r < rows; ++r)
            for (std::int64_t c = 0; c < rowBytes; ++c) bytes[static_cast<std::size_t>(r * stride + c)] = random() & 0xFF;
    }
    std::uint8_t& At(std::int64_t row, std::int64_t column) { return bytes[static_cast<std::size_t>(row * stride + column)]; }
    // The view points into bytes, so the TestFrame must outlive it. The height is that of the
    // picture, not the number of rows in the buffer: an NV12 buffer of 6 rows is viewed with
    // height 4.
    FrameBytes View(std::int32_t width, std::int32_t height) const {
        return {bytes.data(), bytes.size(), stride, width, height};
    }
};

template <class P>
std::string Text(P pixel) {
    std::ostringstream out;
    out << pixel;
    return out.str();
}

// The rules as written, one pixel at a time.
RGB888Image RGB24Reference(const TestFrame& f, int w, int h) {
    RGB888Image image(h, w);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            // Three bytes a pixel, blue first, hence the reversed order of the constructor
            // arguments.
            const std::uint8_t* p = f.bytes.data() + i * f.stride + 3 * j;
            image.PixelAt(j, i) = RGB888Pixel(p[2], p[1], p[0]);
        }
    return image;
}
YUV888Image YUY2Reference(const TestFrame& f, int w, int h) {
    YUV888Image image(h, w);
    for (int i = 0; i < h; ++i)
        for (int k = 0; k < (w + 1) / 2; ++k) {
            // Four bytes Y0 U Y1 V serve two neighbouring pixels, which share U and V. For pixels
            // 2 and 3 k is 1, so the group starts at byte 4 of the row.
            const std::uint8_t* g = f.bytes.data() + i * f.stride + 4 * k;
            image.PixelAt(2 * k, i) = YUV888Pixel(g[0], g[1], g[3]);
            // With an odd width the last group has no second pixel; this condition keeps the write
            // inside the row.
            if (2 * k < w - 1) image.PixelAt(2 * k + 1, i) = YUV888Pixel(g[2], g[1], g[3]);
        }
    return image;
}
YUV888Image NV12Reference(const TestFrame& f, int w, int h) {
    YUV888Image image(h, w);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            // The chroma rows follow the h luma rows at the same stride. Halving i picks the
            // chroma row, and j / 2 * 2 rounds the column down to an even byte: with h = 4, pixel
            // (3, 2) reads the pair at row 4 + 1, bytes 2 and 3.
            const std::uint8_t* chroma = f.bytes.data() + h * f.stride + i / 2 * f.stride + j / 2 * 2;
            image.PixelAt(j, i) = YUV888Pixel(f.bytes[static_cast<std::size_t>(i * f.stride + j)], chroma[0], chroma[1]);
        }
    return image;
}

RGB888Image AsRGB(const YUV888Image& yuv) {
    RGB888Image rgb;
    Convert(yuv, rgb);
    return rgb;
}

// The pad byte of every pixel is 0.
template <class P>
bool PadsClear(const ColorImage<P>& image) {
    for (std::int64_t k = 0; k < image.NrPixels(); ++k)
        if (image.GetFirstPixelPtr()[k].pad != 0) return false;
    return true;
}

TEST(FrameFill, RGB24BytesAreBlueGreenRed) {
    TestFrame frame(3 * 4, 2, 0);
    frame.At(0, 0) = 10;
    frame.At(0, 1) = 20;
    frame.At(0, 2) = 30;
    RGB888Image image;
    ASSERT_TRUE(FillRGB24Frame(frame.View(4, 2), image));
    const RGB888Pixel first = image.PixelAt(0, 0);
    EXPECT_EQ(first.third, 10);   // blue
    EXPECT_EQ(first.second, 20);  // green
    EXPECT_EQ(first.first, 30);   // red
    EXPECT_EQ(Text(first), "(30,20,10)");
}

TEST(FrameFill, YUY2GroupsFillTwoPixels) {
    // 640 pixels a row: 320 groups, the next row starting with group 320.
    TestFrame frame(2 * 640, 2, 0);
    const std::uint8_t group0[] = {50, 60, 70, 80}, group320[] = {1, 2, 3, 4};
    for (int b = 0; b < 4; ++b) {
        frame.At(0, b) = group0[b];
        frame.At(1, b) = group320[b];  // byte 4 * 320 + b
    }
    YUV888Image image;
    ASSERT_TRUE(FillYUY2Frame(frame.View(640, 2), image));
    EXPECT_EQ(Text(image.PixelAt(0, 0)), "(50,60,80)");  // Y, U, V
    EXPECT_EQ(Text(image.PixelAt(1, 0)), "(70,60,80)");
    EXPECT_EQ(Text(image.PixelAt(0, 1)), "(1,2,4)");
    EXPECT_EQ(Text(image.PixelAt(1, 1)), "(3,2,4)");
}

TEST(FrameFill, NV12BlocksShareTheirChromaPair) {
    const int w = 6, h = 4;
    TestFrame frame(w, h + h / 2, 0);
    YUV888Image image;
    ASSERT_TRUE(FillNV12Frame(frame.View(w, h), image));
    const std::uint8_t u = frame.bytes[w * h], v = frame.bytes[w * h + 1];
    for (const auto& [row, column] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
        const YUV888Pixel p = image.PixelAt(column, row);
        EXPECT_EQ(p.first, frame.At(row, column));
        EXPECT_EQ(p.second, u);
        EXPECT_EQ(p.third, v);
    }
    // The next block along the row takes the next pair, the block below the next chroma row.
    EXPECT_EQ(image.PixelAt(2, 1).second, frame.bytes[w * h + 2]);
    // Row 2 uses the second chroma row, which starts at byte 24 + 6 = 30; V is its second byte,
    // 31.
    EXPECT_EQ(image.PixelAt(0, 2).third, frame.bytes[w * h + w + 1]);
}

// Every fill against the rules, rows padded or not, on one thread and on all of them.
TEST(FrameFill, EveryPixelFollowsTheRules) {
    for (const bool parallel : {false, true}) {
        const korv_test::ParallelMode mode(parallel);
        // Odd widths are there for RGB24, and odd heights for RGB24 and YUY2; the two continue
        // statements below drop them for the formats that cannot have them.
        for (const int padding : {0, 5, 64})
            for (const int w : {1, 2, 3, 6, 31, 34, 66})
                for (const int h : {1, 2, 4, 7, 40}) {
                    SCOPED_TRACE(testing::Message() << (parallel ? "parallel " : "serial ") << w << "x" << h
                                                    << " padding " << padding);
                    const TestFrame rgb(3 * w, h, padding, static_cast<unsigned>(w * h));
                    RGB888Image rgbImage;
                    ASSERT_TRUE(FillRGB24Frame(rgb.View(w, h), rgbImage));
                    EXPECT_TRUE(rgbImage == RGB24Reference(rgb, w, h));
                    EXPECT_TRUE(PadsClear(rgbImage));
                    // Two pixels share a YUY2 group, so an odd width is refused and has no result
                    // to compare.
                    if (w % 2 != 0) continue;
                    const TestFrame yuy2(2 * w, h, padding, static_cast<unsigned>(w + h));
                    YUV888Image yuy2Image;
                    ASSERT_TRUE(FillYUY2Frame(yuy2.View(w, h), yuy2Image));
                    EXPECT_TRUE(yuy2Image == YUY2Reference(yuy2, w, h));
                    EXPECT_TRUE(PadsClear(yuy2Image));
                    RGB888Image yuy2RGB;
                    ASSERT_TRUE(FillYUY2Frame(yuy2.View(w, h), yuy2RGB));
                    EXPECT_TRUE(yuy2RGB == AsRGB(yuy2Image));
                    EXPECT_TRUE(PadsClear(yuy2RGB));
                    // NV12 also shares chroma between two rows, so its height must be even as
                    // well.
                    if (h % 2 != 0) continue;
                    const TestFrame nv12(w, h + h / 2, padding, static_cast<unsigned>(w - h));
                    YUV888Image nv12Image;
                    ASSERT_TRUE(FillNV12Frame(nv12.View(w, h), nv12Image));
                    EXPECT_TRUE(nv12Image == NV12Reference(nv12, w, h));
                    EXPECT_TRUE(PadsClear(nv12Image));
                    RGB888Image nv12RGB;
                    ASSERT_TRUE(FillNV12Frame(nv12.View(w, h), nv12RGB));
                    EXPECT_TRUE(nv12RGB == AsRGB(nv12Image));
                    EXPECT_TRUE(PadsClear(nv12RGB));
                }
    }
}

// The fills into RGB888 give what Convert gives, for every pair of U and V.
TEST(FrameFill, IntoRGB888AsConvertConverts) {
    // YUY2: group k of row i holds U = i and V = k.
    TestFrame yuy2(4 * 256, 256, 0);
    // Rows give U and groups give V, so the 256 x 256 groups meet each pair of the two exactly
    // once. The luma bytes are different mixes of i and k, cut to 8 bits, so that brightness
    // varies across the pairs too.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 256; ++k) {
            yuy2.At(i, 4 * k) = static_cast<std::uint8_t>(7 * i + k);
            yuy2.At(i, 4 * k + 1) = static_cast<std::uint8_t>(i);
            yuy2.At(i, 4 * k + 2) = static_cast<std::uint8_t>(i + 3 * k);
            yuy2.At(i, 4 * k + 3) = static_cast<std::uint8_t>(k);
        }
    YUV888Image yuv;
    RGB888Image rgb;
    ASSERT_TRUE(FillYUY2Frame(yuy2.View(512, 256), yuv));
    ASSERT_TRUE(FillYUY2Frame(yuy2.View(512, 256), rgb));
    EXPECT_TRUE(rgb == AsRGB(yuv));
    // NV12: the pair of block (i, k) is U = i, V = k.
    TestFrame nv12(512, 512 + 256, 0);
    // Only the chroma rows, which begin at row 512, are overwritten; the luma keeps the random
    // bytes from the constructor. Each pair covers a block of 2 x 2 pixels, so 256 pairs a row
    // need a width of 512.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 256; ++k) {
            nv12.At(512 + i, 2 * k) = static_cast<std::uint8_t>(i);
            nv12.At(512 + i, 2 * k + 1) = static_cast<std::uint8_t>(k);
        }
    ASSERT_TRUE(FillNV12Frame(nv12.View(512, 512), yuv));
    ASSERT_TRUE(FillNV12Frame(nv12.View(512, 512), rgb));
    EXPECT_TRUE(rgb == AsRGB(yuv));
}

TEST(FrameFill, BytesNeeded) {
    struct Case {
        FrameFormat format;
        std::int64_t stride;
        std::int32_t w, h;
        std::optional<std::int64_t> needed;
    };
    // The need is the stride times all rows but the last, plus one unpadded row. RGB24 with stride
    // 20 and 4 x 3 pixels: 20 * 2 + 12 = 52. NV12 counts its chroma rows: stride 6 and 4 x 4
    // pixels make 6 rows, 6 * 5 + 4 = 34. The last case, the largest even size, gives a count that
    // fits in 64 bits but not in 32.
    const Case cases[] = {
        {FrameFormat::RGB24, 12, 4, 3, 36},  {FrameFormat::RGB24, 20, 4, 3, 52},  // the last row unpadded
        {FrameFormat::RGB24, 11, 4, 3, {}},  {FrameFormat::RGB24, 3, 1, 1, 3},
        {FrameFormat::YUY2, 8, 4, 3, 24},    {FrameFormat::YUY2, 10, 4, 3, 28},
        {FrameFormat::YUY2, 10, 5, 3, {}},   {FrameFormat::YUY2, 7, 4, 3, {}},
        {FrameFormat::NV12, 4, 4, 2, 12},    {FrameFormat::NV12, 6, 4, 4, 34},
        {FrameFormat::NV12, 6, 5, 4, {}},    {FrameFormat::NV12, 6, 4, 3, {}},
        {FrameFormat::RGB24, 12, 0, 3, {}},  {FrameFormat::RGB24, 12, 4, 0, {}},
        {FrameFormat::RGB24, 12, -4, 3, {}}, {FrameFormat::Unsupported, 12, 4, 3, {}},
        {FrameFormat::RGB24, std::int64_t{1} << 31, 4, 3, {}},
        {FrameFormat::NV12, 2147483646, 2147483646, 2147483646, 2147483646LL * (2147483646LL / 2 * 3 - 1) + 2147483646LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.format) << " stride " << c.stride << " " << c.w << "x" << c.h);
        EXPECT_EQ(FrameBytesNeeded(c.format, c.stride, c.w, c.h), c.needed);
    }
}

// A refused frame leaves the image as it was.
TEST(FrameFill, RefusedLayoutsLeaveTheImage) {
    const TestFrame frame(64, 64, 0);
    // The default size is the whole 64 x 64 buffer, far more than these layouts take, so a case
    // that leaves it alone is refused for its shape and not for want of bytes.
    const auto view = [&](std::int64_t stride, std::int32_t w, std::int32_t h, std::size_t size = 4096) {
        return FrameBytes{frame.bytes.data(), size, stride, w, h};
    };
    const RGB888Image rgbBefore(3, 5);
    const YUV888Image yuvBefore(3, 5);
    struct Case {
        const char* what;
        FrameFormat format;
        FrameBytes bytes;
    };
    const Case cases[] = {
        {"YUY2 of odd width", FrameFormat::YUY2, view(10, 5, 4)},
        {"NV12 of odd width", FrameFormat::NV12, view(10, 5, 4)},
        {"NV12 of odd height", FrameFormat::NV12, view(10, 4, 3)},
        {"a stride shorter than a row", FrameFormat::RGB24, view(11, 4, 2)},
        {"one byte short", FrameFormat::RGB24, view(12, 4, 3, 35)},
        {"YUY2 one byte short", FrameFormat::YUY2, view(8, 4, 3, 23)},
        {"NV12 one byte short", FrameFormat::NV12, view(4, 4, 2, 11)},
        {"no width", FrameFormat::RGB24, view(12, 0, 2)},
        {"no bytes", FrameFormat::RGB24, FrameBytes{nullptr, 4096, 12, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RGB888Image rgb(rgbBefore);
        YUV888Image yuv(yuvBefore);
        switch (c.format) {
            case FrameFormat::RGB24: EXPECT_FALSE(FillRGB24Frame(c.bytes, rgb)); break;
            case FrameFormat::YUY2:
                EXPECT_FALSE(FillYUY2Frame(c.bytes, yuv));
                EXPECT_FALSE(FillYUY2Frame(c.bytes, rgb));
                break;
            default:
                EXPECT_FALSE(FillNV12Frame(c.bytes, yuv));
                EXPECT_FALSE(FillNV12Frame(c.bytes, rgb));
                break;
        }
        EXPECT_TRUE(rgb == rgbBefore);
        EXPECT_TRUE(yuv == yuvBefore);
    }
    // Exactly the bytes needed are enough.
    RGB888Image rgb;
    EXPECT_TRUE(FillRGB24Frame(view(12, 4, 3, 36), rgb));
    YUV888Image yuv;
    EXPECT_TRUE(FillNV12Frame(view(4, 4, 2, 12), yuv));
}

TEST(FrameFill, FormatsOfThePixelFormatCodes) {
    // The code lists the bytes in memory order, so BGR3 is the layout the RGB24 fill reads, blue
    // first. RGB3 has the reverse order and is refused instead of being shown with red and blue
    // swapped.
    EXPECT_EQ(FrameFormatOf(QZ_OS_Specific::FourCC('B', 'G', 'R', '3')), FrameFormat::RGB24);
    EXPECT_EQ(FrameFormatOf(QZ_OS_Specific::FourCC('Y', 'U', 'Y', 'V')), FrameFormat::YUY2);
    EXPECT_EQ(FrameFormatOf(QZ_OS_Specific::FourCC('N', 'V', '1', '2')), FrameFormat::NV12);
    EXPECT_EQ(FrameFormatOf(QZ_OS_Specific::FourCC('R', 'G', 'B', '3')), FrameFormat::Unsupported);
    EXPECT_EQ(FrameFormatOf(QZ_OS_Specific::FourCC('M', 'J', 'P', 'G')), FrameFormat::Unsupported);
    EXPECT_EQ(FrameFormatOf(0), FrameFormat::Unsupported);
}

}  // namespace
