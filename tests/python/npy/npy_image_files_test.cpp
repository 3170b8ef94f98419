// Images as .npy files: every class written and read back, the layouts as NumPy sees them, and
// NumPy's files read into the classes with the shape rules and the prefix rules of the errors.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "core/image_classes.h"
#include "python/npy/npy_format.h"
#include "python/npy/npy_image_files.h"
#include "tests/support/error_text.h"
#include "tests/support/numpy_oracle.h"
#include "tests/support/typed_images.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::RunNumPy;

// Pixels that tell every position and channel apart.
template <class Img>
Img Tagged(int h, int w) {
    Img image(h, w);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
        // The tag is 3 * i + 1 over the buffer index. In a one-byte class it wraps modulo 256, and
        // since 3 is odd the values repeat only after 256 pixels, so a shifted or swapped row
        // still shows.
        image.GetFirstPixelPtr()[i] = korv_test::Tag<typename Img::PixelType>(static_cast<int>(3 * i + 1));
    }
    return image;
}

// Whatever reading raises, as text (the ordinal classes' errors and the bare ones alike).
template <class Img>
std::string ReadError(const std::string& file) {
    Img image;
    // Reading without an error gives the text of korv_test::kNoError, so a table of cases can hold
    // successes next to refusals.
    return ErrorOf<std::exception>([&] { ReadNumPy(file, image); });
}

template <class Img>
class NpyImageRoundTrip : public ::testing::Test {};
TYPED_TEST_SUITE(NpyImageRoundTrip, korv_test::AllImageClasses);

TYPED_TEST(NpyImageRoundTrip, WrittenAndReadBackUnchanged) {
    korv_test::TempFolder folder;
    TypeParam image = Tagged<TypeParam>(3, 5);
    // The spare byte is the fourth of each 4-byte pixel. It is set to a value other than zero
    // here, so that a spare byte carried through the file would come back as 0xAB and fail the
    // last check.
    if (image.GetPadChannel()) {
        for (std::int64_t i = 0; i < image.NrPixels(); ++i) reinterpret_cast<unsigned char*>(image.GetBuf())[4 * i + 3] = 0xAB;
    }
    WriteNumPy(folder.File("a.npy"), image);
    TypeParam back;
    ReadNumPy(folder.File("a.npy"), back);
    ASSERT_EQ(back.GetHeight(), 3);
    ASSERT_EQ(back.GetWidth(), 5);
    EXPECT_EQ(back.GetNrChans(), 1);
    // Compared pixel by pixel, not with memcmp: in the classes with a spare byte the two buffers
    // differ there, 0xAB against 0.
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) EXPECT_TRUE(back.GetFirstPixelPtr()[i] == image.GetFirstPixelPtr()[i]) << i;
    if (back.GetPadChannel()) {
        // The spare byte is no channel: it never reaches the file and reads back as zero.
        for (std::int64_t i = 0; i < back.NrPixels(); ++i) EXPECT_EQ(reinterpret_cast<unsigned char*>(back.GetBuf())[4 * i + 3], 0);
    }
}

class NpyImageFiles : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the tests can reuse file names such as
    // rgb.npy.
    korv_test::TempFolder folder;
    std::string File(const std::string& name) const { return folder.File(name); }
};

