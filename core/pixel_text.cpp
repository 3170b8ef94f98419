/*
 * Converts single pixel values to and from stream text. The ReadPixelValue and WritePixelValue
 * overloads choose a helper by pixel type: colours go through ReadColor and WriteChannelNumbers,
 * 8-bit values through int, and the rest through the stream's own operators or, for writing
 * complex values, WriteComplex. The readers extract into a local and assign it only after the
 * extraction succeeded, which keeps the caller's pixel intact on bad input. Errors are reported by
 * the stream state alone.
 */
#include "core/pixel_text.h"

#include <cstdint>
#include <istream>
#include <ostream>

namespace QZ_Korvcore_V3 {

namespace {

struct ChannelNumbers {
    int first = 0, second = 0, third = 0;
};

// "(" first sep second sep third close, or one number for all three channels. The
// separators and the closing character are consumed unchecked. False when a number failed.
bool ReadChannelNumbers(std::istream& is, ChannelNumbers& n) {
    is >> std::ws;
    // Any separator characters will do, but they must be present: "(1;2;3]" gives 1, 2, 3, while
    // in "(1 2 3)" the 2 is taken as a separator and the third number is looked for after the
    // bracket.
    if (is.peek() == '(') {
        is.get();
        char unchecked = 0;
        is >> n.first >> unchecked >> n.second >> unchecked >> n.third >> unchecked;
    } else {
        is >> n.first;
        // A single 7 becomes 7, 7, 7.
        n.second = n.third = n.first;
    }
    // Tests fail() and not good(), because a number that ends the text sets the end-of-file bit
    // although it was read well. A group cut off before its closing character fails.
    return !is.fail();
}

// The int parameters matter: 8-bit channels are promoted on the way in and print as numbers, where
// streaming them directly would print characters.
std::ostream& WriteChannelNumbers(std::ostream& os, int first, int second, int third) {
    return os << '(' << first << ',' << second << ',' << third << ')';
}

// Colour channels keep the low bits of the numbers read.
template <class Pixel>
void ReadColor(std::istream& is, Pixel& pixel) {
    ChannelNumbers n;
    // Numbers read before the failure are dropped with the local, so a pixel is replaced as a
    // whole or not at all.
    if (!ReadChannelNumbers(is, n)) return;
    using Channel = typename Pixel::Channel;
    // A channel of 300 becomes 44 in an 8-bit pixel, and 40000 becomes -25536 in a 16-bit one.
    // Assigning a whole new pixel also resets the pad byte of the 8-bit classes to 0.
    pixel = Pixel(static_cast<Channel>(n.first), static_cast<Channel>(n.second), static_cast<Channel>(n.third));
}

// 8-bit values are read as an int whose low 8 bits are kept, with no range check.
template <class T>
void ReadLow8Bits(std::istream& is, T& value) {
    // Extracting straight into a char type would take one character, '6' from "65". A number
    // beyond the int range fails the stream and leaves value alone.
    int number = 0;
    if (is >> number) value = static_cast<T>(number);
}

template <class T>
void ReadStandard(std::istream& is, T& value) {
    // A failed numeric extraction can store 0 or a limit in its target, so it goes to a local
    // first.
    T read{};
    if (is >> read) value = read;
}

template <class T>
void WriteComplex(std::ostream& os, std::complex<T> value) {
    // Gives "(1.5,-2)", a form the standard complex extraction used by ReadStandard accepts.
    os << '(' << value.real() << ',' << value.imag() << ')';
}

}  // namespace

template <class Model>
std::ostream& operator<<(std::ostream& os, Color888<Model> pixel) {
    return WriteChannelNumbers(os, pixel.first, pixel.second, pixel.third);
}
template <class Model>
std::ostream& operator<<(std::ostream& os, Color161616<Model> pixel) {
    return WriteChannelNumbers(os, pixel.first, pixel.second, pixel.third);
}
template <class Model>
std::istream& operator>>(std::istream& is, Color888<Model>& pixel) {
    ReadColor(is, pixel);
    return is;
}
template <class Model>
std::istream& operator>>(std::istream& is, Color161616<Model>& pixel) {
    ReadColor(is, pixel);
    return is;
}

// The operator bodies live in this source file and the header only declares them, so a colour
// model without a line here compiles elsewhere but fails to link.
#define KORV_INSTANTIATE_COLOR_TEXT(Model)                                        \
    template std::ostream& operator<<(std::ostream&, Color888<Model>);           \
    template std::ostream& operator<<(std::ostream&, Color161616<Model>);        \
    template std::istream& operator>>(std::istream&, Color888<Model>&);          \
    template std::istream& operator>>(std::istream&, Color161616<Model>&);
KORV_INSTANTIATE_COLOR_TEXT(RGBModel)
KORV_INSTANTIATE_COLOR_TEXT(HSVModel)
KORV_INSTANTIATE_COLOR_TEXT(YUVModel)
#undef KORV_INSTANTIATE_COLOR_TEXT

void ReadPixelValue(std::istream& is, unsigned char& value) { ReadLow8Bits(is, value); }
void ReadPixelValue(std::istream& is, char& value) { ReadLow8Bits(is, value); }
// Unlike the 8-bit readers, this one does not wrap: 40000 is out of range for short and fails the
// stream.
void ReadPixelValue(std::istream& is, short& value) { ReadStandard(is, value); }
void ReadPixelValue(std::istream& is, int& value) { ReadStandard(is, value); }
void ReadPixelValue(std::istream& is, float& value) { ReadStandard(is, value); }
void ReadPixelValue(std::istream& is, double& value) { ReadStandard(is, value); }
void ReadPixelValue(std::istream& is, std::complex<float>& value) { ReadStandard(is, value); }
void ReadPixelValue(std::istream& is, std::complex<double>& value) { ReadStandard(is, value); }
void ReadPixelValue(std::istream& is, RGB888Pixel& value) { ReadColor(is, value); }
void ReadPixelValue(std::istream& is, HSV888Pixel& value) { ReadColor(is, value); }
void ReadPixelValue(std::istream& is, YUV888Pixel& value) { ReadColor(is, value); }
void ReadPixelValue(std::istream& is, RGB161616Pixel& value) { ReadColor(is, value); }
void ReadPixelValue(std::istream& is, HSV161616Pixel& value) { ReadColor(is, value); }
void ReadPixelValue(std::istream& is, YUV161616Pixel& value) { ReadColor(is, value); }

// Without the cast the value 65 would be written as "A".
void WritePixelValue(std::ostream& os, unsigned char value) { os << static_cast<int>(value); }
void WritePixelValue(std::ostream& os, char value) { os << static_cast<int>(value); }
void WritePixelValue(std::ostream& os, short value) { os << value; }
void WritePixelValue(std::ostream& os, int value) { os << value; }
void WritePixelValue(std::ostream& os, float value) { os << value; }
void WritePixelValue(std::ostream& os, double value) { os << value; }
void WritePixelValue(std::ostream& os, std::complex<float> value) { WriteComplex(os, value); }
void WritePixelValue(std::ostream& os, std::complex<double> value) { WriteComplex(os, value); }
void WritePixelValue(std::ostream& os, RGB888Pixel value) { os << value; }
void WritePixelValue(std::ostream& os, HSV888Pixel value) { os << value; }
void WritePixelValue(std::ostream& os, YUV888Pixel value) { os << value; }
void WritePixelValue(std::ostream& os, RGB161616Pixel value) { os << value; }
void WritePixelValue(std::ostream& os, HSV161616Pixel value) { os << value; }
void WritePixelValue(std::ostream& os, YUV161616Pixel value) { os << value; }

}  // namespace QZ_Korvcore_V3
