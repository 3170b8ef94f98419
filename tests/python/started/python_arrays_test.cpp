// Images to NumPy arrays and back, class by class: element [y, x] is the pixel at row y and column
// x, the channels in storage order, and every refusal leaves the workspace as it was.

#include <complex>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/image_classes.h"
#include "python/py_arrays.h"
#include "tests/python/started/python_test_support.h"
#include "tests/support/typed_images.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_py_test::Answer;
using korv_py_test::ErrorText;
using korv_py_test::Py;

template <class Img>
Img Tagged(int h, int w) {
    Img image(h, w);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
        image.GetFirstPixelPtr()[i] = korv_test::Tag<typename Img::PixelType>(static_cast<int>(5 * i + 2));
    }
    return image;
}

// The element type NumPy reports and the length of the last axis, 0 for none.
template <class Img>
std::pair<std::string, int> Layout() {
    using T = typename Img::PixelType;
    if constexpr (std::is_same_v<T, unsigned char>) return {"|u1", 0};
    else if constexpr (std::is_same_v<T, char>) return {"|i1", 0};
    else if constexpr (std::is_same_v<T, short>) return {"<i2", 0};
    else if constexpr (std::is_same_v<T, int>) return {"<i4", 0};
    else if constexpr (std::is_same_v<T, float>) return {"<f4", 0};
    else if constexpr (std::is_same_v<T, double>) return {"<f8", 0};
    else if constexpr (std::is_same_v<T, std::complex<float>>) return {"<f4", 2};
    else if constexpr (std::is_same_v<T, std::complex<double>>) return {"<f8", 2};
    else if constexpr (sizeof(T) == 4) return {"|u1", 3};
    else return {"<i2", 3};
}

template <class Img>
class PyArrayLayout : public ::testing::Test {};
TYPED_TEST_SUITE(PyArrayLayout, korv_test::AllImageClasses);

TYPED_TEST(PyArrayLayout, PixelsInRowOrderBothWays) {
    const TypeParam image = Tagged<TypeParam>(2, 3);
    PyImageToNp(image, "t");
    const auto [dtype, last] = Layout<TypeParam>();
    EXPECT_EQ(Py("t.dtype.str"), dtype);
    EXPECT_EQ(Py("t.shape"), last == 0 ? "(2, 3)" : "(2, 3, " + std::to_string(last) + ")");
    // The elements in the array's own order are the pixels in buffer order, channel by
    // channel, without the spare byte of the 8-bit colour pixels.
    std::string expected;
    const auto* bytes = static_cast<const char*>(image.GetBuf());
    const int pixel = sizeof(typename TypeParam::PixelType);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) expected.append(bytes + i * pixel, image.GetPadChannel() ? 3 : pixel);
    EXPECT_EQ(PyEval("t.tobytes()", PyReturnType::String), expected);

    // NumPy's copy: a change in Python does not reach the image.
    PyExec("t.fill(0)");
    EXPECT_EQ(std::memcmp(image.GetBuf(), Tagged<TypeParam>(2, 3).GetBuf(), image.GetBufSize()), 0);

    PyImageToNp(image, "t");
    TypeParam back;
    PyNpToImage("t", back);
    ASSERT_EQ(back.GetHeight(), 2);
    ASSERT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(back.GetNrChans(), 1);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) EXPECT_TRUE(back.GetFirstPixelPtr()[i] == image.GetFirstPixelPtr()[i]);
    if (back.GetPadChannel()) {
        for (std::int64_t i = 0; i < back.NrPixels(); ++i) EXPECT_EQ(static_cast<unsigned char*>(back.GetBuf())[4 * i + 3], 0);
    }
}

