// Integer-image operations beside OpenCV: the logical not, the band threshold, the value-set
// threshold, the 32-bit pixel sum, local equalisation and the watershed. Every run does the
// same work whatever the image holds.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
#include <vector>

#include "bench/bench_cv.h"
#include "core/image_operators.h"
#include "ops/integer/integer_point_ops.h"
#include "ops/integer/local_equalize.h"
#include "ops/watershed/watershed.h"
#include "ops/integer/value_set_thresholds.h"

namespace korv_bench {
namespace {

// The logical not in place; OpenCV's nearest is the bitwise complement.
template <class Img>
void NotInPlace() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { Not(*image); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable { cv::bitwise_not(m, m); };
    };
    Compare("Not", TypeName<Img>(), Ours(ours), {Cv("cv::bitwise_not", ref)});
}

// dest op= source in place for and, or and exclusive or, beside OpenCV's bitwise forms.
template <class Img>
void BitwiseInPlace() {
    struct Form {
        const char* ours;
        const char* cvName;
        void (*op)(Img&, const Img&);
        void (*cvOp)(cv::InputArray, cv::InputArray, cv::OutputArray, cv::InputArray);
    };
    const Form forms[] = {
        {"And", "cv::bitwise_and", [](Img& d, const Img& s) { d &= s; }, cv::bitwise_and},
        {"Or", "cv::bitwise_or", [](Img& d, const Img& s) { d |= s; }, cv::bitwise_or},
        {"ExOr", "cv::bitwise_xor", [](Img& d, const Img& s) { d ^= s; }, cv::bitwise_xor},
    };
    for (const Form& form : forms) {
        auto ours = [op = form.op](int side, int) -> Body {
            auto dest = Pattern<Img>(side, side), src = Pattern<Img>(side, side, 7, 100);
            return [=] { op(*dest, *src); };
        };
        auto ref = [cvOp = form.cvOp](int side, int) -> Body {
            auto dest = Pattern<Img>(side, side), src = Pattern<Img>(side, side, 7, 100);
            return [=, held = std::tuple(dest, src), d = MatOf(*dest), s = MatOf(*src)]() mutable {
                cvOp(d, s, d, cv::noArray());
            };
        };
        Compare(form.ours, TypeName<Img>(), Ours(ours), {Cv(form.cvName, ref)});
    }
}

// 1 where v > 100, from a fresh copy each run so both sides see the same values. cv::threshold
// takes no 32-bit integers, so the comparison runs for Byte and Int16.
template <class Img>
void BandThreshold() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), work = std::make_shared<Img>(side, side);
        return [=] {
            *work = *src;
            ThresholdFast(*work, T(101), T(127), T(0), T(127));
        };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), work = std::make_shared<Img>(side, side);
        return [=, held = std::tuple(src, work), s = MatOf(*src), w = MatOf(*work)]() mutable {
            s.copyTo(w);
            cv::threshold(w, w, 100, 1, cv::THRESH_BINARY);
        };
    };
    Compare("copy + ThresholdFast", TypeName<Img>(), Ours(ours), {Cv("copyTo + cv::threshold", ref)});
}

// Three selected values marked; OpenCV's form is a 0/1 table through cv::LUT.
void MultiThreshold() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side), work = std::make_shared<ByteImage>(side, side);
        return [=] {
            *work = *src;
            ThresholdMulti(*work, std::set<unsigned char>{3, 50, 120});
        };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(side, side), work = std::make_shared<ByteImage>(side, side);
        return [=, held = std::tuple(src, work), s = MatOf(*src), w = MatOf(*work)]() mutable {
            s.copyTo(w);
            cv::Mat table = cv::Mat::zeros(1, 256, CV_8U);
            for (int v : {3, 50, 120}) table.at<unsigned char>(v) = 1;
            cv::LUT(w, table, w);
        };
    };
    Compare("copy + ThresholdMulti", "Byte", Ours(ours), {Cv("copyTo + cv::LUT", ref)});
}

