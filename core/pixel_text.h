#pragma once
// Pixel values as text. Colour pixels read and write as "(" first "," second "," third ")",
// or one number for all three channels; the other pixel types use their plain number forms
// (8-bit values as integers, never as characters; complex values in round brackets).
//
// The readers never throw: a value that cannot be read leaves the stream failed and the
// pixel unchanged, and the caller tests the stream.

#include <complex>
#include <iosfwd>

#include "core/pixels.h"

namespace QZ_Korvcore_V3 {

// One writer and one reader per channel width, for every colour model.
template <class Model>
std::ostream& operator<<(std::ostream& os, Color888<Model> pixel);
template <class Model>
std::ostream& operator<<(std::ostream& os, Color161616<Model> pixel);
template <class Model>
std::istream& operator>>(std::istream& is, Color888<Model>& pixel);
template <class Model>
std::istream& operator>>(std::istream& is, Color161616<Model>& pixel);

// One pixel value of each of the fourteen pixel types; separators belong to the caller.
void ReadPixelValue(std::istream& is, unsigned char& value);
void ReadPixelValue(std::istream& is, char& value);
void ReadPixelValue(std::istream& is, short& value);
void ReadPixelValue(std::istream& is, int& value);
void ReadPixelValue(std::istream& is, float& value);
void ReadPixelValue(std::istream& is, double& value);
void ReadPixelValue(std::istream& is, std::complex<float>& value);
void ReadPixelValue(std::istream& is, std::complex<double>& value);
void ReadPixelValue(std::istream& is, RGB888Pixel& value);
void ReadPixelValue(std::istream& is, HSV888Pixel& value);
void ReadPixelValue(std::istream& is, YUV888Pixel& value);
void ReadPixelValue(std::istream& is, RGB161616Pixel& value);
void ReadPixelValue(std::istream& is, HSV161616Pixel& value);
void ReadPixelValue(std::istream& is, YUV161616Pixel& value);

void WritePixelValue(std::ostream& os, unsigned char value);
void WritePixelValue(std::ostream& os, char value);
void WritePixelValue(std::ostream& os, short value);
void WritePixelValue(std::ostream& os, int value);
void WritePixelValue(std::ostream& os, float value);
void WritePixelValue(std::ostream& os, double value);
void WritePixelValue(std::ostream& os, std::complex<float> value);
void WritePixelValue(std::ostream& os, std::complex<double> value);
void WritePixelValue(std::ostream& os, RGB888Pixel value);
void WritePixelValue(std::ostream& os, HSV888Pixel value);
void WritePixelValue(std::ostream& os, YUV888Pixel value);
void WritePixelValue(std::ostream& os, RGB161616Pixel value);
void WritePixelValue(std::ostream& os, HSV161616Pixel value);
void WritePixelValue(std::ostream& os, YUV161616Pixel value);

}  // namespace QZ_Korvcore_V3
