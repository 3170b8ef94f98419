/*
 * Checks how images are written to and read from streams and files, in the binary and the text
 * form. An image travels as a start mark QZ, an optional MC with the band count, the class name,
 * height and width, the pixels, and a closing QZ. The helpers turn a write into a string and a
 * read into an image or an error text, so most tests are tables of input and exact expected
 * output. Two small stream buffers imitate a full device and a source that cannot seek. Error
 * texts are compared in full, so a changed message in the reader or writer has to be changed here
 * too.
 */
#include "core/image_stream.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_dispatch.h"
#include "core/image_type_factory.h"
#include "pixel_samples.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::FillSamples;
using korv_test::SamplePixel;

namespace {


// Writes through the Image base, so one helper serves all classes.
std::string WrittenAs(const Image& image, IOType ioType) {
    std::ostringstream os;
    image.WriteToStream(os, ioType);
    return os.str();
}

// The reader hands back a raw pointer that the caller owns; wrapping it at once keeps failed
// checks from leaking the image.
std::unique_ptr<Image> ReadText(const std::string& text, IOType ioType) {
    std::istringstream is(text);
    return std::unique_ptr<Image>(Image::ReadFromStream(is, ioType));
}

// Gives the text of the error thrown while reading, or "no error" if the read went through; the
// image itself is dropped.
std::string ReadError(const std::string& text, IOType ioType) {
    return ErrorOf([&] { ReadText(text, ioType); });
}

using korv_test::SameBytes;
std::string FileBytes(const std::string& path) {
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string FixturePath(const std::string& name) { return std::string(KORV_CORE_FIXTURES) + "/" + name; }

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "korv_image_stream_" + name; }

template <class Img>
class ImageStreamTest : public ::testing::Test {};
using korv_test::AllImageClasses;
TYPED_TEST_SUITE(ImageStreamTest, AllImageClasses);

// Accepts `capacity` characters, then fails every write.
class LimitedBuf : public std::streambuf {
public:
    // No put area is set, so every single character arrives in overflow and every block in xsputn,
    // and the capacity is exact to the character.
    explicit LimitedBuf(std::size_t capacity) : capacity_(capacity) {}
    std::string written;

protected:
    int_type overflow(int_type ch) override {
        // An end-of-file argument carries no character to store, so it is answered with success
        // and does not count against the capacity.
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        // Returning end-of-file makes the stream set its bad bit, which is how the writer learns
        // of the failure.
        if (written.size() >= capacity_) return traits_type::eof();
        written.push_back(traits_type::to_char_type(ch));
        return ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // Both write paths stop at the capacity, so this unsigned difference never wraps below
        // zero.
        const auto room = static_cast<std::streamsize>(capacity_ - written.size());
        const std::streamsize taken = std::min(n, room);
        written.append(s, static_cast<std::size_t>(taken));
        // A count below n tells the stream that the block was cut short. The part that fitted
        // stays in written.
        return taken;
    }

private:
    std::size_t capacity_;
};

// Delivers a text once, and cannot seek (as a socket would).
class UnseekableBuf : public std::streambuf {
public:
    explicit UnseekableBuf(std::string text) : text_(std::move(text)) {
        // The read area must point into the member, not the constructor argument, which is gone
        // after construction. Seeking and refilling are left to the base class: a seek fails, and
        // the data ends with the text.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

private:
    std::string text_;
};

}  // namespace

// Two images of different size and content share one stream, so a reader that takes a byte too
// many or too few from the first spoils the second.
TYPED_TEST(ImageStreamTest, BothFormsRoundTripWithBandsAndFollowingData) {
    for (IOType ioType : {IOType::BinIO, IOType::AsciiIO}) {
        for (int bands : {1, 3}) {
            TypeParam image(3, 6);
            FillSamples(image, bands);
            image.SetNrChans(bands);
            TypeParam second(1, 2);
            FillSamples(second, 7);
            std::stringstream stream;
            image.WriteToStream(stream, ioType);
            // The first image ends in QZ and the next begins with QZ; without a blank between them
            // the marks would run together into one word.
            stream << ' ';
            second.WriteToStream(stream, ioType);
            const std::string text = stream.str();
            EXPECT_EQ(text.rfind(bands > 1 ? "QZ MC 3 " : "QZ ", 0), 0u) << text;
            // With a single band the MC part is left out altogether and not written as MC 1.
            EXPECT_EQ(text.find("MC") != std::string::npos, bands > 1);
            EXPECT_EQ(text.substr(text.size() - 3), "\nQZ");

            std::unique_ptr<Image> read(Image::ReadFromStream(stream, ioType));
            std::unique_ptr<Image> readSecond(Image::ReadFromStream(stream, ioType));
            ASSERT_NE(read, nullptr);
            ASSERT_NE(readSecond, nullptr);
            EXPECT_EQ(stream.peek(), EOF) << "the reader stops right after the end mark";
            // Compares the dynamic type, so an image of another class with the same pixel size
            // would fail here.
            ASSERT_EQ(typeid(*read), typeid(TypeParam));
            EXPECT_TRUE(read->SameHeightWidth(3, 6));
            EXPECT_EQ(read->GetNrChans(), bands);
            EXPECT_EQ(read->GetPadChannel(), image.GetPadChannel());
            EXPECT_TRUE(SameBytes(*read, image)) << ioType << " " << bands;
            EXPECT_TRUE(SameBytes(*readSecond, second));
            // The band count of the first image must not carry over to the second, whose header
            // names none.
            EXPECT_EQ(readSecond->GetNrChans(), 1);
        }
    }
}

TYPED_TEST(ImageStreamTest, ReadingIntoAnImageOfTheSameType) {
    using T = typename TypeParam::PixelType;
    // For the two complex classes the body is discarded at compile time, so the test passes for
    // them without checking anything.
    if constexpr (!std::is_same_v<TypeParam, ComplexFloatImage> && !std::is_same_v<TypeParam, ComplexDoubleImage>) {
        TypeParam source(2, 3);
        FillSamples(source, 5);
        source.SetNrChans(3);
        std::stringstream stream;
        source.WriteToStream(stream, IOType::BinIO);
        // Starts with a different size, so the read has to replace the block as well as the
        // pixels.
        TypeParam target(7, 7);
        // The stream does not carry connectivity, so the target's own setting must survive the
        // read. Only classes with integral pixels have it.
        if constexpr (std::is_integral_v<T>) target.SetConnected(Connected::FourConnected);
        target.ReadFromStream(stream, IOType::BinIO);
        EXPECT_TRUE(target.SameHeightWidth(2, 3));
        EXPECT_TRUE(SameBytes(target, source));
        EXPECT_EQ(target.GetNrChans(), 3);
        EXPECT_EQ(target.GetNetworkOrder(), source.GetNetworkOrder());
        if constexpr (std::is_integral_v<T>) {
            EXPECT_EQ(target.GetConnected(), Connected::FourConnected);
        }

        // Another pixel type leaves the target as it was.
        std::stringstream other;
        // Picks a class whose pixel type is sure to differ: FloatImage for the double class,
        // DoubleImage for all others.
        std::conditional_t<std::is_same_v<T, double>, FloatImage, DoubleImage>(1, 1).WriteToStream(other, IOType::AsciiIO);
        EXPECT_EQ(ErrorOf([&] { target.ReadFromStream(other, IOType::AsciiIO); }),
                  "[NumImage::ReadFromStream] not compatible image type");
        EXPECT_TRUE(target.SameHeightWidth(2, 3));
        EXPECT_TRUE(SameBytes(target, source));
    }
}

TYPED_TEST(ImageStreamTest, AnImageWithoutPixelsCannotBeWritten) {
    TypeParam empty(0, 4);
    empty.SetNrChans(3);
    std::ostringstream os;
    EXPECT_EQ(ErrorOf([&] { empty.WriteToStream(os, IOType::BinIO); }), "[GetImageType] image is not initialised");
    // The mark and band count go out before the missing pixels are noticed, so a failed write
    // leaves the start of a header in the stream.
    EXPECT_EQ(os.str(), "QZ MC 3 ");
}

TEST(ImageStream, BinaryPixelBytesFollowTheByteOrderOfEachType) {
    struct Case {
        std::function<Image*()> make;
        std::string pixelBytes;
    };
    // Integers are stored high byte first: 258 is 0x0102 and gives 01 02. Floating-point values
    // are stored low byte first: 1.0f is 0x3f800000 and gives 00 00 80 3f. The 888 classes put the
    // pad byte ahead of the three channels; the 161616 classes store the third channel first, each
    // low byte first. The strings with zero bytes need an explicit length, since a plain literal
    // would end at the first zero.
    const Case cases[] = {
        {[] { auto* i = new ByteImage(1, 1); i->PixelAt(0, 0) = 7; return i; }, "\x07"},
        {[] { auto* i = new Int8Image(1, 1); i->PixelAt(0, 0) = -2; return i; }, "\xfe"},
        {[] { auto* i = new Int16Image(1, 1); i->PixelAt(0, 0) = 258; return i; }, "\x01\x02"},
        {[] { auto* i = new Int32Image(1, 1); i->PixelAt(0, 0) = 1; return i; }, std::string("\0\0\0\1", 4)},
        {[] { auto* i = new FloatImage(1, 1); i->PixelAt(0, 0) = 1.0f; return i; }, std::string("\0\0\x80\x3f", 4)},
        {[] { auto* i = new DoubleImage(1, 1); i->PixelAt(0, 0) = -2.0; return i; },
         std::string("\0\0\0\0\0\0\0\xc0", 8)},
        {[] { auto* i = new ComplexFloatImage(1, 1); i->PixelAt(0, 0) = {1.0f, -2.0f}; return i; },
         std::string("\0\0\x80\x3f\0\0\0\xc0", 8)},
        {[] { auto* i = new RGB888Image(1, 1); i->PixelAt(0, 0) = RGB888Pixel(1, 2, 3); return i; },
         std::string("\0\1\2\3", 4)},
        {[] { auto* i = new HSV888Image(1, 1); i->PixelAt(0, 0) = HSV888Pixel(1, 2, 3); i->PixelAt(0, 0).pad = 9; return i; },
         std::string("\x09\1\2\3", 4)},
        {[] { auto* i = new RGB161616Image(1, 1); i->PixelAt(0, 0) = RGB161616Pixel(1, 2, 3); return i; },
         std::string("\3\0\2\0\1\0", 6)},
        {[] { auto* i = new YUV161616Image(1, 1); i->PixelAt(0, 0) = YUV161616Pixel(-1, 256, 0); return i; },
         std::string("\0\0\0\1\xff\xff", 6)},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Image> image(c.make());
        const std::string name = GetImageType(*image);
        const std::string expected = "QZ " + name + " 1 1 \n" + c.pixelBytes + "\nQZ";
        // A copy of the pixels from before the write. A writer that swapped bytes in place and did
        // not swap them back would be caught by comparing with it.
        const std::string before(static_cast<const char*>(image->GetBuf()), image->GetBufSize());
        EXPECT_EQ(WrittenAs(*image, IOType::BinIO), expected) << name;
        // The size covers header, pixels and end mark. A 1 x 1 ByteImage takes 18 + 1 + 3 = 22
        // bytes.
        EXPECT_EQ(BinaryStreamSize(*image), static_cast<std::int64_t>(expected.size())) << name;
        EXPECT_EQ(std::string(static_cast<const char*>(image->GetBuf()), image->GetBufSize()), before)
            << "writing leaves the image as it was";
        const auto back = ReadText(expected, IOType::BinIO);
        EXPECT_TRUE(SameBytes(*back, *image)) << name << ": the fourth byte is read back as found";
    }
}

TEST(ImageStream, LargeSwappedBlocksAndMultiChannelHeadersAreSizedAsWritten) {
    // More pixels than one piece of the bounded swap buffer holds.
    Int16Image image(1000, 1100);
    // The narrowing lets the values wrap and so fills both bytes of the pixels: pixel 1057 is
    // 32767, and pixel 1058 would be 32798 and becomes -32738.
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) image.GetFirstPixelPtr()[i] = static_cast<short>(i * 31);
    image.SetNrChans(4);
    const std::string written = WrittenAs(image, IOType::BinIO);
    const std::string header = "QZ MC 4 Int16Image 1000 1100 \n";
    ASSERT_EQ(BinaryStreamSize(image), static_cast<std::int64_t>(written.size()));
    ASSERT_EQ(written.substr(0, header.size()), header);
    // Mismatches are counted and checked once, so a broken swap gives one failure and not a
    // million.
    std::int64_t wrong = 0;
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
        // Taken as unsigned so that the shift below yields the plain high byte for negative pixels
        // too.
        const auto value = static_cast<unsigned short>(image.GetFirstPixelPtr()[i]);
        // The high byte comes first. Pixel 9 holds 279, or 0x0117, and must appear as 01 17.
        wrong += static_cast<unsigned char>(written[header.size() + 2 * i]) != (value >> 8) ||
                 static_cast<unsigned char>(written[header.size() + 2 * i + 1]) != (value & 0xFF);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(written.substr(written.size() - 3), "\nQZ");
    const auto back = ReadText(written, IOType::BinIO);
    EXPECT_TRUE(SameBytes(*back, image)) << "read back piece by piece";
}

