// Read-only measurements beside OpenCV: counting pixels, histograms, extremes and the mean.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <tuple>

#include "bench/bench_cv.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/integer/histogram_calculation.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/pixel_extremes.h"
#include "ops/ordinal/pixel_sums.h"

namespace korv_bench {
namespace {

// The pixels equal to 17, and those within [50, 150]; OpenCV compares into a mask it keeps.
template <class Img>
void Count() {
    using T = typename Img::PixelType;
    // DoNotOptimize makes the count look used; otherwise the compiler could drop a calculation
    // whose result goes nowhere.
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { benchmark::DoNotOptimize(CountPixel(*image, T(17))); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        // The mask has the size and 8-bit type that cv::compare writes, so no run has to allocate
        // it. Holding it by pointer lets the body write to it without being mutable.
        auto mask = std::make_shared<cv::Mat>(side, side, CV_8U);
        return [=, held = std::tuple(image), m = MatOf(*image)] {
            // Matching pixels become 255 in the mask and the others 0, so counting the nonzero
            // ones counts the matches.
            cv::compare(m, 17, *mask, cv::CMP_EQ);
            benchmark::DoNotOptimize(cv::countNonZero(*mask));
        };
    };
    Compare("CountPixel", TypeName<Img>(), Ours(ours), {Cv("cv::compare + cv::countNonZero", ref)});

    auto oursRange = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { benchmark::DoNotOptimize(CountPixelTs(*image, T(50), T(150))); };
    };
    auto refRange = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        auto mask = std::make_shared<cv::Mat>(side, side, CV_8U);
        return [=, held = std::tuple(image), m = MatOf(*image)] {
            // Both bounds are inclusive: 50 and 150 are counted, 49 and 151 are not.
            cv::inRange(m, 50, 150, *mask);
            benchmark::DoNotOptimize(cv::countNonZero(*mask));
        };
    };
    Compare("CountPixelTs", TypeName<Img>(), Ours(oursRange), {Cv("cv::inRange + cv::countNonZero", refRange)});
}

// The frequency histogram over the values 0 .. bins - 1; a 16-bit image of non-negative values
// is read by OpenCV as unsigned, its only 16-bit form.
template <class Img>
void Histograms(int bins) {
    // The number of bins also bounds the pattern, so no pixel falls outside the histogram.
    auto ours = [bins](int side, int) -> Body {
        auto image = Pattern<Img>(side, side, 0, bins);
        // The histogram is a temporary that lives to the end of the statement, so the pointer into
        // its bins is still valid when DoNotOptimize receives it.
        return [=] { benchmark::DoNotOptimize(CalcHistogram(*image, HistogramFrequency).bins.data()); };
    };
    auto ref = [bins](int side, int) -> Body {
        auto image = Pattern<Img>(side, side, 0, bins);
        // Empty at first; cv::calcHist allocates it on the first run and clears it on later ones,
        // so counts do not add up across runs.
        auto hist = std::make_shared<cv::Mat>();
        // The choice rests on pixel size alone, so the template suits only one-byte and two-byte
        // integer pixels; a four-byte type would be misread as 16-bit.
        const int depth = sizeof(typename Img::PixelType) == 1 ? CV_8U : CV_16U;
        // The matrix is laid directly over the image's pixels with no row step given, so the rows
        // must follow each other without padding. held keeps the image alive, as the matrix does
        // not own the memory.
        return [=, held = image, m = cv::Mat(side, side, depth, image->GetFirstPixelPtr())] {
            const int channels[] = {0};
            const int sizes[] = {bins};
            // The upper end is exclusive. With 256 bins the range 0 to 256 gives bins one value
            // wide, and 255 lands in the last.
            const float range[] = {0.0f, static_cast<float>(bins)};
            const float* ranges[] = {range};
            cv::calcHist(&m, 1, channels, cv::Mat(), *hist, 1, sizes, ranges);
        };
    };
    Compare("CalcHistogram", TypeName<Img>() + " " + std::to_string(bins) + " values", Ours(ours),
            {Cv("cv::calcHist", ref)});
}

