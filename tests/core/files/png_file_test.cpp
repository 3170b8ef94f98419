/*
 * Tests writing and reading of PNG files and the lower-level calls readPNGInfo and readRawPNG.
 * Typed tests run one body over image classes that can be written and another over classes that
 * must be refused. Other tests check the raw samples in written files, or feed the reader files
 * built by CraftPng, so that an error shared by writer and reader cannot cancel out. Failures are
 * compared as exact text through ErrorOf, and the text tells apart an unreadable header, an
 * unsupported pixel type, an excessive size and broken pixel data.
 */
#include "core/files/png_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/files/png_glue.h"
#include "core/image_classes.h"
#include "test_files.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Bytes;
using korv_test::CraftPng;
using korv_test::PngSpec;
using korv_test::ScratchDir;
using korv_test::WriteBytes;

namespace {


std::string ReadError(const std::string& path) {
    // ReadPNG hands over a raw pointer; the temporary unique_ptr frees the image should a read
    // succeed unexpectedly.
    return ErrorOf([&] { std::unique_ptr<Image>(ReadPNG(path)); });
}

// The stored values of an image in memory order: 16-bit words for the 16-bit types, bytes
// (the fourth byte of RGB888 pixels included) otherwise.
std::vector<int> Elements(const Image& img) {
    std::vector<int> out;
    const auto* bytes = static_cast<const std::uint8_t*>(img.GetBuf());
    if (img.GetType() == ImageType::Int16 || img.GetType() == ImageType::RGB161616) {
        for (std::int64_t i = 0; i < img.GetBufSize(); i += 2) {
            std::int16_t v;
            // memcpy avoids accessing the byte buffer through a 16-bit pointer. The signed type
            // makes 0xFFFF appear as -1.
            std::memcpy(&v, bytes + i, 2);
            out.push_back(v);
        }
    } else {
        out.assign(bytes, bytes + img.GetBufSize());
    }
    return out;
}

// The factor 37 is odd, so values repeat only after 256 bytes. The largest round-trip buffer, 35
// pixels of 6 bytes, holds 210, and no two are equal. Index 7 gives 270, stored as 14.
void FillPattern(Image& img) {
    auto* bytes = static_cast<std::uint8_t*>(img.GetBuf());
    for (std::int64_t i = 0; i < img.GetBufSize(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
}

// The fixture holds no state; it lets the type list instantiate the test body once per class, with
// the class as TypeParam.
template <class Img>
class PngRoundTrip : public ::testing::Test {};
using PngImageClasses = ::testing::Types<ByteImage, Int16Image, RGB888Image, RGB161616Image>;
TYPED_TEST_SUITE(PngRoundTrip, PngImageClasses);

template <class Img>
class PngUnwritable : public ::testing::Test {};
using UnwritableClasses = ::testing::Types<Int8Image, Int32Image, FloatImage, DoubleImage, ComplexFloatImage,
                                           ComplexDoubleImage, HSV888Image, HSV161616Image, YUV888Image,
                                           YUV161616Image>;
TYPED_TEST_SUITE(PngUnwritable, UnwritableClasses);

}  // namespace

TYPED_TEST(PngRoundTrip, PixelsComeBackUnchangedAndTheSourceIsUntouched) {
    ScratchDir dir;
    const std::string path = dir.Path("round trip.png");  // blanks are just part of the name
    TypeParam src(5, 7);
    FillPattern(src);
    // Taken before writing, because a writer that swapped byte or channel order in place would
    // alter its source and could still produce a correct file.
    const std::vector<int> before = Elements(src);

    WritePNG(src, path);
    EXPECT_EQ(Elements(src), before);
    std::unique_ptr<Image> back(ReadPNG(path));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetType(), src.GetType());
    ASSERT_TRUE(back->SameHeightWidth(src));
    std::vector<int> expected = before;
    // The RGB file has no room for the fourth byte, so it comes back as 255 whatever the pattern
    // held; index 3 is the first such byte.
    if constexpr (std::is_same_v<TypeParam, RGB888Image>)
        for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
    EXPECT_EQ(Elements(*back), expected);
}

TYPED_TEST(PngUnwritable, WriteRefusesTheType) {
    ScratchDir dir;
    TypeParam img(2, 2);
    EXPECT_EQ(ErrorOf([&] { WritePNG(img, dir.Path("x.png")); }), "[WritePNG] image type not supported");
}

TEST(WritePNG, RefusesAnUninitialisedImageBeforeItsType) {
    ScratchDir dir;
    ByteImage empty;
    FloatImage emptyFloat;
    EXPECT_EQ(ErrorOf([&] { WritePNG(empty, dir.Path("x.png")); }), "[WritePNG] image is not initialised");
    // A FloatImage would be refused for its type as well, so this text shows that the
    // initialisation check comes first.
    EXPECT_EQ(ErrorOf([&] { WritePNG(emptyFloat, dir.Path("x.png")); }), "[WritePNG] image is not initialised");
}

TEST(WritePNG, UnwritablePathIsReported) {
    ScratchDir dir;
    ByteImage img(1, 1);
    EXPECT_EQ(ErrorOf([&] { WritePNG(img, dir.Path("missing/x.png")); }), "[WritePNG] write not successfull");
    // The data only fails to reach the device when the file is closed.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(ErrorOf([&] { WritePNG(img, "/dev/full"); }), "[WritePNG] write not successfull");
    }
}

