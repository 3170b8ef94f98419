// Binary morphology beside OpenCV on 8-bit images of 0 and 1: dilation, erosion, opening,
// closing and hit-and-miss with square masks, and the rank filter at its middle rank beside the
// median filter.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_cv.h"
#include "ops/filters/nth_range_filters.h"
#include "ops/morphology/dilation_erosion.h"
#include "ops/morphology/hit_and_miss.h"

namespace korv_bench {
namespace {

const std::vector<int> kMorphSides = {512, 2048};
// Each side must be odd: the hit-and-miss masks find their centre at index k * k / 2, and
// cv::medianBlur accepts only odd apertures.
const std::vector<int> kMaskSides = {3, 7, 11, 15, 21};

// Builds the row label, so "Dilation" with 3 gives "Dilation 3x3".
std::string Sized(const char* operation, int k) {
    return std::string(operation) + " " + std::to_string(k) + "x" + std::to_string(k);
}

// One case: our call and OpenCV's, both from the same binary src into dst.
template <class OurCall, class CvCall>
void Case(const char* operation, const char* cvName, int k, OurCall ourCall, CvCall cvCall,
          const std::vector<int>& sides = kMorphSides) {
    // Images are built when the setup is called and the returned body only runs the operation; the
    // body's copies of the shared pointers keep them alive.
    auto ours = [=](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side, 0, 2), dst = std::make_shared<ByteImage>(side, side);
        return [=] { ourCall(*src, *dst); };
    };
    auto ref = [=](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side, 0, 2), dst = std::make_shared<ByteImage>(side, side);
        // The body names only s and d, so [=] alone would not capture src and dst; held keeps the
        // images alive as long as the body. It is mutable because cvCall takes non-const cv::Mat
        // references.
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable { cvCall(s, d); };
    };
    Compare(Sized(operation, k), "Byte", Ours(ours), {Cv(cvName, ref)}, sides);
}

// Makes six cases for each mask side; the lambdas capture masks and kernels by value, so none
// refers to a local of a finished iteration.
void Morphology() {
    for (int k : kMaskSides) {
        const Mask<int> ones(k, k, 1);
        const cv::Mat kernel = cv::Mat::ones(k, k, CV_8U);
        Case("Dilation", "cv::dilate", k, [ones](const ByteImage& s, ByteImage& d) { Dilation(s, d, ones); },
             [kernel](cv::Mat& s, cv::Mat& d) { cv::dilate(s, d, kernel); });
        Case("Erosion", "cv::erode", k, [ones](const ByteImage& s, ByteImage& d) { Erosion(s, d, ones); },
             [kernel](cv::Mat& s, cv::Mat& d) { cv::erode(s, d, kernel); });
        Case("Opening", "cv::morphologyEx open", k, [ones](const ByteImage& s, ByteImage& d) { Opening(s, d, ones); },
             [kernel](cv::Mat& s, cv::Mat& d) { cv::morphologyEx(s, d, cv::MORPH_OPEN, kernel); });
        Case("Closing", "cv::morphologyEx close", k, [ones](const ByteImage& s, ByteImage& d) { Closing(s, d, ones); },
             [kernel](cv::Mat& s, cv::Mat& d) { cv::morphologyEx(s, d, cv::MORPH_CLOSE, kernel); });

        // Hit: the centre; miss: the ring around it.
        std::vector<int> hit(static_cast<std::size_t>(k * k), 0), miss(static_cast<std::size_t>(k * k), 1);
        // For k = 3 the index is 9 / 2 = 4, row 1 and column 1; an even k would land off the
        // centre.
        hit[static_cast<std::size_t>(k * k / 2)] = 1;
        miss[static_cast<std::size_t>(k * k / 2)] = 0;
        const Mask<int> hitMask(k, k, k / 2, k / 2, hit), missMask(k, k, k / 2, k / 2, miss);
        // OpenCV takes both masks in one kernel: 1 must be set, -1 must be clear. The element type
        // has to stay CV_32S to match at<int>.
        cv::Mat pattern(k, k, CV_32S, cv::Scalar(-1));
        pattern.at<int>(k / 2, k / 2) = 1;
        Case("HitAndMiss", "cv::morphologyEx hit-miss", k,
             [hitMask, missMask](const ByteImage& s, ByteImage& d) { HitAndMiss(s, d, hitMask, missMask); },
             [pattern](cv::Mat& s, cv::Mat& d) { cv::morphologyEx(s, d, cv::MORPH_HITMISS, pattern); });

        // For k = 3 the rank is 9 / 2 + 1 = 5, the middle of nine values counted from 1. This case
        // replaces the default sides with 512 alone.
        Case("NthFilter middle rank", "cv::medianBlur", k,
             [ones, k](const ByteImage& s, ByteImage& d) { NthFilter(s, d, k * k / 2 + 1, EdgeExtend, ones); },
             [k](cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, k); }, {512});
    }
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    korv_bench::Morphology();
    return korv_bench::Main(argc, argv);
}