// Both sides find the smallest and the largest value in one call, and each result is passed to
// DoNotOptimize so that neither search can be dropped.
template <class Img>
void Extremes() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] {
            T lo{}, hi{};
            MinMaxPixel(*image, lo, hi);
            benchmark::DoNotOptimize(lo);
            benchmark::DoNotOptimize(hi);
        };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=, held = std::tuple(image), m = MatOf(*image)] {
            // cv::minMaxLoc reports its extremes as double whatever the pixel type.
            double lo = 0, hi = 0;
            cv::minMaxLoc(m, &lo, &hi);
            benchmark::DoNotOptimize(lo);
            benchmark::DoNotOptimize(hi);
        };
    };
    Compare("MinMaxPixel", TypeName<Img>(), Ours(ours), {Cv("cv::minMaxLoc", ref)});
}

template <class Img>
void Mean() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { benchmark::DoNotOptimize(AveragePixelT(*image)); };
    };
    // cv::mean returns a four-channel scalar, and the whole of it is kept as the result.
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=, held = std::tuple(image), m = MatOf(*image)] { benchmark::DoNotOptimize(cv::mean(m)); };
    };
    Compare("AveragePixelT", TypeName<Img>(), Ours(ours), {Cv("cv::mean", ref)});
}

// One measurement of ours beside one OpenCV call over the same pixels.
template <class Img, class OursFn, class RefFn>
void OneValue(const std::string& operation, const std::string& refName, OursFn oursFn, RefFn refFn) {
    // The measuring function is copied into the setup and again into the body. It must return a
    // value, so functions that answer through reference arguments need a small wrapper, as
    // MinMaxLabel has below.
    auto ours = [oursFn](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { benchmark::DoNotOptimize(oursFn(*image)); };
    };
    auto ref = [refFn](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        // The body is not mutable, so refFn sees a const matrix and must take it as const.
        return [=, held = std::tuple(image), m = MatOf(*image)] { benchmark::DoNotOptimize(refFn(m)); };
    };
    Compare(operation, TypeName<Img>(), Ours(ours), {Cv(refName, ref)});
}

// The smallest value, the lowest label with the largest value, the sum and the deviation.
template <class Img>
void MoreStatistics() {
    using T = typename Img::PixelType;
    // Adding the two extremes gives the single value OneValue expects while still depending on
    // both.
    auto minMaxLoc = [](const cv::Mat& m) {
        double lo = 0, hi = 0;
        cv::minMaxLoc(m, &lo, &hi);
        return lo + hi;
    };
    // The reference finds the maximum as well, although only the minimum is asked of ours.
    OneValue<Img>("MinPixelT", "cv::minMaxLoc", [](const Img& i) { return MinPixelT(i); }, minMaxLoc);
    OneValue<Img>(
        "MinMaxLabel", "cv::minMaxLoc",
        [](const Img& i) {
            // Both labels have the pixel type; their sum serves only to return one value that
            // needs both.
            T lo{}, hi{};
            MinMaxLabel(i, lo, hi);
            return lo + hi;
        },
        minMaxLoc);
    // The images have one channel, so element 0 of the scalar is the whole sum.
    OneValue<Img>("SumFloatPixels", "cv::sum", [](const Img& i) { return SumFloatPixels(i); },
                  [](const cv::Mat& m) { return cv::sum(m)[0]; });
    OneValue<Img>("StandardDeviation", "cv::meanStdDev", [](const Img& i) { return StandardDeviation(i); },
                  [](const cv::Mat& m) {
                      // OpenCV works out the mean along with the deviation, which divides by the
                      // number of pixels: 2 and 4 give 1. Only the deviation is returned.
                      cv::Scalar mean, dev;
                      cv::meanStdDev(m, mean, dev);
                      return dev[0];
                  });
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, Int16Image, Int32Image, FloatImage>{}, []<class Img>() { Count<Img>(); });
    // 256 bins cover every value a byte can hold.
    Histograms<ByteImage>(256);
    // Values up to 4095 are far below 32768, so the signed pixels have the same bits when read as
    // unsigned.
    Histograms<Int16Image>(4096);
    ForEach(Images<ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage>{}, []<class Img>() { Extremes<Img>(); });
    ForEach(Images<ByteImage, Int16Image, FloatImage, DoubleImage>{}, []<class Img>() { Mean<Img>(); });
    ForEach(Images<ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage>{},
            []<class Img>() { MoreStatistics<Img>(); });
    return Main(argc, argv);
}
