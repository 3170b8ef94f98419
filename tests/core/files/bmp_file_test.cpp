/*
 * Tests the bitmap writer and reader for RGB888 images, against fixed bytes and against each
 * other. Writing is checked by the exact bytes of one small file, then by reading a written file
 * back. The reader's own tests use bitmaps assembled by CraftBmp, which bring in padded 24-bit
 * rows, top-down rows and malformed headers. A refused file has to yield false, one exact line on
 * standard output and an unchanged image.
 */
#include "core/files/bmp_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "test_files.h"

using namespace QZ_Korvcore_V3;
using korv_test::BmpSpec;
using korv_test::Bytes;
using korv_test::CraftBmp;
using korv_test::ReadBytes;
using korv_test::ScratchDir;
using korv_test::WriteBytes;

namespace {
Bytes ImageBytes(const RGB888Image& img) {
    const auto* p = static_cast<const std::uint8_t*>(img.GetBuf());
    return Bytes(p, p + img.GetBufSize());
}
void FillBytes(RGB888Image& img, const Bytes& bytes) {
    // ASSERT_EQ leaves only this helper when the sizes differ: the copy cannot run past the
    // buffer, but the calling test goes on.
    ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), img.GetBufSize());
    std::memcpy(img.GetBuf(), bytes.data(), bytes.size());
}
}  // namespace

// Four pixels of 4 bytes make 16 bytes of pixel data, and 54 header bytes bring the file to 70.
// Rows of 32-bit pixels are multiples of 4 already, so no padding appears.
TEST(WriteRGB888ToBitmap, TwoByTwoGoldenBytes) {
    ScratchDir dir;
    RGB888Image img(2, 2);
    FillBytes(img, {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23,    // row 0
                    0x30, 0x31, 0x32, 0x33, 0x40, 0x41, 0x42, 0x43});  // row 1
    ASSERT_TRUE(WriteRGB888ToBitmap(img, dir.Path("two by two.bmp")));
    const Bytes expected = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   // file header: size 70, offset 54
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,              // info header size, width, height
        1, 0, 32, 0, 0, 0, 0, 0, 16, 0, 0, 0,             // planes, bits, BI_RGB, image size
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // resolutions, colours
        0x30, 0x31, 0x32, 0x33, 0x40, 0x41, 0x42, 0x43,   // bottom-up: last image row first
        0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23};
    EXPECT_EQ(ReadBytes(dir.Path("two by two.bmp")), expected);
}

TEST(WriteRGB888ToBitmap, RoundTripKeepsEveryByte) {
    ScratchDir dir;
    RGB888Image src(5, 3);
    Bytes pattern(static_cast<std::size_t>(src.GetBufSize()));
    // The factor 29 is odd, so the 60 bytes of a 5 by 3 image all differ and a swapped row or
    // channel shows. Index 9 gives 264, stored as 8.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 29 + 3);
    FillBytes(src, pattern);
    ASSERT_TRUE(WriteRGB888ToBitmap(src, dir.Path("a.bmp")));
    // Starting at 1 by 1 makes the reader resize its target.
    RGB888Image back(1, 1);
    ASSERT_TRUE(ReadRGB888FromBitmap(back, dir.Path("a.bmp")));
    EXPECT_EQ(back.GetHeight(), 5);
    EXPECT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(ImageBytes(back), pattern);
}

