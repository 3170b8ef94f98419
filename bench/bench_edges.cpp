// Edge detection beside OpenCV: the Sobel and Scharr gradient magnitudes (OpenCV: both
// derivatives and cv::magnitude), Canny (timing only: thresholds and input types differ) and
// Marr-Hildreth beside a Gaussian blur and cv::Laplacian (timing only), and its Laplacian of
// Gaussian beside cv::filter2D with the same 5 x 5 double mask; Canny's thinning and hysteresis
// and the zero crossings alone (timing only).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <tuple>

#include "bench/bench_cv.h"
#include "ops/edges/canny.h"
#include "ops/edges/gradient_operators.h"
#include "ops/edges/laplacian_of_gaussian.h"
#include "ops/edges/marr_hildreth.h"
#include "ops/filters/gaussian_filters.h"
#include "ops/filters/suppression_crossings.h"
#include "ops/integer/hysteresis_isodata.h"

namespace korv_bench {
namespace {


// Our operator writes the magnitude; OpenCV takes both derivatives in float and their magnitude.
template <class Img, void (*Op)(const NumImage<typename Img::PixelType>&, NumImage<typename Img::PixelType>&,
                                NumImage<typename Img::PixelType>&, Gradient, typename Img::PixelType,
                                typename Img::PixelType)>
void GradientCase(const char* operation, const char* cvName, bool scharr) {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side, 0, 60), mag = std::make_shared<Img>(), dir = std::make_shared<Img>();
        return [=] { Op(*src, *mag, *dir, GradientMagnitude, T(1), T(0)); };
    };
    auto ref = [scharr](int side, int) -> Body {
        auto src = Pattern<Img>(side, side, 0, 60);
        return [held = src, s = MatOf(*src), dx = cv::Mat(), dy = cv::Mat(), m = cv::Mat(), scharr]() mutable {
            if (scharr) {
                cv::Scharr(s, dx, CV_32F, 1, 0, 1, 0, cv::BORDER_REPLICATE);
                cv::Scharr(s, dy, CV_32F, 0, 1, 1, 0, cv::BORDER_REPLICATE);
            } else {
                cv::Sobel(s, dx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
                cv::Sobel(s, dy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
            }
            cv::magnitude(dx, dy, m);
        };
    };
    Compare(operation, TypeName<Img>(), Ours(ours), {Cv(cvName, ref)});
}

template <class Img>
void Gradients() {
    using T = typename Img::PixelType;
    GradientCase<Img, &Sobel<T>>("Sobel", "cv::Sobel+magnitude", false);
    GradientCase<Img, &Scharr<T>>("Scharr", "cv::Scharr+magnitude", true);
}

// Sobel's magnitude and direction as Canny takes them: a smoothed pattern, directions scaled by
// 10000 and taken only where the magnitude reaches 40; at a minimum edge of 0 every direction is
// taken, beside the direction alone. OpenCV: both derivatives in float and cv::cartToPolar, which
// takes every direction (timing only: its angles are rounded otherwise).
void SobelBothCase() {
    auto smoothed = [](int side) {
        auto src = Pattern<Int16Image>(side, side, 0, 60);
        GaussianFilter(*src, 1.0, 0);
        return src;
    };
    auto ours = [smoothed](Gradient gradient, short minEdge) {
        return [=](int side, int) -> Body {
            auto src = smoothed(side), mag = std::make_shared<Int16Image>(), dir = std::make_shared<Int16Image>();
            return [=] { Sobel(*src, *mag, *dir, gradient, short(10000), minEdge); };
        };
    };
    auto ref = [smoothed](int side, int) -> Body {
        auto src = smoothed(side);
        return [held = src, s = MatOf(*src), dx = cv::Mat(), dy = cv::Mat(), m = cv::Mat(), a = cv::Mat()]() mutable {
            cv::Sobel(s, dx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::Sobel(s, dy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::cartToPolar(dx, dy, m, a);
        };
    };
    Compare("Sobel magnitude and direction (timing only)", "Int16", Ours(ours(GradientBoth, 40)),
            {Cv("cv::Sobel+cartToPolar", ref)});
    const std::vector<int> sides = {512, 2048};
    Compare("Sobel magnitude and direction, minimum edge 0 (timing only)", "Int16", Ours(ours(GradientBoth, 0)),
            {Cv("cv::Sobel+cartToPolar", ref), {"Sobel direction alone", OurThreads, ours(GradientDirection, 0)}},
            sides);
}

// Ours on Int16 (it refuses unsigned pixels), OpenCV's on 8 bits (the only input it takes).
void CannyCase() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Int16Image>(side, side, 0, 60), dest = std::make_shared<Int16Image>();
        return [=] { Canny(*src, *dest, 1.0, short(40), short(120), Connected::EightConnected); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side, 0, 60);
        return [held = src, s = MatOf(*src), b = cv::Mat(), e = cv::Mat()]() mutable {
            cv::GaussianBlur(s, b, cv::Size(5, 5), 1.0, 1.0, cv::BORDER_REPLICATE);
            cv::Canny(b, e, 40, 120);
        };
    };
    Compare("Canny (timing only)", "Int16/Byte", Ours(ours), {Cv("cv::GaussianBlur+Canny", ref)});
}

// Canny's thinning and hysteresis alone, on the Sobel magnitude and direction of a smoothed
// pattern; OpenCV's from the two 16-bit derivatives (timing only: its rule differs).
void SuppressionHysteresisCase() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Int16Image>(side, side, 0, 60);
        GaussianFilter(*src, 1.0, 0);
        auto mag = std::make_shared<Int16Image>(), dir = std::make_shared<Int16Image>(),
             dest = std::make_shared<Int16Image>();
        Sobel(*src, *mag, *dir, GradientBoth, short(10000), short(0));
        return [=] {
            NonMaximumSuppression(*mag, *dest, *dir, short(10000));
            ThresholdHysteresis(*dest, short(40), short(120), Connected::EightConnected);
        };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side, 0, 60);
        cv::Mat b, dx, dy;
        cv::GaussianBlur(MatOf(*src), b, cv::Size(5, 5), 1.0, 1.0, cv::BORDER_REPLICATE);
        cv::Sobel(b, dx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
        cv::Sobel(b, dy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
        return [dx, dy, e = cv::Mat()]() mutable { cv::Canny(dx, dy, e, 40, 120); };
    };
    Compare("NonMaximumSuppression+ThresholdHysteresis (timing only)", "Int16", Ours(ours),
            {Cv("cv::Canny from dx, dy", ref)});
}

// Zero crossings of a Laplacian-of-Gaussian response; OpenCV's nearest: the signs of the
// products with the right and lower neighbours (timing only).
template <class Img>
void ZeroCrossingsCase() {
    auto response = [](int side) {
        auto src = Pattern<Img>(side, side, 0, 60), out = std::make_shared<Img>();
        LaplacianOfGaussian(*src, *out, 1.0, 0);
        return out;
    };
    auto ours = [response](int side, int) -> Body {
        auto src = response(side), dest = std::make_shared<Img>();
        return [=] { ZeroCrossings(*src, *dest, Connected::FourConnected); };
    };
    auto ref = [response](int side, int) -> Body {
        auto src = response(side);
        cv::Mat f;
        MatOf(*src).convertTo(f, CV_32F);
        return [held = src, f, p = cv::Mat(), q = cv::Mat(), m = cv::Mat(), n = cv::Mat()]() mutable {
            const cv::Rect base(0, 0, f.cols - 1, f.rows - 1);
            cv::multiply(f(base), f(base + cv::Point(1, 0)), p);
            cv::multiply(f(base), f(base + cv::Point(0, 1)), q);
            cv::compare(p, 0, m, cv::CMP_LT);
            cv::compare(q, 0, n, cv::CMP_LT);
            cv::bitwise_or(m, n, m);
        };
    };
    Compare("ZeroCrossings (timing only)", TypeName<Img>(), Ours(ours), {Cv("cv::multiply+compare", ref)});
}

template <class Img>
void MarrHildrethCase() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side, 0, 60), dest = std::make_shared<Img>();
        return [=] { MarrHildreth(*src, *dest, 1.0, 1.0, T(10)); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side, 0, 60);
        return [held = src, s = MatOf(*src), b = cv::Mat(), l = cv::Mat()]() mutable {
            cv::GaussianBlur(s, b, cv::Size(7, 7), 1.0, 1.0, cv::BORDER_REPLICATE);
            cv::Laplacian(b, l, CV_32F, 5, 1, 0, cv::BORDER_REPLICATE);
        };
    };
    Compare("MarrHildreth (timing only)", TypeName<Img>(), Ours(ours), {Cv("cv::GaussianBlur+Laplacian", ref)});
}

