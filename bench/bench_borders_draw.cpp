// Borders, filling, counting and drawing beside OpenCV: border addition and extension against
// cv::copyMakeBorder, filling against Mat::setTo, counting against cv::countNonZero, lines,
// circles and disks against cv::line and cv::circle. Filling, counting and the borders are
// memory-bound, so each also runs beside memcpy of its result's bytes (memset for the fill).
// The size column is the size of the result (of the image drawn into).
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "bench/bench_cv.h"
#include "bench/bench_memcpy.h"
#include "ops/borders_draw/borders.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/borders_draw/lines.h"
#include "ops/borders_draw/shapes.h"

namespace korv_bench {
namespace {

constexpr int kMargin = 16;

// The two sides must have given the same pixels; a benchmark of different results is no
// comparison.
void Require(bool same, const char* what) {
    if (same) return;
    std::fprintf(stderr, "%s: ours and OpenCV differ\n", what);
    std::exit(1);
}

// A source kMargin pixels smaller on every edge, framed back to side x side.
template <class Img>
void Borders() {
    using T = typename Img::PixelType;
    const int m = kMargin;
    for (const bool replicate : {false, true}) {
        auto ours = [m, replicate](int side, int) -> Body {
            auto src = Pattern<Img>(side - 2 * m, side - 2 * m), dst = std::make_shared<Img>(side, side);
            return [=] {
                if (replicate) ExtendBorder(*src, *dst, m, m, m, m);
                else AddBorder(*src, *dst, m, m, m, m, Uniform<T>(7));
            };
        };
        auto ref = [m, replicate](int side, int) -> Body {
            auto src = Pattern<Img>(side - 2 * m, side - 2 * m), dst = std::make_shared<Img>(side, side);
            Img check;
            if (replicate) ExtendBorder(*src, check, m, m, m, m);
            else AddBorder(*src, check, m, m, m, m, Uniform<T>(7));
            cv::Mat s = MatOf(*src), d = MatOf(*dst);
            const cv::Scalar value = cv::Scalar(7, 7, 7, 0);
            auto run = [=]() mutable {
                cv::copyMakeBorder(s, d, m, m, m, m, replicate ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT, value);
            };
            run();
            Require(check == *dst, "borders");
            return [=, held = std::tuple(src, dst)]() mutable { run(); };
        };
        Compare(replicate ? "ExtendBorder" : "AddBorder", TypeName<Img>(), Ours(ours),
                {Cv(replicate ? "cv::copyMakeBorder REPLICATE" : "cv::copyMakeBorder CONSTANT", ref), MemcpyOf<Img>()});
    }
}

template <class Img>
void CountZeros();

template <class Img>
void FillAndCount() {
    using T = typename Img::PixelType;
    auto fill = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { SetAllPixels(*image, Uniform<T>(9)); };
    };
    auto setTo = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side), check = Pattern<Img>(side, side);
        SetAllPixels(*check, Uniform<T>(9));
        cv::Mat mat = MatOf(*image);
        mat.setTo(cv::Scalar(9, 9, 9, 0));
        Require(std::memcmp(image->GetBuf(), check->GetBuf(), image->GetBufSize()) == 0, "fill");
        return [=, held = image]() mutable { mat.setTo(cv::Scalar(9, 9, 9, 0)); };
    };
    // memset writes a byte that is not zero, as the fill does: lines of zeros can reach memory
    // faster than lines of any other byte, so a zero memset is no reference for a fill with 9.
    auto memset = [](int side, int threads) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { Memset(image->GetBuf(), 9, image->GetBufSize(), threads); };
    };
    Compare("SetAllPixels", TypeName<Img>(), Ours(fill),
            {Cv("Mat::setTo", setTo), {"memset", nullptr, memset}, MemcpyOf<Img>()});

    // Zeros counted; OpenCV counts the others, of one-channel images only.
    if constexpr (std::is_arithmetic_v<T>) CountZeros<Img>();
}

