// Hough transforms and searches beside OpenCV's HoughLines and HoughCircles. The methods differ
// (OpenCV thresholds and sorts its own accumulator, and its circle search is a two-stage gradient
// method on 8-bit images), so the rows compare timing only: our find compositions (transform and
// best-fit search) against the OpenCV call that answers the same question on the same scene.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <numbers>
#include <tuple>
#include <vector>

#include "bench/bench_cv.h"
#include "ops/hough/hough_find.h"

namespace korv_bench {
namespace {

const std::vector<int> kHoughSides = {512, 1024};

// A scene of side x side: a grid of outlined (or filled) circles of radius 12 to 28 and a few
// straight lines, in `on` on 0.
template <class Img>
std::shared_ptr<Img> Scene(int side, double on, bool filled) {
    auto img = std::make_shared<Img>(side, side);
    using T = typename Img::PixelType;
    for (int cy = 40; cy + 40 < side; cy += 90)
        for (int cx = 40; cx + 40 < side; cx += 90) {
            const double r = 12 + (cx * 7 + cy * 3) % 17;
            for (int y = cy - 30; y <= cy + 30; ++y)
                for (int x = cx - 30; x <= cx + 30; ++x) {
                    const double d = std::hypot(x - cx, y - cy);
                    if (filled ? d <= r : std::fabs(d - r) < 0.5) img->PixelAt(x, y) = static_cast<T>(on);
                }
        }
    for (int i = 0; i < side; ++i) {
        img->PixelAt(i, side / 3) = static_cast<T>(on);
        img->PixelAt(side / 5, i) = static_cast<T>(on);
        img->PixelAt(i, (i / 2 + side / 4) % side) = static_cast<T>(on);
    }
    return img;
}

void Lines() {
    auto ours = [](int side, int) -> Body {
        auto src = Scene<ByteImage>(side, 1, false);
        return [src, side] {
            HLParams p{0, side * std::numbers::sqrt2, 1, 0, std::numbers::pi, std::numbers::pi / 180};
            benchmark::DoNotOptimize(FindBestLines(*src, p, 20, 5, 0.1, side / 4));
        };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Scene<ByteImage>(side, 1, false);
        return [src, side, m = MatOf(*src)] {
            std::vector<cv::Vec2f> lines;
            cv::HoughLines(m, lines, 1, CV_PI / 180, side / 4);
            benchmark::DoNotOptimize(lines.data());
        };
    };
    Compare("FindBestLines", "Byte", Ours(ours), {Cv("cv::HoughLines", ref)}, kHoughSides);
}

void Circles() {
    // Binary outlines: every outline pixel draws a circle for each of the 17 radii.
    auto ours = [](int side, int) -> Body {
        auto src = Scene<ByteImage>(side, 1, false);
        return [src] { benchmark::DoNotOptimize(FindBestCircles(*src, 12, 29, 1, 50, 20, 30)); };
    };
    // Gradient votes: OpenCV on the 8-bit scene, ours on the same values in 16 bits (the fast
    // transform needs signed directions).
    auto fast = [](int side, int) -> Body {
        auto src = Scene<Int16Image>(side, 200, true);
        return [src] {
            benchmark::DoNotOptimize(
                FindFastBestCircles(*src, CircleBrightness::BrightCircle, short(400), 12, 29, 1, 50, 20, 8));
        };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Scene<ByteImage>(side, 200, true);
        return [src, m = MatOf(*src)] {
            std::vector<cv::Vec3f> circles;
            cv::HoughCircles(m, circles, cv::HOUGH_GRADIENT, 1, 20, 100, 20, 12, 29);
            benchmark::DoNotOptimize(circles.data());
        };
    };
    Compare("FindBestCircles", "Byte", Ours(ours), {Cv("cv::HoughCircles", ref)}, kHoughSides);
    Compare("FindFastBestCircles", "Int16", Ours(fast), {Cv("cv::HoughCircles", ref)}, kHoughSides);
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    korv_bench::Lines();
    korv_bench::Circles();
    return korv_bench::Main(argc, argv);
}