TEST_F(NpyImageFiles, LayoutsAsNumPySeesThem) {
    ByteImage multi = Tagged<ByteImage>(2, 600);
    // The buffer stays 600 bytes wide; three channels make it 200 pixels to a row, which is why
    // NumPy sees (2, 200, 3) while GetWidth() goes on counting 600.
    multi.SetNrChans(3);
    WriteNumPy(File("multi.npy"), multi);
    RGB888Image rgb(2, 3);
    // PixelAt takes column then row, the constructor height then width: this is element [1, 2] in
    // NumPy.
    rgb.PixelAt(2, 1) = RGB888Pixel(200, 100, 50);  // red, green, blue
    WriteNumPy(File("rgb.npy"), rgb);
    HSV161616Image hsv(1, 2);
    hsv.PixelAt(1, 0) = HSV161616Pixel(-25536, 2, 3);  // 40000 as a 16-bit pattern
    WriteNumPy(File("hsv.npy"), hsv);
    ComplexDoubleImage complex(2, 2);
    // Complex pixels are written as a last axis of two reals, real part first, and not as a NumPy
    // complex type.
    complex.PixelAt(1, 0) = {1.5, -2.5};
    WriteNumPy(File("complex.npy"), complex);
    // With three pixels to a row, p[3, 1] is buffer index 3 * 3 + 1 = 10 and holds 31; p[0, 2] is
    // index 2 and holds 7.
    Int32Image plain = Tagged<Int32Image>(4, 3);
    WriteNumPy(File("plain.npy"), plain);

    // Row 1, pixel 199 of multi.npy begins at buffer index 600 + 3 * 199 = 1197, whose tag 3592
    // wraps to 8, so the three channels are 8, 11 and 14.
    EXPECT_EQ(RunNumPy(folder.Path(), R"(
m = np.load('multi.npy'); print(m.dtype.str, m.shape, m[1, 199].tolist(), m[0, 0].tolist())
c = np.load('rgb.npy'); print(c.dtype.str, c.shape, c[1, 2].tolist())
h = np.load('hsv.npy'); print(h.dtype.str, h.shape, h[0, 1].tolist())
z = np.load('complex.npy'); print(z.dtype.str, z.shape, z[0, 1].tolist())
p = np.load('plain.npy'); print(p.dtype.str, p.shape, p[3, 1], p[0, 2])
)"),
              // Byte value of pixel 1199 * 3 + 1, and so on: the buffer in its order, three to a pixel.
              "|u1 (2, 200, 3) [" + std::to_string((3 * 1197 + 1) % 256) + ", " + std::to_string((3 * 1198 + 1) % 256) +
                  ", " + std::to_string((3 * 1199 + 1) % 256) + "] [1, 4, 7]\n"
                  "|u1 (2, 3, 3) [50, 100, 200]\n"  // blue, green, red
                  "<i2 (1, 2, 3) [3, 2, -25536]\n"
                  "<f8 (2, 2, 2) [1.5, -2.5]\n"
                  "<i4 (4, 3) 31 7\n");

    ByteImage back;
    ReadNumPy(File("multi.npy"), back);
    EXPECT_EQ(back.GetWidth(), 600);
    EXPECT_EQ(back.GetNrChans(), 3);
    EXPECT_EQ(std::memcmp(back.GetBuf(), multi.GetBuf(), 1200), 0);
}