TEST(WriteRGB888ToBitmap, FailuresReturnFalse) {
    ScratchDir dir;
    RGB888Image empty;
    EXPECT_FALSE(WriteRGB888ToBitmap(empty, dir.Path("empty.bmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("empty.bmp")));
    RGB888Image img(1, 1);
    EXPECT_FALSE(WriteRGB888ToBitmap(img, dir.Path("missing/a.bmp")));
    // The data only fails to reach the device when the file is closed.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(WriteRGB888ToBitmap(img, "/dev/full"));
    }
}

// 3 pixels of 3 bytes: 9 bytes padded to 12 per row, rows bottom-up.
TEST(ReadRGB888FromBitmap, TwentyFourBitRowsArePaddedAndFourthByteIsZero) {
    ScratchDir dir;
    const Bytes pixels = {
        21, 22, 23, 24, 25, 26, 27, 28, 29, 0, 0, 0,   // image row 1
        11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};  // image row 0
    WriteBytes(dir.Path("b.bmp"), CraftBmp({3, 2, 24, 0, 54, pixels}));
    RGB888Image img(2, 3);  // same size: the buffer is kept, its old bytes must not show
    // The 24 bytes are 2 rows of 3 pixels at 4 bytes each. A fourth byte that the reader failed to
    // clear would still hold 0xEE.
    FillBytes(img, Bytes(24, 0xEE));
    ASSERT_TRUE(ReadRGB888FromBitmap(img, dir.Path("b.bmp")));
    const Bytes expected = {11, 12, 13, 0, 14, 15, 16, 0, 17, 18, 19, 0,
                            21, 22, 23, 0, 24, 25, 26, 0, 27, 28, 29, 0};
    EXPECT_EQ(ImageBytes(img), expected);
    EXPECT_EQ(img.PixelAt(0, 0), RGB888Pixel(13, 12, 11));  // B, G, R in the file
}

TEST(ReadRGB888FromBitmap, NegativeHeightIsTopDownAndOffsetIsHonoured) {
    ScratchDir dir;
    const Bytes pixels = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};  // 4 bytes of gap, then row 0, row 1
    // Offset 58 is the 54 header bytes plus the 4-byte gap; a reader that assumed 54 would return
    // the zeros as row 0.
    WriteBytes(dir.Path("t.bmp"), CraftBmp({1, -2, 32, 0, 58, pixels}));
    RGB888Image img;
    ASSERT_TRUE(ReadRGB888FromBitmap(img, dir.Path("t.bmp")));
    EXPECT_EQ(ImageBytes(img), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ReadRGB888FromBitmap, RefusalsPrintTheirLineAndLeaveTheImage) {
    struct Case {
        const char* name;
        Bytes file;
        const char* line;
    };
    const Bytes onePixel = {1, 2, 3, 4};
    // Taking the bytes by value lets a case alter one byte of a well-formed file. Position 14 is
    // the low byte of the info header size, so 40 becomes 12.
    auto patched = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    const char* invalid = "ReadRGB888FromBitmap Invalid bitmap header\n";
    const char* unsupported = "ReadRGB888FromBitmap Unsupported bit depth\n";
    const char* compressed = "ReadRGB888FromBitmap Compressed bitmaps not supported\n";
    // The 8-bit run-length file expects the compression line although its depth is unsupported
    // too, which fixes the order of those two checks. The size cases need wide arithmetic: 65536 x
    // 65536 is 2^32 and wraps to 0 in 32 bits, and INT_MIN has no positive counterpart in an int.
    // In the 24-bit case the first row takes 3 bytes plus 1 of padding, so the second pixel ends
    // at byte 7 while only 6 exist.
    const std::vector<Case> cases = {
        {"not BM", patched(CraftBmp({1, 1, 32, 0, 54, onePixel}), 0, 'X'), invalid},
        {"shorter than the headers", Bytes{'B', 'M', 0, 0, 0, 0}, invalid},
        {"12-byte core header", patched(CraftBmp({1, 1, 32, 0, 54, onePixel}), 14, 12), invalid},
        {"run-length 8-bit", CraftBmp({1, 1, 8, 1, 54, onePixel}), compressed},
        {"bit fields", CraftBmp({1, 1, 32, 3, 54, onePixel}), compressed},
        {"palette 8-bit", CraftBmp({1, 1, 8, 0, 54, onePixel}), unsupported},
        {"palette 1-bit", CraftBmp({1, 1, 1, 0, 54, onePixel}), unsupported},
        {"16-bit", CraftBmp({1, 1, 16, 0, 54, onePixel}), unsupported},
        {"offset beyond the file", CraftBmp({1, 1, 32, 0, 1000, onePixel}), invalid},
        {"offset near 4 GiB", CraftBmp({1, 1, 32, 0, 0xFFFFFFFFu, onePixel}), invalid},
        {"rows beyond the file", CraftBmp({100000, 10000, 32, 0, 54, onePixel}), invalid},
        {"last row one byte short", CraftBmp({1, 2, 24, 0, 54, Bytes(6, 1)}), invalid},
        {"2^32 pixels", CraftBmp({65536, 65536, 32, 0, 54, onePixel}), invalid},
        {"zero width", CraftBmp({0, 1, 32, 0, 54, onePixel}), invalid},
        {"negative width", CraftBmp({-1, 1, 32, 0, 54, onePixel}), invalid},
        {"zero height", CraftBmp({1, 0, 32, 0, 54, onePixel}), invalid},
        {"smallest height", CraftBmp({1, INT_MIN, 32, 0, 54, onePixel}), invalid},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.Path("bad.bmp"), c.file);
        RGB888Image img(1, 1);
        img.PixelAt(0, 0) = RGB888Pixel(9, 8, 7);
        ::testing::internal::CaptureStdout();
        // The result is kept until the capture has ended, since a failed expectation would
        // otherwise print into the captured text.
        const bool ok = ReadRGB888FromBitmap(img, dir.Path("bad.bmp"));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
        EXPECT_FALSE(ok);
        EXPECT_EQ(img.GetHeight(), 1);
        EXPECT_EQ(img.GetWidth(), 1);
        EXPECT_EQ(img.PixelAt(0, 0), RGB888Pixel(9, 8, 7));
    }
}

TEST(ReadRGB888FromBitmap, MissingFileCannotBeOpened) {
    ScratchDir dir;
    RGB888Image img;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadRGB888FromBitmap(img, dir.Path("missing.bmp")));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ReadRGB888FromBitmap Cannot open file\n");
}