template <class Img>
void Sum() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { benchmark::DoNotOptimize(SumIntPixels(*image)); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=, held = std::tuple(image), m = MatOf(*image)] { benchmark::DoNotOptimize(cv::sum(m)); };
    };
    Compare("SumIntPixels", TypeName<Img>(), Ours(ours), {Cv("cv::sum", ref)});
}

// 8 x 8 regions, one bin a grey value of the byte range, clip limit 2, from a fresh copy each
// run; OpenCV's global equalisation and its CLAHE with the same grid and limit (timing only: the
// results differ in the details of clipping and blending). CLAHE reads 16 bits as unsigned.
template <class Img>
void LocalEqualize(int range) {
    auto ours = [range](int side, int) -> Body {
        auto src = Pattern<Img>(side, side, 0, range), work = std::make_shared<Img>(side, side);
        return [=] {
            *work = *src;
            LocalHistogramEqualize(*work, 8, 8, 256, 2.0f);
        };
    };
    auto clahe = [range](int side, int) -> Body {
        auto src = Pattern<Img>(side, side, 0, range), dst = std::make_shared<Img>(side, side);
        const int type = sizeof(typename Img::PixelType) == 1 ? CV_8U : CV_16U;
        cv::Mat s(side, side, type, src->GetFirstPixelPtr()), d(side, side, type, dst->GetFirstPixelPtr());
        auto filter = cv::createCLAHE(2.0, cv::Size(8, 8));
        return [=, held = std::tuple(src, dst)]() mutable { filter->apply(s, d); };
    };
    std::vector<Side> refs = {Cv("cv::CLAHE::apply", clahe)};
    if constexpr (std::is_same_v<Img, ByteImage>) {
        auto global = [range](int side, int) -> Body {
            auto src = Pattern<Img>(side, side, 0, range), dst = std::make_shared<Img>(side, side);
            return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
                cv::equalizeHist(s, d);
            };
        };
        refs.push_back(Cv("cv::equalizeHist", global));
    }
    Compare("copy + LocalHistogramEqualize", TypeName<Img>(), Ours(ours), refs);
}

// A relief of many basins (a product of waves, 0..250): our flooding from the cores at or below
// level 20 up to 250, beside OpenCV's marker flooding from the same cores (labelled by OpenCV,
// outside the timing). Timing only: the two place their lines differently. dest and the
// markers are remade each run.
template <class Img>
void WatershedRelief() {
    using T = typename Img::PixelType;
    auto relief = [](int side) {
        auto img = std::make_shared<Img>(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                img->GetFirstPixelPtr()[std::int64_t{y} * side + x] =
                    static_cast<T>(125.0 + 62.5 * (std::sin(x / 9.0) + std::sin(y / 7.0) + (x * 31 + y * 17) % 3 / 50.0));
        return img;
    };
    auto ours = [relief](int side, int) -> Body {
        auto src = relief(side), dest = std::make_shared<Img>();
        return [=] { Watershed(*src, *dest, T(0), T(250), T(20), 0); };
    };
    auto ref = [relief](int side, int) -> Body {
        auto src = relief(side);
        cv::Mat levels;
        MatOf(*src).convertTo(levels, CV_8U);
        cv::Mat colour, markers, work;
        cv::cvtColor(levels, colour, cv::COLOR_GRAY2BGR);
        cv::connectedComponents(levels <= 20, markers, 8, CV_32S);
        return [=]() mutable {
            markers.copyTo(work);
            cv::watershed(colour, work);
        };
    };
    Compare("Watershed", TypeName<Img>(), Ours(ours), {Cv("copyTo + cv::watershed", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, Int16Image, Int32Image>{}, []<class Img>() {
        NotInPlace<Img>();
        BitwiseInPlace<Img>();
        if constexpr (!std::is_same_v<Img, Int32Image>) BandThreshold<Img>();
        Sum<Img>();
    });
    MultiThreshold();
    LocalEqualize<ByteImage>(200);
    LocalEqualize<Int16Image>(4096);
    WatershedRelief<Int16Image>();
    WatershedRelief<Int32Image>();
    return Main(argc, argv);
}