// What each image type puts in the file: colour type, depth and the samples of row 0.
TEST(WritePNG, ColourTypeDepthAndSampleOrder) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Image>()> make;
        int colorType;
        int bitDepth;
        Bytes row;
    };
    // Samples of 16 bits stand in the file high byte first: 0x1234 becomes 0x12, 0x34 and -1
    // becomes 0xFF, 0xFF. The pad value 9 must not turn up in the three RGB bytes.
    const std::vector<Case> cases = {
        {"Byte", [] { auto i = std::make_unique<ByteImage>(1, 2); i->PixelAt(0, 0) = 5; i->PixelAt(1, 0) = 200; return i; },
         PNG_COLOR_TYPE_GRAY, 8, {5, 200}},
        {"Int16", [] { auto i = std::make_unique<Int16Image>(1, 2); i->PixelAt(0, 0) = -1; i->PixelAt(1, 0) = 0x1234; return i; },
         PNG_COLOR_TYPE_GRAY, 16, {0xFF, 0xFF, 0x12, 0x34}},
        {"RGB888", [] { auto i = std::make_unique<RGB888Image>(1, 1); i->PixelAt(0, 0) = RGB888Pixel(1, 2, 3); i->PixelAt(0, 0).pad = 9; return i; },
         PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}},
        {"RGB161616", [] { auto i = std::make_unique<RGB161616Image>(1, 1); i->PixelAt(0, 0) = RGB161616Pixel(0x0102, 0x0304, -2); return i; },
         PNG_COLOR_TYPE_RGB, 16, {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path(std::string(c.name) + ".png");
        const std::unique_ptr<Image> img = c.make();
        WritePNG(*img, path);

        std::int32_t height = 0, width = 0;
        int colorType = -1, bitDepth = -1;
        ASSERT_EQ(readPNGInfo(height, width, colorType, bitDepth, path.c_str()), 0);
        EXPECT_EQ(height, 1);
        EXPECT_EQ(width, img->GetWidth());
        EXPECT_EQ(colorType, c.colorType);
        EXPECT_EQ(bitDepth, c.bitDepth);
        Bytes row(c.row.size());
        png_bytep rows[1] = {row.data()};
        // Raw rows are compared in file order, red first, whereas an image read by ReadPNG holds
        // blue first.
        ASSERT_EQ(readRawPNG(rows, path.c_str(), height, width, colorType, bitDepth), 0);
        EXPECT_EQ(row, c.row);
    }
}

