// Mask filters beside OpenCV: convolution, Gaussian smoothing, mean, median and the maximum and
// minimum filters, with square masks of ones and the border extended (BORDER_REPLICATE), and
// convolution of complex images.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>
#include <tuple>

#include "bench/bench_cv.h"
#include "ops/filters/convolution.h"
#include "ops/filters/extreme_filters.h"
#include "ops/filters/gaussian_filters.h"
#include "ops/filters/mean_filter.h"
#include "ops/filters/rank_filters.h"

namespace korv_bench {
namespace {

const std::vector<int> kFilterSides = {512};

std::string Sized(const char* operation, int k) { return std::string(operation) + " " + std::to_string(k) + "x" + std::to_string(k); }

// One case: our mask filter call and OpenCV's equivalent, both from src into dst.
template <class Img, class OurCall, class CvCall>
void Case(const char* operation, const char* cvName, int k, OurCall ourCall, CvCall cvCall) {
    auto ours = [=](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=] { ourCall(*src, *dst, k); };
    };
    auto ref = [=](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable { cvCall(s, d, k); };
    };
    Compare(Sized(operation, k), TypeName<Img>(), Ours(ours), {Cv(cvName, ref)}, kFilterSides);
}

// The Gaussian from src into dst, as cv::GaussianBlur works: the small masks also on large images.
template <class Img>
void Gaussians(const std::vector<int>& sizes, const std::vector<int>& sides) {
    for (int k : sizes) {
        auto ours = [=](int side, int) -> Body {
            auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
            return [=] { GaussianFilter(*src, *dst, k / 6.0, k); };
        };
        auto ref = [=](int side, int) -> Body {
            auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
            return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
                cv::GaussianBlur(s, d, cv::Size(k, k), k / 6.0, k / 6.0, cv::BORDER_REPLICATE);
            };
        };
        Compare(Sized("GaussianFilter", k), TypeName<Img>(), Ours(ours), {Cv("cv::GaussianBlur", ref)}, sides);
    }
}

template <class Img>
void Extremes(int k) {
    const Mask<int> ones(k, k, 1);
    const cv::BorderTypes border = cv::BORDER_REPLICATE;
    Case<Img>("MaximumFilter", "cv::dilate", k, [ones](const Img& s, Img& d, int) { MaximumFilter(s, d, EdgeExtend, ones); },
              [border](cv::Mat& s, cv::Mat& d, int k) {
                  cv::dilate(s, d, cv::Mat::ones(k, k, CV_8U), cv::Point(-1, -1), 1, border);
              });
    Case<Img>("MinimumFilter", "cv::erode", k, [ones](const Img& s, Img& d, int) { MinimumFilter(s, d, EdgeExtend, ones); },
              [border](cv::Mat& s, cv::Mat& d, int k) {
                  cv::erode(s, d, cv::Mat::ones(k, k, CV_8U), cv::Point(-1, -1), 1, border);
              });
}

template <class Img>
void Filters(const std::vector<int>& sizes, const std::vector<int>& medianSizes) {
    using T = typename Img::PixelType;
    using V = std::conditional_t<std::is_integral_v<T>, int, T>;
    const cv::BorderTypes border = cv::BORDER_REPLICATE;
    for (int k : sizes) {
        const Mask<int> ones(k, k, 1);
        Case<Img>("Convolution", "cv::filter2D", k,
                  [ones](const Img& s, Img& d, int k) {
                      Mask<V> m(k, k, V(1));
                      Convolution(s, d, static_cast<V>(k * k), EdgeExtend, m);
                  },
                  [border](cv::Mat& s, cv::Mat& d, int k) {
                      cv::filter2D(s, d, -1, cv::Mat::ones(k, k, CV_32F) / (k * k), cv::Point(-1, -1), 0, border);
                  });
        Case<Img>("MeanFilter", "cv::blur", k, [ones](const Img& s, Img& d, int) { MeanFilter(s, d, EdgeExtend, ones); },
                  [border](cv::Mat& s, cv::Mat& d, int k) { cv::blur(s, d, cv::Size(k, k), cv::Point(-1, -1), border); });
        Extremes<Img>(k);
    }
    for (int k : medianSizes) {
        const Mask<int> ones(k, k, 1);
        Case<Img>("MedianFilter", "cv::medianBlur", k,
                  [ones](const Img& s, Img& d, int) { MedianFilter(s, d, EdgeExtend, ones); },
                  [](cv::Mat& s, cv::Mat& d, int k) { cv::medianBlur(s, d, k); });
    }
}

// Complex convolution with a complex mask: every product a complex one. OpenCV has no complex
// mask; its nearest is filter2D of the two-part image with a real kernel, the same sums per part.
template <class Img>
void ComplexConvolution(int k) {
    using C = typename Img::PixelType;
    Case<Img>("Convolution", "cv::filter2D (real kernel, both parts)", k,
              [](const Img& s, Img& d, int k) {
                  Mask<C> m;
                  m.height = m.width = k;
                  m.size = k * k;
                  m.orgX = m.orgY = k / 2;
                  m.values.assign(static_cast<std::size_t>(k * k), C(0.5, 0.25));
                  Convolution(s, d, C(1, 0), EdgeExtend, m);
              },
              [](cv::Mat& s, cv::Mat& d, int k) {
                  cv::filter2D(s, d, -1, cv::Mat::ones(k, k, CV_32F) * 0.5, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
              });
}

// Float pixels whose magnitudes span 2^-30 .. 2^30: window sums are no longer exact in double,
// so the mean filter adds cell by cell as specified.
void WideRangeFloatMean(int k) {
    auto wide = [](int side) {
        auto img = Pattern<FloatImage>(side, side, 1, 200);
        float* p = img->GetFirstPixelPtr();
        for (std::int64_t i = 0; i < img->NrPixels(); ++i) p[i] = std::ldexp(p[i], static_cast<int>(i % 61) - 30);
        return img;
    };
    auto ours = [=](int side, int) -> Body {
        auto src = wide(side), dst = std::make_shared<FloatImage>(side, side);
        return [=, ones = Mask<int>(k, k, 1)] { MeanFilter(*src, *dst, EdgeExtend, ones); };
    };
    auto ref = [=](int side, int) -> Body {
        auto src = wide(side), dst = std::make_shared<FloatImage>(side, side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
            cv::blur(s, d, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        };
    };
    Compare(Sized("MeanFilter wide range", k), TypeName<FloatImage>(), Ours(ours), {Cv("cv::blur", ref)}, kFilterSides);
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    // cv::medianBlur takes float images only up to 5 x 5.
    Filters<ByteImage>({3, 7, 15}, {3, 7, 15, 21});
    Filters<FloatImage>({3, 7, 15}, {3, 5});
    for (const std::vector<int>& sides : {kFilterSides, std::vector<int>{4096}}) {
        const std::vector<int> sizes = sides == kFilterSides ? std::vector<int>{3, 5, 7, 15} : std::vector<int>{3, 5};
        Gaussians<ByteImage>(sizes, sides);
        Gaussians<FloatImage>(sizes, sides);
    }
    // The maximum and minimum filters of the other pixel types OpenCV's morphology takes.
    for (int k : {3, 7, 15}) {
        Extremes<Int16Image>(k);
        Extremes<DoubleImage>(k);
    }
    WideRangeFloatMean(7);
    ComplexConvolution<ComplexFloatImage>(3);
    ComplexConvolution<ComplexFloatImage>(7);
    ComplexConvolution<ComplexDoubleImage>(3);
    return Main(argc, argv);
}