TEST(PyArrays, ChannelOrderSignsAndRealParts) {
    RGB888Image rgb(2, 3);
    rgb.PixelAt(2, 1) = RGB888Pixel(200, 100, 50);  // red, green, blue
    PyImageToNp(rgb, "rgb");
    EXPECT_EQ(Py("rgb[1, 2].tolist()"), "[50, 100, 200]");  // blue, green, red
    EXPECT_EQ(Py("rgb.base.shape"), "(2, 3, 4)");  // a view on a contiguous copy with the spare byte
    EXPECT_EQ(Py("rgb.base.flags['C_CONTIGUOUS']"), "True");

    RGB161616Image rgb16(1, 2);
    rgb16.PixelAt(1, 0) = RGB161616Pixel(-25536, 1000, -1);  // 40000 as a 16-bit pattern
    PyImageToNp(rgb16, "rgb16");
    EXPECT_EQ(Py("rgb16[0, 1].tolist()"), "[-1, 1000, -25536]");

    ComplexDoubleImage complex(2, 2);
    complex.PixelAt(1, 0) = {1.5, -2.5};
    PyImageToNp(complex, "z");
    EXPECT_EQ(Py("z[0, 1, 0]") + " " + Py("z[0, 1, 1]"), "1.5 -2.5");

    ByteImage byte(480, 640);
    byte.PixelAt(639, 479) = 7;
    byte.PixelAt(1, 0) = 9;
    PyImageToNp(byte, "b");
    EXPECT_EQ(Py("b.shape") + " " + Py("b[479, 639]") + " " + Py("b[0, 1]"), "(480, 640) 7 9");

    // Ten pixels of three channels.
    ByteImage multi = Tagged<ByteImage>(2, 30);
    multi.SetNrChans(3);
    PyImageToNp(multi, "m");
    EXPECT_EQ(Py("m.shape"), "(2, 10, 3)");
    EXPECT_EQ(Py("m[1, 9].tolist()"), "[" + std::to_string((5 * 57 + 2) % 256) + ", " +
                                          std::to_string((5 * 58 + 2) % 256) + ", " + std::to_string((5 * 59 + 2) % 256) + "]");
    ByteImage multiBack;
    PyNpToImage("m", multiBack);
    EXPECT_EQ(multiBack.GetWidth(), 30);
    EXPECT_EQ(multiBack.GetNrChans(), 3);
    EXPECT_EQ(std::memcmp(multiBack.GetBuf(), multi.GetBuf(), 60), 0);
}

TEST(PyArrays, ArraysIntoImages) {
    PyExec("f32 = np.array([[1.0, -2.0]], dtype=np.float32)\n"
           "view = np.arange(6, dtype=np.uint8).reshape(2, 3).T\n"
           "u16 = np.arange(100 * 200 * 5, dtype=np.uint16).reshape(100, 200, 5)\n"
           "one = np.ones((100, 200, 1), dtype=np.int16)\n"
           "deep = np.arange(24, dtype=np.int32).reshape(2, 3, 4, 1, 1)\n"
           "rgb = np.array([[[1, 2, 3], [4, 5, 6]]], dtype=np.int8)\n"
           "listed = [[1.5, 2.5]]\n");
    Int32Image bits;
    PyNpToImage("f32", bits);  // the bytes as they are
    EXPECT_EQ(bits.PixelAt(0, 0), 1065353216);
    EXPECT_EQ(bits.PixelAt(1, 0), static_cast<int>(0xC0000000u));

    ByteImage transposed;
    PyNpToImage("view", transposed);  // made contiguous in its logical order first
    EXPECT_EQ(transposed.GetHeight(), 3);
    EXPECT_EQ(transposed.GetWidth(), 2);
    EXPECT_EQ(std::memcmp(transposed.GetBuf(), "\0\3\1\4\2\5", 6), 0);

    Int16Image channels;
    PyNpToImage("u16", channels);
    EXPECT_EQ(channels.GetHeight(), 100);
    EXPECT_EQ(channels.GetWidth(), 1000);
    EXPECT_EQ(channels.GetNrChans(), 5);
    EXPECT_EQ(channels.PixelAt(999, 99), static_cast<short>(100 * 200 * 5 - 1));
    Int16Image single;
    PyNpToImage("one", single);
    EXPECT_EQ(single.GetWidth(), 200);
    EXPECT_EQ(single.GetNrChans(), 1);
    Int32Image deep;
    PyNpToImage("deep", deep);  // extents of 1 after the third
    EXPECT_EQ(deep.GetWidth(), 12);
    EXPECT_EQ(deep.GetNrChans(), 4);
    EXPECT_EQ(deep.PixelAt(11, 1), 23);

    HSV888Image hsv;
    PyNpToImage("rgb", hsv);  // int8 has the size of a channel: taken as it is, a zero spare byte added
    EXPECT_EQ(std::memcmp(hsv.GetBuf(), "\1\2\3\0\4\5\6\0", 8), 0);
    DoubleImage fromList;
    PyNpToImage("listed", fromList);  // NumPy makes an array of the list
    EXPECT_EQ(fromList.PixelAt(1, 0), 2.5);
}

