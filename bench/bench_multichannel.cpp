// Multi-channel images beside OpenCV: a mosaic sensor image to bands, one-band images merged
// into one multi-channel image, and the stretch of every band by its own range. The size column
// is the side of the source.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <tuple>
#include <vector>

#include "bench/bench_cv.h"
#include "ops/multichannel/band_conversion.h"
#include "ops/multichannel/band_derivatives.h"

namespace korv_bench {
namespace {

// A 2 x 2 colour-filter mosaic: ours gives one four-band pixel per cell, OpenCV interpolates a
// full-size colour image; both read every value of the mosaic once.
void Demosaic() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side), dst = std::make_shared<ByteImage>(1, 1);
        return [=] { MCDemosaic(*src, *dst, 2, 2); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side);
        auto dst = std::make_shared<cv::Mat>(side, side, CV_8UC3);
        return [=, s = MatOf(*src)] { cv::demosaicing(s, *dst, cv::COLOR_BayerBG2BGR); };
    };
    Compare("MCDemosaic 2x2", "Byte", Ours(ours), {Cv("cv::demosaicing BayerBG2BGR", ref)});
}

// Three one-band images into one three-band image.
template <class Img>
void FromBands() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto a = Pattern<Img>(side, side), b = Pattern<Img>(side, side), c = Pattern<Img>(side, side);
        auto dst = std::make_shared<Img>(side, 3 * side);
        return [=] { MCFromBands<T>({a.get(), b.get(), c.get()}, *dst); };
    };
    auto ref = [](int side, int) -> Body {
        auto a = Pattern<Img>(side, side), b = Pattern<Img>(side, side), c = Pattern<Img>(side, side);
        auto dst = std::make_shared<cv::Mat>(side, side, CV_MAKETYPE(kCvType<T>, 3));
        return [=, held = std::tuple(a, b, c), planes = std::vector<cv::Mat>{MatOf(*a), MatOf(*b), MatOf(*c)}] {
            cv::merge(planes.data(), 3, *dst);
        };
    };
    Compare("MCFromBands 3", TypeName<Img>(), Ours(ours), {Cv("cv::merge", ref)});
}

// Every band of a three-band image onto 20..219 by its own range; OpenCV takes the bands apart,
// normalises each and puts them back.
template <class Img>
void StretchBands() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, 3 * side, 20, 200);
        image->SetNrChans(3);
        return [=] { MCContrastStretch(*image, std::vector<T>{20}, std::vector<T>{219}); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, 3 * side, 20, 200);
        auto planes = std::make_shared<std::vector<cv::Mat>>(3);
        return [=, held = image, m = cv::Mat(side, side, CV_MAKETYPE(kCvType<T>, 3), image->GetFirstPixelPtr())]() mutable {
            cv::split(m, *planes);
            for (cv::Mat& p : *planes) cv::normalize(p, p, 20, 219, cv::NORM_MINMAX);
            cv::merge(*planes, m);
        };
    };
    Compare("MCContrastStretch", TypeName<Img>(), Ours(ours), {Cv("split, normalize, merge", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    Demosaic();
    ForEach(Images<ByteImage, FloatImage>{}, []<class Img>() {
        FromBands<Img>();
        StretchBands<Img>();
    });
    return Main(argc, argv);
}
