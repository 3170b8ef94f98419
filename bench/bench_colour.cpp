// Colour operations beside OpenCV that the geometry-and-colour program leaves out: the fast HSV
// conversion through its table against OpenCV's formula conversion, the three-channel threshold
// against cv::inRange, and false colour through a 256-entry table against cv::LUT.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <tuple>

#include "bench/bench_cv.h"
#include "ops/colour/false_color.h"
#include "ops/colour/fast_hsv.h"
#include "ops/colour/threshold_3channels.h"

namespace korv_bench {
namespace {

// The table is built before the timing: its one-time cost is not the conversion's.
void FastHSV() {
    auto ours = [](int side, int) -> Body {
        InitFastRGBToHSV();
        auto src = Pattern<RGB888Image>(side, side);
        auto dst = std::make_shared<HSV888Image>(side, side);
        return [=] { FastRGBToHSV(*src, *dst); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<RGB888Image>(side, side);
        auto dst = std::make_shared<cv::Mat>();
        return [=, held = image, s = MatOf(*image)] { cv::cvtColor(s, *dst, cv::COLOR_BGR2HSV_FULL); };
    };
    Compare("FastRGBToHSV", "RGB888->HSV888", Ours(ours), {Cv("cv::cvtColor BGR2HSV_FULL", ref)});
}

void Threshold() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<RGB888Image>(side, side);
        auto dst = std::make_shared<ByteImage>(side, side);
        return [=] { Threshold3Channels(*src, *dst, 20, 150, 30, 160, 40, 170); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<RGB888Image>(side, side);
        auto dst = std::make_shared<ByteImage>(side, side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
            cv::inRange(s, cv::Scalar(40, 30, 20, 0), cv::Scalar(170, 160, 150, 255), d);
        };
    };
    Compare("Threshold3Channels", "RGB888->Byte", Ours(ours), {Cv("cv::inRange", ref)});
}

void FalseColour() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side);
        auto dst = std::make_shared<RGB888Image>(side, side);
        auto lut = Pattern<RGB888Image>(1, 256);
        return [=] { ConvertToFalseColorImage(*src, *lut, *dst, FalseColorStretch::FC_NoStretch); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side);
        auto dst = std::make_shared<RGB888Image>(side, side);
        auto lut = Pattern<RGB888Image>(1, 256);
        // cv::LUT maps every channel of its source by itself: the grey source is made BGRA
        // outside the timing.
        auto four = std::make_shared<cv::Mat>();
        cv::cvtColor(MatOf(*src), *four, cv::COLOR_GRAY2BGRA);
        return [=, held = std::tuple(src, dst, lut), d = MatOf(*dst), l = MatOf(*lut)]() mutable {
            cv::LUT(*four, l, d);
        };
    };
    Compare("ConvertToFalseColorImage", "Byte->RGB888", Ours(ours), {Cv("cv::LUT", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    FastHSV();
    Threshold();
    FalseColour();
    return Main(argc, argv);
}
