// Operations that map every pixel through its value beside OpenCV: look-up tables, contrast
// stretches, equalisation, inversion, gamma and the logical not. Each image's value range is
// the same before and after a run, so every run does the same work.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include <tuple>

#include "bench/bench_cv.h"
#include "core/image_not.h"
#include "ops/integer/lut.h"
#include "ops/integer/lut_contrast.h"
#include "ops/ordinal/point_operations.h"

namespace korv_bench {
namespace {

// The falling table v -> 255 - v over 0..255: applied twice it gives the image back.
template <class T>
std::vector<T> FallingTable() {
    std::vector<T> table(256);
    for (int v = 0; v < 256; ++v) table[v] = static_cast<T>(255 - v);
    return table;
}

// A byte image has cv::LUT; a 16-bit image, whose table OpenCV cannot take, a plain loop.
template <class Img>
void Lut() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side, 0, 256);
        auto table = std::make_shared<std::vector<T>>(FallingTable<T>());
        return [=] { LUT(*image, T(0), std::span<const T>(*table)); };
    };
    if constexpr (std::is_same_v<T, unsigned char>) {
        auto ref = [](int side, int) -> Body {
            auto image = Pattern<Img>(side, side, 0, 256);
            const cv::Mat table(1, 256, CV_8U, FallingTable<T>().data());
            return [=, held = std::tuple(image), m = MatOf(*image), t = table.clone()]() mutable { cv::LUT(m, t, m); };
        };
        Compare("LUT", TypeName<Img>(), Ours(ours), {Cv("cv::LUT", ref)});
    } else {
        auto ref = [](int side, int) -> Body {
            auto image = Pattern<Img>(side, side, 0, 256);
            auto table = std::make_shared<std::vector<T>>(FallingTable<T>());
            return [=] {
                T* p = image->GetFirstPixelPtr();
                for (std::int64_t i = 0; i < image->NrPixels(); ++i) p[i] = (*table)[p[i]];
            };
        };
        Compare("LUT", TypeName<Img>(), Ours(ours), {{"plain loop", nullptr, ref}});
    }
}

// Values 20..219 stretched onto 20..219: the image keeps its range.
template <class Img>
void Stretches() {
    using T = typename Img::PixelType;
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side, 20, 200);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
            cv::normalize(m, m, 20, 219, cv::NORM_MINMAX);
        };
    };
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side, 20, 200);
        return [=] { ContrastStretch(*image, T(20), T(219)); };
    };
    Compare("ContrastStretch", TypeName<Img>(), Ours(ours), {Cv("cv::normalize NORM_MINMAX", ref)});
    if constexpr (std::is_integral_v<T>) {
        auto lut = [](int side, int) -> Body {
            auto image = Pattern<Img>(side, side, 20, 200);
            return [=] { ContrastStretchLUT(*image, T(20), T(219)); };
        };
        Compare("ContrastStretchLUT", TypeName<Img>(), Ours(lut), {Cv("cv::normalize NORM_MINMAX", ref)});
    }
}

void Equalize() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side, 0, 256);
        return [=] { HistogramEqualize(*image); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side, 0, 256);
        auto out = std::make_shared<ByteImage>(side, side);
        return [=, held = std::tuple(image, out), s = MatOf(*image), d = MatOf(*out)]() mutable {
            cv::equalizeHist(s, d);
        };
    };
    Compare("HistogramEqualize", "Byte", Ours(ours), {Cv("cv::equalizeHist", ref)});
}

// A byte image over 0..255: min + max - v is the bitwise complement.
void Invert() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side, 0, 256);
        return [=] { InvertLUT(*image); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side, 0, 256);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable { cv::bitwise_not(m, m); };
    };
    Compare("InvertLUT", "Byte", Ours(ours), {Cv("cv::bitwise_not", ref)});
}

// OpenCV has no gamma of its own: the usual form is a table built from pow and cv::LUT. The
// image keeps its minimum and maximum, so every run builds the same table.
void Gamma() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side, 0, 256);
        return [=] { GammaLUT(*image, 0.5); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side, 0, 256);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
            double lo = 0, hi = 0;
            cv::minMaxLoc(m, &lo, &hi);
            cv::Mat table(1, 256, CV_8U);
            for (int v = 0; v < 256; ++v) {
                const double x = v < lo || hi == lo ? 0.0 : (v - lo) / (hi - lo);
                table.at<unsigned char>(v) = cv::saturate_cast<unsigned char>(std::pow(x, 0.5) * (hi - lo) + lo);
            }
            cv::LUT(m, table, m);
        };
    };
    Compare("GammaLUT", "Byte", Ours(ours), {Cv("cv::minMaxLoc + pow table + cv::LUT", ref)});
}

// 1 where the pixel is 0: OpenCV's nearest is the comparison with 0 (255 for true).
void Not() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Int16Image>(side, side, 0, 4);
        // The operation returns a new image: its allocation is part of what it costs.
        return [=] {
            const Int16Image result = !*image;
            benchmark::DoNotOptimize(result.GetBuf());
        };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Int16Image>(side, side, 0, 4);
        auto mask = std::make_shared<cv::Mat>(side, side, CV_8U);
        return [=, held = std::tuple(image), m = MatOf(*image)] { cv::compare(m, 0, *mask, cv::CMP_EQ); };
    };
    Compare("!image", "Int16", Ours(ours), {Cv("cv::compare CMP_EQ 0", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, Int16Image>{}, []<class Img>() { Lut<Img>(); });
    ForEach(Images<ByteImage, Int16Image, FloatImage>{}, []<class Img>() { Stretches<Img>(); });
    Equalize();
    Invert();
    Gamma();
    Not();
    return Main(argc, argv);
}