TEST(ImageStream, TextFormWritesEveryRowOnItsOwnLine) {
    ByteImage bytes(2, 3);
    for (int i = 0; i < 6; ++i) bytes.GetFirstPixelPtr()[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(WrittenAs(bytes, IOType::AsciiIO), "QZ ByteImage 2 3 \n1 2 3 \n4 5 6 \nQZ");
    FloatImage floats(1, 2);
    // PixelAt takes the column first and the row second, the reverse of the constructor's height
    // and width: (1, 0) is the second pixel of this single row.
    floats.PixelAt(0, 0) = 0.1234567f;
    floats.PixelAt(1, 0) = -1e-7f;
    floats.SetNrChans(2);
    // Values are written with six significant digits, so 0.1234567 becomes 0.123457. The text form
    // can therefore lose precision that the binary form keeps.
    EXPECT_EQ(WrittenAs(floats, IOType::AsciiIO), "QZ MC 2 FloatImage 1 2 \n0.123457 -1e-07 \nQZ");
    RGB888Image colours(2, 1);
    colours.PixelAt(0, 0) = RGB888Pixel(200, 10, 0);
    colours.PixelAt(0, 1) = RGB888Pixel(1, 2, 3);
    colours.PixelAt(0, 1).pad = 5;
    EXPECT_EQ(WrittenAs(colours, IOType::AsciiIO), "QZ RGB888Image 2 1 \n(200,10,0) \n(1,2,3) \nQZ");
    const auto back = ReadText(WrittenAs(colours, IOType::AsciiIO), IOType::AsciiIO);
    EXPECT_EQ(static_cast<const RGB888Image&>(*back).PixelAt(0, 1).pad, 0) << "text carries no fourth byte";
}

TEST(ImageStream, TextValuesAreReadLikePixelArguments) {
    // Text values wrap to the pixel type: 300 - 256 = 44, -1 becomes 255 and 256 becomes 0. Line
    // breaks and empty lines between values count as plain blanks and need not match the rows.
    auto bytes = ReadText("QZ ByteImage 1 3 \n300 -1\n\n 256 \nQZ", IOType::AsciiIO);
    const auto& b = static_cast<const ByteImage&>(*bytes);
    EXPECT_EQ(b.PixelAt(0, 0), 44);
    EXPECT_EQ(b.PixelAt(1, 0), 255);
    EXPECT_EQ(b.PixelAt(2, 0), 0);
    // The same wrap for a signed byte: 200 - 256 = -56.
    auto int8 = ReadText("QZ Int8Image 1 1 \n200 \nQZ", IOType::AsciiIO);
    EXPECT_EQ(static_cast<const Int8Image&>(*int8).PixelAt(0, 0), -56);
    // A complex value may come as a pair, as a single number in parentheses or as a bare number;
    // the last two get an imaginary part of 0.
    auto complex = ReadText("QZ ComplexFloatImage 1 3 \n(1,2) (3) 4 \nQZ", IOType::AsciiIO);
    const auto& c = static_cast<const ComplexFloatImage&>(*complex);
    EXPECT_EQ(c.PixelAt(0, 0), std::complex<float>(1, 2));
    EXPECT_EQ(c.PixelAt(1, 0), std::complex<float>(3, 0));
    EXPECT_EQ(c.PixelAt(2, 0), std::complex<float>(4, 0));
}

// Compares with stored files, so a change made to both reader and writer, which a round trip would
// not notice, still fails here.
TEST(ImageStream, GoldenFilesReadAndWriteByteForByte) {
    struct Case {
        const char* file;
        IOType ioType;
        bool written;  // false: a form the writer does not produce (CR LF)
        std::function<Image*()> expected;
    };
    auto bytes23 = [] {
        auto* i = new ByteImage(2, 3);
        for (int k = 0; k < 6; ++k) i->GetFirstPixelPtr()[k] = static_cast<unsigned char>(k + 1);
        return i;
    };
    auto floats = [](float a, float b, float c) {
        // Captures by value, because the inner function runs later, when the parameters of the
        // outer call no longer exist.
        return [=] {
            auto* i = new FloatImage(1, 3);
            i->PixelAt(0, 0) = a;
            i->PixelAt(1, 0) = b;
            i->PixelAt(2, 0) = c;
            i->SetNrChans(3);
            return i;
        };
    };
    // The CR LF file is only read and must give the same image as its plain twin. The -0.0f in a
    // binary case counts because the comparison is by bytes, where it differs from 0.0f.
    const Case cases[] = {
        {"byte_2x3.qz", IOType::BinIO, true, bytes23},
        {"byte_2x3.qza", IOType::AsciiIO, true, bytes23},
        {"byte_2x3_crlf.qza", IOType::AsciiIO, false, bytes23},
        {"int8_1x3.qza", IOType::AsciiIO, true,
         [] {
             auto* i = new Int8Image(1, 3);
             i->PixelAt(0, 0) = -128;
             i->PixelAt(1, 0) = 127;
             i->PixelAt(2, 0) = -1;
             return i;
         }},
        {"int16_1x2.qz", IOType::BinIO, true,
         [] {
             auto* i = new Int16Image(1, 2);
             i->PixelAt(0, 0) = 258;
             i->PixelAt(1, 0) = -2;
             return i;
         }},
        {"int32_1x2.qz", IOType::BinIO, true,
         [] {
             auto* i = new Int32Image(1, 2);
             i->PixelAt(0, 0) = 1;
             i->PixelAt(1, 0) = -2;
             return i;
         }},
        {"float_mc3_1x3.qz", IOType::BinIO, true, floats(1.0f, -2.5f, -0.0f)},
        {"float_mc3_1x3.qza", IOType::AsciiIO, true, floats(0.5f, -2.5f, 1e-5f)},
        {"double_1x1.qz", IOType::BinIO, true,
         [] {
             auto* i = new DoubleImage(1, 1);
             i->PixelAt(0, 0) = 1.0;
             return i;
         }},
        {"complexfloat_1x1.qz", IOType::BinIO, true,
         [] {
             auto* i = new ComplexFloatImage(1, 1);
             i->PixelAt(0, 0) = {1.5f, -2.0f};
             return i;
         }},
        {"complexdouble_1x2.qza", IOType::AsciiIO, true,
         [] {
             auto* i = new ComplexDoubleImage(1, 2);
             i->PixelAt(0, 0) = {1.5, -2.0};
             i->PixelAt(1, 0) = {0.0, 1e10};
             return i;
         }},
        {"rgb888_1x2.qz", IOType::BinIO, true,
         [] {
             auto* i = new RGB888Image(1, 2);
             i->PixelAt(0, 0) = RGB888Pixel(1, 2, 3);
             i->PixelAt(1, 0) = RGB888Pixel(200, 10, 0);
             // The binary form stores the fourth byte, so a value other than zero must be found
             // again in the file.
             i->PixelAt(1, 0).pad = 9;
             return i;
         }},
        {"rgb161616_1x1.qz", IOType::BinIO, true,
         [] {
             auto* i = new RGB161616Image(1, 1);
             i->PixelAt(0, 0) = RGB161616Pixel(1, 2, 3);
             return i;
         }},
        {"yuv161616_2x1.qza", IOType::AsciiIO, true,
         [] {
             auto* i = new YUV161616Image(2, 1);
             i->PixelAt(0, 0) = YUV161616Pixel(1, -2, 3);
             i->PixelAt(0, 1) = YUV161616Pixel(-25536, 0, 32767);
             return i;
         }},
    };
    for (const auto& c : cases) {
        // Adds the file name to every failure below, as the checks themselves do not mention it.
        SCOPED_TRACE(c.file);
        const std::unique_ptr<Image> expected(c.expected());
        const std::unique_ptr<Image> read(Image::ReadFromFile(FixturePath(c.file), c.ioType));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(GetImageType(*read), GetImageType(*expected));
        EXPECT_TRUE(read->SameHeightWidth(*expected));
        EXPECT_EQ(read->GetNrChans(), expected->GetNrChans());
        EXPECT_TRUE(SameBytes(*read, *expected));
        if (c.written) {
            const std::string path = TempPath(c.file);
            // Writes the image built in code, not the one just read, so the check of the writer
            // does not depend on the reader.
            expected->WriteToFile(path, c.ioType);
            EXPECT_EQ(FileBytes(path), FileBytes(FixturePath(c.file)));
            std::remove(path.c_str());
        }
    }
}

TEST(ImageStream, ReaderErrorsNameTheirOperation) {
    const std::string read = "[Image::ReadFromStream] ";
    struct Case {
        std::string text;
        IOType ioType;
        std::string error;
    };
    // The rows follow the order in which the header is read. A number that is missing, unreadable
    // or too large for an int is reported as 0. If a pixel value cannot be read, the stream stays
    // failed and the error appears only at the end mark, with nothing after it. A surplus value is
    // taken for the end mark, as with the 3 in the 1 x 2 image. Unlike 300 for a byte, 40000 for
    // an Int16Image does not wrap but fails.
    const Case cases[] = {
        {"", IOType::BinIO, read + "invalid start mark:"},
        {"   \n", IOType::AsciiIO, read + "invalid start mark:"},
        {"qz ByteImage 1 1 \n7 \nQZ", IOType::AsciiIO, read + "invalid start mark:qz"},
        {"QZX ByteImage 1 1 \n7 \nQZ", IOType::AsciiIO, read + "invalid start mark:QZX"},
        {"QZ", IOType::AsciiIO, read + "unable to read imageType"},
        {"QZ MC", IOType::AsciiIO, read + "unable to read imageType"},
        {"QZ MC x ByteImage 1 1 \n7 \nQZ", IOType::AsciiIO, read + "unable to read imageType"},
        {"QZ MC 2", IOType::AsciiIO, read + "unable to read imageType"},
        {"QZ MC 0 ByteImage 1 1 \n7 \nQZ", IOType::AsciiIO, read + "invalid channel count:0"},
        {"QZ MC -3 ByteImage 1 1 \n7 \nQZ", IOType::AsciiIO, read + "invalid channel count:-3"},
        {"QZ ByteImage", IOType::AsciiIO, read + "invalid height:0"},
        {"QZ ByteImage 0 1 \n\nQZ", IOType::AsciiIO, read + "invalid height:0"},
        {"QZ ByteImage -7 1 \n\nQZ", IOType::BinIO, read + "invalid height:-7"},
        {"QZ ByteImage 99999999999 1 \n", IOType::BinIO, read + "invalid height:0"},
        {"QZ ByteImage 1 -4 \n7 \nQZ", IOType::AsciiIO, read + "invalid width:-4"},
        {"QZ ByteImage 1 x \n7 \nQZ", IOType::AsciiIO, read + "invalid width:0"},
        {"QZ ByteImage 1", IOType::AsciiIO, read + "invalid width:0"},
        {"QZ Bogus 1 1 \n7 \nQZ", IOType::AsciiIO, "[CreateNewImage] invalid imageType Bogus"},
        {"QZ byteimage 1 1 \n7 \nQZ", IOType::BinIO, "[CreateNewImage] invalid imageType byteimage"},
        {"QZ ByteImage 1 1 \n\x07\n", IOType::BinIO, read + "invalid end mark "},
        {"QZ ByteImage 1 1 \n\x07\nXY", IOType::BinIO, read + "invalid end mark XY"},
        {"QZ ByteImage 1 1 \n7 \nqz", IOType::AsciiIO, read + "invalid end mark qz"},
        {"QZ ByteImage 1 3 \n1 2 \nQZ", IOType::AsciiIO, read + "invalid end mark "},
        {"QZ ByteImage 1 2 \n1 2 3 \nQZ", IOType::AsciiIO, read + "invalid end mark 3"},
        {"QZ Int16Image 1 2 \n40000 1 \nQZ", IOType::AsciiIO, read + "invalid end mark "},
        {"QZ RGB888Image 1 2 \n(1,2,3) (1,x,3) \nQZ", IOType::AsciiIO, read + "invalid end mark "},
        {"QZ ByteImage 10 10 \n" + std::string(40, '\x01'), IOType::BinIO,
         "[NumImage::ReadBinFromStream] read error, nr read = 40"},
        {"QZ Int16Image 1 2 \n\x01", IOType::BinIO, "[NumImage::ReadBinFromStream] read error, nr read = 1"},
        {"QZ ByteImage 1 1 \n", IOType::BinIO, "[NumImage::ReadBinFromStream] read error, nr read = 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadError(c.text, c.ioType), c.error) << c.text;
}

// Without seeking, the reader cannot find out how much data is left before it starts, so it has to
// notice the shortage while reading. The errors must have the same wording as for a stream that
// can seek.
TEST(ImageStream, ShortStreamsFailAlsoWhenTheyCannotSeek) {
    struct Case {
        std::string text;
        IOType ioType;
        std::string error;
    };
    // The Int32 image announces 1000 x 200 x 4 = 800,000 bytes and gets 600,001, which also ends
    // in the middle of a pixel. The last row is complete and shows that an unseekable source can
    // be read.
    const Case cases[] = {
        {"QZ ByteImage 10 10 \n" + std::string(40, '\x01'), IOType::BinIO,
         "[NumImage::ReadBinFromStream] read error, nr read = 40"},
        // Swapped pixels arrive in pieces: the count is of the whole block, past the first piece.
        {"QZ Int32Image 1000 200 \n" + std::string(600001, '\x01'), IOType::BinIO,
         "[NumImage::ReadBinFromStream] read error, nr read = 600001"},
        {"QZ ByteImage 1 3 \n1 2 \nQZ", IOType::AsciiIO, "[Image::ReadFromStream] invalid end mark "},
        {"QZ ByteImage 1 2 \n1 2 \nQZ", IOType::AsciiIO, "no error"},
    };
    for (const auto& c : cases) {
        UnseekableBuf buf(c.text);
        std::istream is(&buf);
        // The read of the complete text returns an image, which is deleted on the spot; the other
        // rows throw before there is one.
        EXPECT_EQ(ErrorOf([&] { delete Image::ReadFromStream(is, c.ioType); }), c.error) << c.text;
    }
}

// A few bytes of header can announce gigabytes. Such a header must end in an error about its size
// or about the missing data, not in an attempt to get the memory.
TEST(ImageStream, HostileSizesAreRefusedBeforeAllocating) {
    const std::string read = "[Image::ReadFromStream] ";
    struct Case {
        std::string text;
        IOType ioType;
        std::string error;
    };
    // 65536 x 32768 is exactly 2^31 and thus refused. 40000 x 40000 is 1.6 billion pixels, below
    // the limit, so the size passes, and the read fails because only 5 of the announced 25.6
    // billion bytes follow.
    const Case cases[] = {
        {"QZ ByteImage 65536 32768 \n", IOType::BinIO,
         read + "image of 65536 x 32768 pixels is too large (height x width must stay below 2^31)"},
        {"QZ DoubleImage 1 268435456 \n", IOType::AsciiIO,
         read + "image of 1 x 268435456 pixels is too large (height x width must stay below 2^31)"},
        {"QZ MC 3 ComplexDoubleImage 40000 40000 \n12345", IOType::BinIO,
         "[NumImage::ReadBinFromStream] read error, nr read = 5"},
        {"QZ Int32Image 20000 20000 \n1 2 3 \nQZ", IOType::AsciiIO, read + "invalid end mark "},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadError(c.text, c.ioType), c.error) << c.text;
}

#if !defined(__SANITIZE_ADDRESS__)
// With the address space capped, allocating the announced image would fail with the
// allocation error instead of the short-stream error. Runs in a child process.
[[noreturn]] void ReadShortStreamUnderAddressCap() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    // The first number in statm is the size of the whole address space, in pages.
    statm >> pages;
    // Allows what is mapped already, counted in 4096-byte pages, plus 256 MiB. That is plenty for
    // the small strings used here but far from the 6.4 billion bytes of a 20000 x 20000 image with
    // 16-byte pixels.
    const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{256} << 20);
    const rlimit limit{cap, cap};
    // The limit holds for the whole process, and with the hard limit lowered as well an ordinary
    // process cannot raise it again, so this function must run only in a process that ends with
    // it.
    setrlimit(RLIMIT_AS, &limit);
    const std::string error = ReadError("QZ ComplexDoubleImage 20000 20000 \n12345", IOType::BinIO);
    // The exit code is the only result that reaches the parent test: 0 for the expected message, 1
    // for any other outcome.
    std::exit(error == "[NumImage::ReadBinFromStream] read error, nr read = 5" ? 0 : 1);
}

TEST(ImageStreamDeathTest, ShortStreamsAllocateNothing) {
    // In this style the child starts the test program afresh and does not continue from a fork, so
    // it does not depend on threads the parent has already started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadShortStreamUnderAddressCap(), ::testing::ExitedWithCode(0), "");
}
#endif

// Cuts the output off after a chosen number of characters and checks which part the error names.
TEST(ImageStream, WriterErrorsNameTheFailingPart) {
    ByteImage bytes(2, 3);
    const std::string header = "QZ ByteImage ";
    const std::string headerLine = header + "2 3 \n";
    struct Case {
        std::size_t capacity;
        IOType ioType;
        std::string error;
    };
    // The header is 13 characters up to the blank after the class name and 18 with the sizes; 6
    // pixel bytes and a 3-character trailer make 27. So 18 + 5 loses a pixel byte, 18 + 6 and 18 +
    // 8 lose some or all of the trailer, and 18 + 9 just fits. In text form a failure among the
    // pixels is reported only at the trailer. The header messages differ in their final blank,
    // which tells the part before the sizes from the sizes themselves.
    const Case cases[] = {
        {0, IOType::BinIO, "[Image::WriteToStream] unable to write header "},
        {header.size() - 1, IOType::AsciiIO, "[Image::WriteToStream] unable to write header "},
        {header.size(), IOType::BinIO, "[Image::WriteToStream] unable to write header"},
        {headerLine.size() + 5, IOType::BinIO, "[NumImage::WriteBinToStream] write error"},
        {headerLine.size() + 5, IOType::AsciiIO, "[Image::WriteToStream] unable to write trailer "},
        {headerLine.size() + 6, IOType::BinIO, "[Image::WriteToStream] unable to write trailer "},
        {headerLine.size() + 8, IOType::BinIO, "[Image::WriteToStream] unable to write trailer "},
        {headerLine.size() + 9, IOType::BinIO, "no error"},
    };
    for (const auto& c : cases) {
        LimitedBuf buf(c.capacity);
        std::ostream os(&buf);
        EXPECT_EQ(ErrorOf([&] { bytes.WriteToStream(os, c.ioType); }), c.error) << c.capacity;
    }
}

// The last check writes to a device that opens normally but refuses the data. Output this small
// can sit in the file buffer, so the error may first appear when the buffer is flushed.
TEST(ImageStream, FilesOpenInTheirModeOrFailByName) {
    Int16Image image(2, 2);
    FillSamples(image);
    for (IOType ioType : {IOType::BinIO, IOType::AsciiIO}) {
        const std::string path = TempPath(ioType == IOType::BinIO ? "files.qz" : "files.qza");
        image.WriteToFile(path, ioType);
        image.WriteToFile(path, ioType);  // an existing file is replaced
        const std::unique_ptr<Image> back(Image::ReadFromFile(path, ioType));
        EXPECT_TRUE(SameBytes(*back, image));
        // A file holds exactly what a string stream receives, with no line ends converted.
        EXPECT_EQ(FileBytes(path), WrittenAs(image, ioType));
        std::remove(path.c_str());
    }
    // The directory in this path is never created, so opening fails for reading and for writing
    // alike.
    const std::string missing = TempPath("no_such_dir/x.qz");
    EXPECT_EQ(ErrorOf([&] { Image::ReadFromFile(missing, IOType::BinIO); }),
              "[Image::ReadFromFile] unable to open file " + missing);
    EXPECT_EQ(ErrorOf([&] { image.WriteToFile(missing, IOType::AsciiIO); }),
              "[Image::WriteToFile] unable to open file " + missing);
    // A device that takes no data: the failure is reported, never a silent success.
    EXPECT_NE(ErrorOf([&] { image.WriteToFile("/dev/full", IOType::BinIO); }), "no error");
}

// The stream operators carry pixels only: no marks, class name or size. The target must therefore
// have its size already, and an image without pixels is refused in both directions.
TEST(ImageStream, HeaderlessTextStreams) {
    Int16Image small(2, 2);
    for (int i = 0; i < 4; ++i) small.GetFirstPixelPtr()[i] = static_cast<short>(i + 1);
    std::ostringstream os;
    os << small;
    EXPECT_EQ(os.str(), "1 2 \n3 4 \n");

    Int32Image target(2, 2);
    // Filled with 9 so that pixels the read never reaches can be told from pixels set to 0.
    for (int i = 0; i < 4; ++i) target.GetFirstPixelPtr()[i] = 9;
    std::istringstream is("5\n6 x 7");
    is >> target;
    // The x stops the reading. The two values before it are stored, the 7 behind it is never
    // reached, and the rest of the image keeps its 9s. The operator reports this through the
    // stream state and does not throw.
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(target.PixelAt(0, 0), 5);
    EXPECT_EQ(target.PixelAt(1, 0), 6);
    EXPECT_EQ(target.PixelAt(0, 1), 9);
    EXPECT_EQ(target.PixelAt(1, 1), 9);

    RGB161616Image colours(1, 2);
    // A single number for a colour pixel sets all three channels, so 4 is read as (4,4,4).
    std::istringstream cs("(1,2,3) 4");
    cs >> colours;
    std::ostringstream co;
    co << colours;
    EXPECT_EQ(co.str(), "(1,2,3) (4,4,4) \n");

    FloatImage empty;
    EXPECT_EQ(ErrorOf([&] { std::ostringstream o; o << empty; }), "[NumImage::operator<<] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { std::istringstream i("1"); i >> empty; }),
              "[NumImage::operator>>] image is not initialised");
}

TEST(ImageStream, InsideAParallelRegionReadErrorsAreDeferred) {
    // Any address other than null will do: it is never followed, and it shows that the null found
    // afterwards came from the reader.
    Image* result = reinterpret_cast<Image*>(1);
#pragma omp parallel num_threads(1)
    {
        std::istringstream is("QZ ByteImage 1 x \n");
        // A region with a single thread is enough for the reader to record its error and return
        // null where it would otherwise throw.
        result = Image::ReadFromStream(is, IOType::AsciiIO);
    }
    EXPECT_EQ(result, nullptr);
    // Asking for the text leaves the error pending, since the rethrow that follows still delivers
    // it.
    EXPECT_EQ(DeferredErrorText(), "[Image::ReadFromStream] invalid width:0");
    EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }), "[Image::ReadFromStream] invalid width:0");
}

TEST(ImageStream, IOTypeNamesAreRegistered) {
    // The lookup by name gives the number behind the enumerator, hence the casts on the expected
    // side.
    EXPECT_EQ(QZ_Util::StrToEnum<IOType>("BinIO"), static_cast<int>(IOType::BinIO));
    EXPECT_EQ(QZ_Util::StrToEnum<IOType>("AsciiIO"), static_cast<int>(IOType::AsciiIO));
    EXPECT_EQ(QZ_Util::EnumToStr<IOType>(IOType::AsciiIO), "AsciiIO");
}