// Sigma 1: a 5 x 5 mask. OpenCV filters a double copy (our operation takes the pixel type).
template <class Img>
void LaplacianOfGaussianCase() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side, 0, 60), dest = std::make_shared<Img>();
        return [=] { LaplacianOfGaussian(*src, *dest, 1.0, 0); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side, 0, 60);
        cv::Mat kernel(5, 5, CV_64F);
        double sum = 0.0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const double r2 = (x - 2) * (x - 2) + (y - 2) * (y - 2);
                kernel.at<double>(y, x) = -(std::exp(-(r2 / 2.0)) * (r2 - 2.0));
                sum += kernel.at<double>(y, x);
            }
        kernel.at<double>(2, 2) -= sum;
        return [held = src, s = MatOf(*src), kernel, d = cv::Mat(), f = cv::Mat()]() mutable {
            s.convertTo(d, CV_64F);
            cv::filter2D(d, f, CV_64F, kernel, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
            f.convertTo(d, s.type());
        };
    };
    (void)sizeof(T);
    Compare("LaplacianOfGaussian", TypeName<Img>(), Ours(ours), {Cv("cv::filter2D 5x5 double", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    Gradients<ByteImage>();
    Gradients<Int16Image>();
    Gradients<FloatImage>();
    SobelBothCase();
    CannyCase();
    SuppressionHysteresisCase();
    ZeroCrossingsCase<Int16Image>();
    ZeroCrossingsCase<FloatImage>();
    MarrHildrethCase<Int16Image>();
    MarrHildrethCase<FloatImage>();
    LaplacianOfGaussianCase<Int16Image>();
    LaplacianOfGaussianCase<FloatImage>();
    return Main(argc, argv);
}