// The rows were sized for one header; a file that changed in between is not read into them.
TEST(ReadRawPNG, RefusesAFileWhoseHeaderNoLongerMatches) {
    ScratchDir dir;
    const std::string path = dir.Path("in.png");
    WriteBytes(path, CraftPng({4, 2, 8, 0, {}, {}}));
    Bytes row(4);
    png_bytep rows[1] = {row.data()};
    // The file has 2 rows and the array one pointer, so decoding it would go past the end of rows;
    // the call must return 7 instead.
    EXPECT_EQ(readRawPNG(rows, path.c_str(), 1, 4, PNG_COLOR_TYPE_GRAY, 8), 7);
    EXPECT_EQ(readRawPNG(rows, path.c_str(), 1, 2, PNG_COLOR_TYPE_GRAY, 8), 7);
    EXPECT_EQ(readRawPNG(rows, path.c_str(), 1, 4, PNG_COLOR_TYPE_GRAY, 16), 7);
}

// Files built by hand, independent of our writer: every supported colour type and depth.
TEST(ReadPNG, EachSupportedLayoutGivesItsImage) {
    struct Case {
        const char* name;
        PngSpec file;
        ImageType type;
        std::vector<int> elements;
    };
    // Colours are stored blue first in memory, so file samples 10, 20, 30 become 30, 20, 10. Grey
    // alpha is dropped: 7, 99, 250, 1 leaves 7, 250. The fourth byte of RGB888 keeps an 8-bit
    // alpha and is 255 without one, while 16-bit pixels have no place for it. The words are
    // signed, so 0x8000 reads as -32768.
    const std::vector<Case> cases = {
        {"grey 8, row-major", {3, 2, 8, 0, {1, 2, 3, 4, 5, 6}, {}}, ImageType::Byte, {1, 2, 3, 4, 5, 6}},
        {"grey 16", {2, 1, 16, 0, {0x12, 0x34, 0xFF, 0xFF}, {}}, ImageType::Int16, {4660, -1}},
        {"grey+alpha 8", {2, 1, 8, 4, {7, 99, 250, 1}, {}}, ImageType::Byte, {7, 250}},
        {"grey+alpha 16", {2, 1, 16, 4, {0x12, 0x34, 0, 9, 0x80, 0x00, 0, 0}, {}}, ImageType::Int16, {4660, -32768}},
        {"RGB 8", {2, 1, 8, 2, {10, 20, 30, 40, 50, 60}, {}}, ImageType::RGB888, {30, 20, 10, 255, 60, 50, 40, 255}},
        {"RGBA 8 keeps alpha", {2, 1, 8, 6, {10, 20, 30, 77, 40, 50, 60, 0}, {}}, ImageType::RGB888,
         {30, 20, 10, 77, 60, 50, 40, 0}},
        {"RGB 16", {1, 1, 16, 2, {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE}, {}}, ImageType::RGB161616, {-2, 0x0304, 0x0102}},
        {"RGBA 16 drops alpha", {1, 1, 16, 6, {0x01, 0x02, 0x03, 0x04, 0x7F, 0xFF, 0xAB, 0xCD}, {}},
         ImageType::RGB161616, {0x7FFF, 0x0304, 0x0102}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path("in.png");
        WriteBytes(path, CraftPng(c.file));
        std::unique_ptr<Image> img(ReadPNG(path));
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->GetType(), c.type);
        EXPECT_EQ(img->GetHeight(), static_cast<std::int32_t>(c.file.height));
        EXPECT_EQ(img->GetWidth(), static_cast<std::int32_t>(c.file.width));
        EXPECT_EQ(Elements(*img), c.elements);
    }
}

