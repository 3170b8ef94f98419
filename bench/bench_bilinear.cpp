// The bilinear geometry of the ordinal images beside OpenCV's INTER_LINEAR: zoom against resize,
// rotation against warpAffine, the perspective warp against warpPerspective and the optical
// correction against remap with its maps made beforehand.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <tuple>

#include "bench/bench_cv.h"
#include "bench/bench_warp_perspective.h"
#include "core/coordinates.h"
#include "ops/geometry/bilinear.h"

namespace korv_bench {
namespace {

constexpr PixelInterpolation kBilinear = PixelInterpolation::BilinearPixelInterpolation;

// Both sides write side x side pixels: a zoom up from half the side, and one down from twice it.
template <class Img>
void Zooms() {
    for (const int from : {2, 8}) {  // source side = side * from / 4
        const std::string name = from == 2 ? "Zoom x2 bilinear" : "Zoom x0.5 bilinear";
        auto ours = [from](int side, int) -> Body {
            auto src = Pattern<Img>(side * from / 4, side * from / 4), dst = std::make_shared<Img>(side, side);
            return [=] { Zoom(*src, *dst, HeightWidth(side, side), kBilinear); };
        };
        auto ref = [from](int side, int) -> Body {
            auto src = Pattern<Img>(side * from / 4, side * from / 4), dst = std::make_shared<Img>(side, side);
            return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
                cv::resize(s, d, d.size(), 0, 0, cv::INTER_LINEAR);
            };
        };
        Compare(name, TypeName<Img>(), Ours(ours), {Cv("cv::resize INTER_LINEAR", ref)});
    }
}

// A turn by 0.7 about the middle, constant border.
template <class Img>
void Rotation() {
    constexpr double kPhi = 0.7;
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=] {
            Rotate(*src, *dst, XYCoord{side / 2, side / 2}, kPhi, typename Img::PixelType{}, kBilinear);
        };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        const double c = std::cos(-kPhi), s = std::sin(-kPhi), m = side / 2;
        const cv::Matx23d toSource(c, -s, m - c * m + s * m, s, c, m - s * m - c * m);
        return [=, held = std::tuple(src, dst), sm = MatOf(*src), dm = MatOf(*dst)]() mutable {
            cv::warpAffine(sm, dm, toSource, dm.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT);
        };
    };
    Compare("Rotate 0.7 bilinear", TypeName<Img>(), Ours(ours), {Cv("cv::warpAffine INTER_LINEAR", ref)});
}

template <class Img>
void Perspective() {
    ComparePerspective<Img>("Warp ForwardT bilinear", "cv::warpPerspective INTER_LINEAR", cv::INTER_LINEAR, [](const Img& src, Img& dst, const auto& q, int side) {
        Warp(src, dst, TransformDirection::ForwardT, q[0], q[1], q[2], q[3], side, side, typename Img::PixelType{}, kBilinear);
    });
}

// A barrel correction; OpenCV gets the same source positions as ready maps, so it times the
// sampling alone.
template <class Img>
void Lens() {
    auto k1 = [](int side) { return 0.2 / (static_cast<double>(side) * side); };
    auto ours = [k1](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=] { OpticalCorrection(*src, *dst, k1(side), 0.0, 0.0, typename Img::PixelType{}, kBilinear); };
    };
    auto ref = [k1](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        cv::Mat mapX(side, side, CV_32F), mapY(side, side, CV_32F);
        const double c = (side - 1) * 0.5, k = k1(side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = x - c, dy = y - c, t = k * (dx * dx + dy * dy);
                mapX.at<float>(y, x) = static_cast<float>(x - dx * t);
                mapY.at<float>(y, x) = static_cast<float>(y - dy * t);
            }
        return [=, held = std::tuple(src, dst), sm = MatOf(*src), dm = MatOf(*dst)]() mutable {
            cv::remap(sm, dm, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        };
    };
    Compare("OpticalCorrection bilinear", TypeName<Img>(), Ours(ours), {Cv("cv::remap INTER_LINEAR", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    using Types = Images<ByteImage, Int16Image, FloatImage>;
    ForEach(Types{}, []<class Img>() {
        Zooms<Img>();
        Rotation<Img>();
        Perspective<Img>();
        Lens<Img>();
    });
    return Main(argc, argv);
}
