#pragma once
// X-macro lists of pixel types, for the explicit instantiations of the operation templates.
// The 888 and 161616 colour pixel types need core/pixels.h, the complex ones <complex>.

// The six ordinal pixel types.
#define KORV_FOR_EACH_ORD_TYPE(X) X(char) X(unsigned char) X(short) X(int) X(float) X(double)
// X(A, T) for each ordinal pixel type T: one row of a pair table.
#define KORV_FOR_EACH_ORD_TYPE_WITH(X, A) \
    X(A, char) X(A, unsigned char) X(A, short) X(A, int) X(A, float) X(A, double)

// The four integer pixel types.
#define KORV_FOR_EACH_INT_TYPE(X) X(char) X(unsigned char) X(short) X(int)

// The two complex pixel types.
#define KORV_FOR_EACH_COMPLEX_TYPE(X) X(std::complex<float>) X(std::complex<double>)

// The six colour pixel types.
#define KORV_FOR_EACH_COLOR_TYPE(X)                                                          \
    X(QZ_Korvcore_V3::RGB888Pixel) X(QZ_Korvcore_V3::RGB161616Pixel) X(QZ_Korvcore_V3::HSV888Pixel) \
    X(QZ_Korvcore_V3::HSV161616Pixel) X(QZ_Korvcore_V3::YUV888Pixel) X(QZ_Korvcore_V3::YUV161616Pixel)
