#pragma once
// The OpenCV side of the comparisons. Its matrices are headers over our own image buffers, so
// both sides work on the same bytes, allocated and aligned alike.

#include <opencv2/core.hpp>

#include <complex>

#include "bench/bench_images.h"
#include "bench/bench_table.h"

namespace korv_bench {

// The OpenCV element type of a pixel type; an 888 pixel is B, G, R and a pad byte.
template <class T>
inline constexpr int kCvType = -1;
template <>
inline constexpr int kCvType<unsigned char> = CV_8U;
template <>
inline constexpr int kCvType<char> = CV_8S;
template <>
inline constexpr int kCvType<short> = CV_16S;
template <>
inline constexpr int kCvType<int> = CV_32S;
template <>
inline constexpr int kCvType<float> = CV_32F;
template <>
inline constexpr int kCvType<double> = CV_64F;
template <>
inline constexpr int kCvType<std::complex<float>> = CV_32FC2;
template <>
inline constexpr int kCvType<std::complex<double>> = CV_64FC2;
template <>
inline constexpr int kCvType<RGB888Pixel> = CV_8UC4;
template <>
inline constexpr int kCvType<HSV888Pixel> = CV_8UC4;
template <>
inline constexpr int kCvType<YUV888Pixel> = CV_8UC4;
template <>
inline constexpr int kCvType<RGB161616Pixel> = CV_16SC3;

template <class Img>
cv::Mat MatOf(Img& img) {
    return cv::Mat(img.GetHeight(), img.GetWidth(), kCvType<typename Img::PixelType>, img.GetFirstPixelPtr());
}

inline void CvThreads(int threads) {
    cv::setNumThreads(threads);
}

// A reference run by OpenCV; its setup keeps its images alive in the body it returns.
inline Side Cv(std::string name, Setup setup) {
    return {std::move(name), CvThreads, std::move(setup)};
}

}  // namespace korv_bench