TEST(ReadPNG, RefusesPaletteAndLowBitDepths) {
    struct Case {
        const char* name;
        PngSpec file;
    };
    const Bytes palette = {0, 0, 0, 255, 255, 255};
    // These files are well formed, so the refusal rests on type and depth. The grey widths fill
    // exactly one byte: 8 x 1, 4 x 2 and 2 x 4 bits.
    const std::vector<Case> cases = {
        {"palette 8", {2, 2, 8, 3, {0, 1, 1, 0}, palette}},
        {"palette 1", {2, 2, 1, 3, {}, palette}},
        {"grey 1", {8, 1, 1, 0, {0xA5}, {}}},
        {"grey 2", {4, 1, 2, 0, {0x1B}, {}}},
        {"grey 4", {2, 1, 4, 0, {0x3C}, {}}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.Path("in.png"), CraftPng(c.file));
        EXPECT_EQ(ReadError(dir.Path("in.png")), "[ReadPNG] PNG type not supported");
    }
}

TEST(ReadPNG, FilesThatAreNoPngCannotBeRead) {
    ScratchDir dir;
    WriteBytes(dir.Path("text.png"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteBytes(dir.Path("empty.png"), {});
    Bytes badHeaderCrc = CraftPng({2, 2, 8, 0, {}, {}});
    // Position 16 follows the 8 signature bytes and the chunk's length and type, 4 bytes each.
    badHeaderCrc[16] ^= 1;  // a width byte of IHDR: its checksum no longer matches
    WriteBytes(dir.Path("crc.png"), badHeaderCrc);
    for (const char* name : {"text.png", "empty.png", "crc.png", "missing.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadError(dir.Path(name)), "[ReadPNG] cannot read png file");
    }
}

TEST(ReadPNG, TruncatedPixelDataFailsWhileReading) {
    ScratchDir dir;
    Bytes file = CraftPng({16, 16, 8, 0, Bytes(256, 7), {}});
    // The file is 340 bytes long and is cut at 170. Signature and IHDR take the first 33, so the
    // header still reads and the failure falls in the pixel data.
    file.resize(file.size() / 2);
    WriteBytes(dir.Path("cut.png"), file);
    EXPECT_EQ(ReadError(dir.Path("cut.png")), "[ReadPNG] error in readRawPNG");
}

// Headers that promise huge images in a few bytes are refused before the pixel buffers exist.
TEST(ReadPNG, HostileHeadersAreRefusedWithoutLargeAllocations) {
    struct Case {
        const char* name;
        PngSpec file;
        std::string error;
    };
    // The trailing 64 caps the row bytes CraftPng generates, while the header keeps its full size.
    // The second case passes libpng's limit and fails on the pixel count. The third has 2^26
    // pixels, which is allowed, but at 8 bytes each they need 512 MiB.
    const std::vector<Case> cases = {
        {"width beyond libpng's limit", {1u << 30, 1, 8, 0, {}, {}, 64}, "[ReadPNG] cannot read png file"},
        {"2^32 pixels", {65536, 65536, 8, 0, {}, {}, 64},
         "[ReadPNG] image of 65536 x 65536 pixels is too large (height x width must stay below 2^31)"},
        {"512 MiB of rows from a tiny file", {8192, 8192, 16, 6, {}, {}, 64}, "[ReadPNG] error in readRawPNG"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.Path("hostile.png"), CraftPng(c.file));
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        EXPECT_EQ(ReadError(dir.Path("hostile.png")), c.error);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is the peak resident size, so memory already freed still counts. Linux gives
        // it in KiB, which makes the bound 64 MiB.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak memory grew (KiB)";
    }
}

TEST(ReadPNG, InsideAParallelRegionTheErrorIsDeferred) {
    ScratchDir dir;
    const std::string path = dir.Path("missing.png");
    Image* result = nullptr;
    bool returned = false;
#pragma omp parallel num_threads(1)
    {
        // An exception leaving an OpenMP region ends the program, so ReadPNG has to return null
        // here and keep the error for RethrowDeferred. With one thread, the shared variables need
        // no locking.
        result = ReadPNG(path);
        returned = true;
    }
    EXPECT_TRUE(returned);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(DeferredErrorPending());
    EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }), "[ReadPNG] cannot read png file");
}