template <class Img>
void CountZeros() {
    using T = typename Img::PixelType;
    auto count = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { benchmark::DoNotOptimize(CountPixel(*image, T{})); };
    };
    auto countNonZero = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        cv::Mat mat = MatOf(*image);
        Require(cv::countNonZero(mat) + CountPixel(*image, T{}) == side * side, "count");
        return [=, held = image] { benchmark::DoNotOptimize(cv::countNonZero(mat)); };
    };
    Compare("CountPixel", TypeName<Img>(), Ours(count), {Cv("cv::countNonZero", countNonZero), MemcpyOf<Img>()});
}

// 64 lines from the left and top edges to the opposite ones, each across the image.
XYLineTab Fan(int side) {
    XYLineTab lines;
    for (int i = 0; i < 32; ++i) {
        const int a = i * (side - 1) / 31, b = (side - 1) - a;
        lines.push_back({{0, a}, {side - 1, b}});
        lines.push_back({{a, 0}, {b, side - 1}});
    }
    return lines;
}

void Lines() {
    auto ours = [](int side, int) -> Body {
        auto image = std::make_shared<ByteImage>(side, side);
        const XYLineTab lines = Fan(side);
        return [=] { DrawLines<unsigned char>(*image, lines, 255, ZeroOrOriginal::KeepOriginal); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = std::make_shared<ByteImage>(side, side);
        const XYLineTab lines = Fan(side);
        cv::Mat mat = MatOf(*image);
        return [=, held = image]() mutable {
            for (const XYLine& l : lines)
                cv::line(mat, {l.start.x, l.start.y}, {l.end.x, l.end.y}, cv::Scalar(255), 1, cv::LINE_8);
        };
    };
    Compare("DrawLines 64 lines", "Byte", Ours(ours), {Cv("cv::line LINE_8", ref)});
}

// Circles of radius side / 2 - 1 about the centre: ours as 16 outlines, and the disk filled.
void Circles() {
    auto ours = [](int side, int) -> Body {
        auto image = std::make_shared<ByteImage>(side, side);
        return [=] {
            for (int k = 0; k < 16; ++k)
                CircleShape<unsigned char>(*image, XYCoord{side / 2, side / 2}, side / 2 - 1 - k, 255,
                                           ZeroOrOriginal::KeepOriginal);
        };
    };
    auto ref = [](int side, int) -> Body {
        auto image = std::make_shared<ByteImage>(side, side);
        cv::Mat mat = MatOf(*image);
        return [=, held = image]() mutable {
            for (int k = 0; k < 16; ++k)
                cv::circle(mat, {side / 2, side / 2}, side / 2 - 1 - k, cv::Scalar(255), 1, cv::LINE_8);
        };
    };
    Compare("CircleShape 16 circles", "Byte", Ours(ours), {Cv("cv::circle LINE_8", ref)});

    auto disk = [](int side, int) -> Body {
        auto image = std::make_shared<ByteImage>(side, side);
        return [=] {
            DiskShape<unsigned char>(*image, XYCoord{side / 2 + 1, side / 2 + 3}, side / 2 - 5.0, 255,
                                     ZeroOrOriginal::KeepOriginal);
        };
    };
    auto filled = [](int side, int) -> Body {
        auto image = std::make_shared<ByteImage>(side, side);
        cv::Mat mat = MatOf(*image);
        return [=, held = image]() mutable {
            cv::circle(mat, {side / 2 + 1, side / 2 + 3}, side / 2 - 5, cv::Scalar(255), cv::FILLED, cv::LINE_8);
        };
    };
    Compare("DiskShape", "Byte", Ours(disk), {Cv("cv::circle FILLED", filled)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, Int16Image, FloatImage, RGB888Image>{}, []<class Img>() { Borders<Img>(); });
    ForEach(Images<ByteImage, Int16Image, FloatImage, DoubleImage, RGB888Image>{},
            []<class Img>() { FillAndCount<Img>(); });
    Lines();
    Circles();
    return Main(argc, argv);
}
