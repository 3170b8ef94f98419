// Rectangle corner finding beside OpenCV on one filled rectangle turned by 10 degrees, its long
// side 0.7 and its short side 0.4 of the image side:
//   line fit: our FindCornersRectangle (deltaPhi 0.1) against cv::findContours (external, simple
//     chains), the largest contour by area and cv::minAreaRect with its cv::boxPoints;
//   polygon: our FindCornersRectangleSq against the same contours and cv::approxPolyDP of the
//     largest with a tolerance of 2 % of its perimeter.
// OpenCV reads the 8-bit image; our line fit reads a 32-bit copy (8-bit vote counts would wrap
// on the long sides of the large image), our polygon the 8-bit image and a 32-bit copy, which
// shows what the pixel width costs the same steps.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/bench_cv.h"
#include "ops/blob_analysis/rectangle_corners.h"

namespace korv_bench {
namespace {

template <class Img>
std::shared_ptr<Img> TurnedRectangle(int side) {
    auto img = std::make_shared<Img>(side, side);
    const double alpha = 10.0 * std::numbers::pi / 180.0, ux = std::cos(alpha), uy = std::sin(alpha);
    const double c = side / 2.0, a = 0.35 * side, b = 0.2 * side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x - c, dy = y - c;
            if (std::fabs(dx * ux + dy * uy) <= a && std::fabs(-dx * uy + dy * ux) <= b) img->PixelAt(x, y) = 1;
        }
    return img;
}

// The contour of largest area among the image's outer contours.
std::vector<cv::Point> LargestContour(const cv::Mat& image) {
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(image, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::size_t best = 0;
    double bestArea = -1.0;
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (const double area = cv::contourArea(contours[i]); area > bestArea) {
            bestArea = area;
            best = i;
        }
    return contours.empty() ? std::vector<cv::Point>{} : contours[best];
}

Side CvMinAreaRect() {
    return Cv("cv::findContours + minAreaRect", [](int side, int) -> Body {
        auto input = TurnedRectangle<ByteImage>(side);
        return [=, held = input, m = MatOf(*input)] {
            cv::Point2f corners[4];
            cv::minAreaRect(LargestContour(m)).points(corners);
        };
    });
}

template <class Img>
void LineFit() {
    auto ours = [](int side, int) -> Body {
        auto input = TurnedRectangle<Img>(side);
        return [=] {
            XYCoord c0, c1, c2, c3;
            FindCornersRectangle(*input, Connected::EightConnected, 0.1, Orientation::Landscape, c0, c1, c2, c3);
        };
    };
    Compare("FindCornersRectangle", TypeName<Img>(), Ours(ours), {CvMinAreaRect()});
}

template <class Img>
void Polygon() {
    auto ours = [](int side, int) -> Body {
        auto input = TurnedRectangle<Img>(side);
        return [=] {
            XYCoord c0, c1, c2, c3;
            FindCornersRectangleSq(*input, Connected::EightConnected, c0, c1, c2, c3);
        };
    };
    auto ref = [](int side, int) -> Body {
        auto input = TurnedRectangle<ByteImage>(side);
        return [=, held = input, m = MatOf(*input)] {
            const std::vector<cv::Point> contour = LargestContour(m);
            std::vector<cv::Point> polygon;
            cv::approxPolyDP(contour, polygon, 0.02 * cv::arcLength(contour, true), true);
        };
    };
    Compare("FindCornersRectangleSq", TypeName<Img>(), Ours(ours), {Cv("cv::findContours + approxPolyDP", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    LineFit<Int32Image>();
    Polygon<ByteImage>();
    Polygon<Int32Image>();
    return Main(argc, argv);
}