TEST(PyArrays, RefusalsKeepTheImageOfTheName) {
    auto ws = korv_py_test::Workspace();
    ASSERT_EQ(Answer(*ws, "create keep FloatImage 2 2"), "");
    PyExec("f8 = np.zeros((2, 3))\n"
           "c8 = np.zeros((2, 3), dtype=np.complex64)\n"
           "flat = np.zeros(4, dtype=np.uint8)\n"
           "rgba = np.zeros((2, 3, 4), dtype=np.uint8)\n"
           "plane = np.zeros((2, 3), dtype=np.uint8)\n"
           "f3 = np.zeros((2, 3, 3), dtype=np.float32)\n"
           "five = np.zeros((2, 3, 4, 5), dtype=np.uint8)\n"
           "rows0 = np.zeros((0, 3), dtype=np.uint8)\n"
           "huge = np.lib.stride_tricks.as_strided(np.zeros(1, dtype=np.uint8), (65536, 32768), (0, 0))\n"
           "text = 'no array'\n");
    struct Case {
        const char* request;
        const char* answer;
    };
    const Case cases[] = {
        {"pynptoimage f8 keep FloatImage", "[PyNpToImage] np.array has wrong type"},
        {"pynptoimage c8 keep ComplexFloatImage", "[PyNpToImage] np.array has wrong type"},
        {"pynptoimage c8 keep ComplexDoubleImage", "[PyNpToImage] np.array must have dimension of 3"},
        {"pynptoimage flat keep ByteImage", "[PyNpToImage] np.array must have minimum dimension of 2"},
        {"pynptoimage rgba keep RGB888Image", "[PyNpToImage] np.array 3rd dimension should be 3"},
        {"pynptoimage plane keep RGB888Image", "[PyNpToImage] np.array must have dimension of 3"},
        {"pynptoimage f3 keep ComplexFloatImage", "[PyNpToImage] np.array 3rd dimension should be 2"},
        {"pynptoimage five keep ByteImage", "[PyNpToImage] invalid shape"},
        {"pynptoimage rows0 keep ByteImage", "[PyNpToImage] invalid image size 0 x 3"},
        {"pynptoimage text keep Int32Image", "[PyNpToImage] np.array has wrong type"},
        {"pynptoimage nosuch keep ByteImage", "KeyError: 'nosuch'"},
        {"pynptoimage \"it's\" keep ByteImage", "KeyError: \"it's\""},  // a name, never code
        {"pynptoimage plane keep NoImage", "[CreateNewImage] invalid imageType NoImage"},
    };
    for (const Case& c : cases) EXPECT_EQ(Answer(*ws, c.request), c.answer) << c.request;
    EXPECT_EQ(ws->GetImage("keep")->GetType(), ImageType::Float);
    EXPECT_EQ(ws->GetImage("keep")->GetWidth(), 2);
    // 2^31 pixels: refused before NumPy's copy of the view is taken over.
    EXPECT_EQ(Answer(*ws, "pynptoimage huge keep ByteImage"),
              "[PyNpToImage] image of 65536 x 32768 pixels is too large (height x width must stay below 2^31)");
    EXPECT_EQ(ws->GetImage("keep")->GetType(), ImageType::Float);
    EXPECT_EQ(Answer(*ws, "pynptoimage plane keep ByteImage"), "");
    EXPECT_EQ(ws->GetImage("keep")->GetType(), ImageType::Byte);
}

TEST(PyArrays, TheStepsAfterTheCopyEachRebindTheName) {
    auto ws = korv_py_test::Workspace();
    ASSERT_EQ(Answer(*ws, "create c RGB888Image 2 4"), "");
    // A colour image with channels of its own: the reshape fails, the name keeps the slice.
    ws->GetImage("c")->SetNrChans(2);
    EXPECT_TRUE(Answer(*ws, "pyimagetonp c a")
                    .starts_with("ValueError: cannot reshape array of size 24 into shape (2,2,2)\n\nAt:\n"));
    EXPECT_EQ(Py("a.shape"), "(2, 4, 3)");
    ws->GetImage("c")->SetNrChans(1);
    // A name that is no identifier is still bound, for every class.
    EXPECT_EQ(Answer(*ws, "pyimagetonp c a-b"), "");
    EXPECT_EQ(Py("globals()['a-b'].shape"), "(2, 4, 3)");
    // np rebound: the reshape of a multi-channel image no longer finds NumPy's.
    ASSERT_EQ(Answer(*ws, "create m ByteImage 2 4"), "");
    EXPECT_EQ(Answer(*ws, "pyimagetonp m np"), "");
    ws->GetImage("m")->SetNrChans(2);
    EXPECT_EQ(Answer(*ws, "pyimagetonp m again"), "TypeError: only integer scalar arrays can be converted to a scalar index");
    PyExec("import numpy as np");
    EXPECT_EQ(Answer(*ws, "pyimagetonp m again"), "");
    EXPECT_EQ(Py("again.shape"), "(2, 2, 2)");
    EXPECT_EQ(Answer(*ws, "pyimagetonp nosuch a"), "[CheckIsImage] no image with name: nosuch");
}

}  // namespace