TEST_F(NpyImageFiles, NumPysFilesReadIntoTheClasses) {
    RunNumPy(folder.Path(), R"(
np.save('u1.npy', np.arange(24, dtype=np.uint8).reshape(2, 3, 4, 1))
np.save('i1.npy', np.array([[-5, 6]], dtype=np.int8))
np.save('rgb.npy', np.array([[[1, 2, 3], [4, 5, 6]]], dtype=np.uint8))
np.save('cf.npy', np.array([[[1.5, -1.0]]], dtype=np.float32))
np.save('fortran.npy', np.asfortranarray(np.arange(6, dtype=np.float64).reshape(2, 3)))
)");
    ByteImage byte;
    ReadNumPy(File("u1.npy"), byte);
    EXPECT_EQ(byte.GetHeight(), 2);
    // The second and third extents are multiplied into the width, 3 * 4 = 12, and the third
    // becomes the channel count; the trailing extent of 1 is dropped. The last element, 23, thus
    // sits at column 11 of row 1.
    EXPECT_EQ(byte.GetWidth(), 12);
    EXPECT_EQ(byte.GetNrChans(), 4);
    EXPECT_EQ(byte.PixelAt(11, 1), 23);

    Int8Image int8;
    ReadNumPy(File("i1.npy"), int8);
    EXPECT_EQ(int8.PixelAt(0, 0), -5);
    EXPECT_EQ(int8.PixelAt(1, 0), 6);

    RGB888Image rgb;
    ReadNumPy(File("rgb.npy"), rgb);
    EXPECT_EQ(rgb.GetWidth(), 2);
    // Six bytes in the file become eight in the buffer: a zero spare byte follows each three
    // channels.
    EXPECT_EQ(std::memcmp(rgb.GetBuf(), "\1\2\3\0\4\5\6\0", 8), 0);

    ComplexFloatImage cf;
    ReadNumPy(File("cf.npy"), cf);
    EXPECT_EQ(cf.PixelAt(0, 0), std::complex<float>(1.5f, -1.0f));

    // Column-major in the file, still taken in row-major order.
    DoubleImage fortran;
    ReadNumPy(File("fortran.npy"), fortran);
    // The file holds 0, 3, 1, 4, 2, 5. Cut into rows of three that gives 0 3 1 and 4 2 5, so
    // column 1 of row 0 is 3, where NumPy's own element [0, 1] is 1.
    EXPECT_EQ(fortran.PixelAt(1, 0), 3.0);
    EXPECT_EQ(fortran.PixelAt(0, 1), 4.0);
}

TEST_F(NpyImageFiles, ShapeAndTypeRefusalsAndTheirPrefixes) {
    RunNumPy(folder.Path(), R"(
np.save('f8.npy', np.zeros((2, 3)))
np.save('c16.npy', np.zeros((2, 3), dtype=np.complex128))
np.save('u2.npy', np.zeros((2, 3), dtype=np.uint16))
np.save('flat.npy', np.zeros(5, dtype=np.uint8))
np.save('four.npy', np.zeros((2, 3, 4, 5), dtype=np.uint8))
np.save('rgba.npy', np.zeros((2, 3, 4), dtype=np.uint8))
np.save('plane.npy', np.zeros((2, 3), dtype=np.uint8))
np.save('cf3.npy', np.zeros((2, 3, 3), dtype=np.float32))
np.save('rows0.npy', np.zeros((0, 3), dtype=np.uint8))
np.save('cols0.npy', np.zeros((2, 0, 3), dtype=np.uint8))
)");
    struct Case {
        std::string (*read)(const std::string&);
        const char* file;
        const char* error;
    };
    // Typestrings must match exactly, not just in size: uint16 is refused for Int16Image, and
    // complex128 for ComplexDoubleImage, which expects "<f8" with a last axis of 2. The colour and
    // complex classes report type and open errors bare, while the errors about dimensions and
    // shape[2] carry the prefix for them too.
    const Case cases[] = {
        {ReadError<FloatImage>, "f8.npy", "[ReadNumPy] formatting error: typestrings not matching"},
        {ReadError<DoubleImage>, "f8.npy", korv_test::kNoError.c_str()},
        {ReadError<ComplexDoubleImage>, "c16.npy", "formatting error: typestrings not matching"},
        {ReadError<Int16Image>, "u2.npy", "[ReadNumPy] formatting error: typestrings not matching"},
        {ReadError<ByteImage>, "flat.npy", "[ReadNumPy] np.array must have minimal dimension of 2"},
        {ReadError<ByteImage>, "four.npy", "[ReadNumPy] invalid shape"},
        {ReadError<RGB888Image>, "rgba.npy", "[ReadNumPy] np.array must have shape[2] = 3"},
        {ReadError<RGB888Image>, "plane.npy", "[ReadNumPy] np.array must have dimension of 3"},
        {ReadError<ComplexFloatImage>, "cf3.npy", "[ReadNumPy] np.array must have shape[2] = 2"},
        {ReadError<ByteImage>, "missing.npy", "[ReadNumPy] io error: failed to open a file."},
        {ReadError<RGB888Image>, "missing.npy", "io error: failed to open a file."},
        {ReadError<HSV161616Image>, "missing.npy", "io error: failed to open a file."},
        // An image without pixels would break every later use of the name.
        {ReadError<ByteImage>, "rows0.npy", "[ReadNumPy] invalid image size 0 x 3"},
        {ReadError<ByteImage>, "cols0.npy", "[ReadNumPy] invalid image size 2 x 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(File(c.file)), c.error) << c.file;

    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { WriteNumPy(File("no/folder/a.npy"), RGB888Image(1, 1)); }),
              "io error: failed to open a file.");
    // Writing differs from reading here: the error is bare for an ordinal class as well.
    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { WriteNumPy(File("no/folder/a.npy"), ByteImage(1, 1)); }),
              "io error: failed to open a file.");
}

// Elements within twice the bytes of the file, but 2^31 pixels or a row too wide for an image:
// refused before any pixel memory is taken (the file is sparse, so it costs no disk).
TEST_F(NpyImageFiles, ShapesBeyondTheImageLimits) {
    // Writes a version 1.0 header by hand and extends the file without data. The lambda returns
    // void because ASSERT_ macros need it; a failed one leaves only the lambda, not the test.
    auto sparse = [&](const std::string& name, const std::string& typestring, const std::string& shape) {
        const std::string dict = "{'descr': '" + typestring + "', 'fortran_order': False, 'shape': " + shape + ", }\n";
        // The explicit length keeps the final zero byte of the version, at which a plain C string
        // would end.
        std::string bytes = std::string("\x93NUMPY\x01\x00", 8);
        // The header length is two bytes, low byte first.
        bytes += static_cast<char>(dict.size() & 0xFF);
        bytes += static_cast<char>(dict.size() >> 8);
        bytes += dict;
        const int fd = open(File(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // The shift is done in off_t because 13 * 2^28 does not fit a 32-bit int. The size lets
        // the largest shape below, 6 GiB for rgb.npy, stay under twice the file's 3.25 GiB, so the
        // image limits are what refuses it.
        ASSERT_EQ(ftruncate(fd, (off_t{13} << 28) + 4096), 0);  // 3.25 GiB
        close(fd);
    };
    sparse("wide.npy", "|u1", "(1, 2147483648)");
    // 65536 * 32768 is exactly 2^31 pixels, though each extent alone is modest.
    sparse("tall.npy", "|u1", "(65536, 32768, 1)");
    sparse("rgb.npy", "|u1", "(32768, 65536, 3)");
    // Only 2^29 pixels, but one row takes 2^28 * 8 = 2^31 bytes: this case is refused for its row,
    // not its pixel count.
    sparse("rows.npy", "<f8", "(2, 268435456)");
    EXPECT_EQ(ReadError<ByteImage>(File("wide.npy")), "[ReadNumPy] shape too large for file");
    EXPECT_EQ(ReadError<ByteImage>(File("tall.npy")), "[ReadNumPy] shape too large for file");
    EXPECT_EQ(ReadError<RGB888Image>(File("rgb.npy")), "shape too large for file");
    EXPECT_EQ(ReadError<DoubleImage>(File("rows.npy")), "[ReadNumPy] shape too large for file");
}

TEST(NumPyTypeMap, TheSixOrdinalTypestrings) {
    const std::map<std::string, std::string> expected{
        {"|u1", "ByteImage"}, {"|i1", "Int8Image"},  {"<i2", "Int16Image"},
        {"<i4", "Int32Image"}, {"<f4", "FloatImage"}, {"<f8", "DoubleImage"},
    };
    // Whole maps are compared, so an extra entry fails as a missing one does. The colour and
    // complex classes have no entry; their files use typestrings already listed, such as "|u1" for
    // RGB888Image.
    EXPECT_EQ(NumPyTypeMap(), expected);
}

}  // namespace
