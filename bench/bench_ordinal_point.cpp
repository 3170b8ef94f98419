// The ordinal point and two-image operations beside OpenCV's nearest equivalents and beside
// memcpy of the destination's bytes, the least an in-place pass can cost; operations that move
// more (two images read, or the extremes found first, or a conversion's source read) also beside
// memcpy of as many bytes. Both sides work in
// place on the same kind of images (cv::absdiff(t, s, t)).
#include <opencv2/core.hpp>

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "bench/bench_cv.h"
#include "bench/bench_memcpy.h"
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/noise.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/powers.h"
#include "ops/ordinal/select_replace.h"
#include "ops/ordinal/two_image_operations.h"

namespace korv_bench {
namespace {

// dest = op(dest, src), with the OpenCV call that does the same in place.
template <class Img>
void TwoImages() {
    struct Row {
        const char* op;
        void (*ours)(Img&, const Img&);
        const char* cvName;
        void (*cv)(const cv::Mat&, cv::Mat&);
    };
    const Row rows[] = {
        {"Difference", [](Img& t, const Img& s) { Difference(t, s); }, "cv::absdiff",
         [](const cv::Mat& s, cv::Mat& t) { cv::absdiff(t, s, t); }},
        {"Max", [](Img& t, const Img& s) { Max(t, s); }, "cv::max", [](const cv::Mat& s, cv::Mat& t) { cv::max(t, s, t); }},
        {"Min", [](Img& t, const Img& s) { Min(t, s); }, "cv::min", [](const cv::Mat& s, cv::Mat& t) { cv::min(t, s, t); }},
        {"Mean", [](Img& t, const Img& s) { Mean(t, s); }, "cv::addWeighted",
         [](const cv::Mat& s, cv::Mat& t) { cv::addWeighted(t, 0.5, s, 0.5, 0.0, t); }},
    };
    for (const Row& row : rows) {
        auto ours = [row](int side, int) -> Body {
            auto target = Pattern<Img>(side, side), source = Pattern<Img>(side, side, 3, 150);
            return [=] { row.ours(*target, *source); };
        };
        auto ref = [row](int side, int) -> Body {
            auto target = Pattern<Img>(side, side), source = Pattern<Img>(side, side, 3, 150);
            return [=, held = std::tuple(target, source), t = MatOf(*target), s = MatOf(*source)]() mutable {
                row.cv(s, t);
            };
        };
        Compare(row.op, TypeName<Img>(), Ours(ours), {Cv(row.cvName, ref), MemcpyOf<Img>(), MemcpyOfStreams<Img>(3)});
    }
}

// One-image operations in place, beside memcpy (and cv::abs for Abs).
template <class Img>
void OneImage() {
    using T = typename Img::PixelType;
    struct Row {
        const char* op;
        void (*ours)(Img&);
        bool extremesFirst;  // a pass that finds the extremes, then the map
    };
    const Row rows[] = {
        {"Invert", [](Img& t) { Invert(t); }, true},
        {"ClipPixelValue", [](Img& t) { ClipPixelValue(t, T(50), T(150)); }, false},
        {"SetSelectedToValue", [](Img& t) { SetSelectedToValue(t, T(64), T(100), T(64)); }, false},
        {"ContrastStretch", [](Img& t) { ContrastStretch(t, T(0), T(199)); }, true},
        // Onto the image's range reversed: every run mirrors the pixels in [0, 100] (the first
        // puts them there), so each run maps every pixel.
        {"ContrastStretch reversed", [](Img& t) { ContrastStretch(t, T(100), T(0)); }, true},
        {"Gamma", [](Img& t) { Gamma(t, 0.25); }, true},
    };
    for (const Row& row : rows) {
        auto ours = [row](int side, int) -> Body {
            auto image = Pattern<Img>(side, side);
            return [=] { row.ours(*image); };
        };
        std::vector<Side> refs = {MemcpyOf<Img>()};
        if (row.extremesFirst) refs.push_back(MemcpyOfStreams<Img>(3));
        // A real gamma in OpenCV: the range to [0, 1], the power, and back.
        if (std::is_floating_point_v<T> && std::string(row.op) == "Gamma") {
            auto ref = [](int side, int) -> Body {
                auto image = Pattern<Img>(side, side);
                return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
                    double lo = 0, hi = 0;
                    cv::minMaxLoc(m, &lo, &hi);
                    m.convertTo(m, -1, 1.0 / (hi - lo), -lo / (hi - lo));
                    cv::pow(m, 0.25, m);
                    m.convertTo(m, -1, hi - lo, lo);
                };
            };
            refs.insert(refs.begin(), Cv("cv::minMaxLoc + cv::pow", ref));
        }
        Compare(row.op, TypeName<Img>(), Ours(ours), refs);
    }
    if constexpr (std::is_signed_v<T>) {
        auto ours = [](int side, int) -> Body {
            auto image = Pattern<Img>(side, side, -100, 200);
            return [=] { Abs(*image); };
        };
        auto ref = [](int side, int) -> Body {
            auto image = Pattern<Img>(side, side, -100, 200);
            return [=, held = std::tuple(image), m = MatOf(*image)]() mutable { m = cv::abs(m); };
        };
        Compare("Abs", TypeName<Img>(), Ours(ours), {Cv("cv::abs", ref), MemcpyOf<Img>()});
    }
}

template <class Src, class Dst>
void Conversion() {
    auto ours = [](int side, int) -> Body {
        auto [src, dst] = ConversionImages<Src, Dst>(side);
        return [=] { OrdImageTConversion(*src, *dst); };
    };
    auto ref = [](int side, int) -> Body {
        auto [src, dst] = ConversionImages<Src, Dst>(side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
            s.convertTo(d, kCvType<typename Dst::PixelType>);
        };
    };
    Compare("OrdImageTConversion", TypeName<Src>() + "->" + TypeName<Dst>(), Ours(ours),
            {Cv("cv::Mat::convertTo", ref), MemcpyOf<Dst>(), MemcpyOfConversion<Src, Dst>()});
}

// Every pixel to a constant power; 0.9 keeps repeated runs away from infinities and zeros.
template <class Img>
void PowerPixel() {
    using T = typename Img::PixelType;
    const T exponent = std::is_integral_v<T> ? T(2) : T(0.9);
    auto ours = [exponent](int side, int) -> Body {
        auto image = Pattern<Img>(side, side, 1, 200);
        return [=] { PowPixel(*image, exponent); };
    };
    auto ref = [exponent](int side, int) -> Body {
        auto image = Pattern<Img>(side, side, 1, 200);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
            cv::pow(m, static_cast<double>(exponent), m);
        };
    };
    Compare("PowPixel", TypeName<Img>(), Ours(ours), {Cv("cv::pow", ref), MemcpyOf<Img>()});
}

// A 16-bit image whose values span far more than a table in vector registers holds. The bounds
// are the image's own extremes, so every run does the same work: the extremes alone, since the
// stretch then keeps every pixel; reversed, it computes every pixel.
void WideStretch() {
    // Onto the range as it is, or reversed (every run then mirrors the pixels within it).
    const auto stretch = [](bool reversed) {
        return [reversed](int side, int) -> Body {
            auto image = Pattern<Int16Image>(side, side, -30000, 60000);
            short min = 0, max = 0;
            MinMaxPixel(*image, min, max);
            const short low = reversed ? max : min, high = reversed ? min : max;
            return [=] { ContrastStretch(*image, low, high); };
        };
    };
    Compare("ContrastStretch wide range", "Int16", Ours(stretch(false)), {MemcpyOf<Int16Image>()});
    Compare("ContrastStretch wide range reversed", "Int16", Ours(stretch(true)),
            {MemcpyOf<Int16Image>(), MemcpyOfStreams<Int16Image>(3)});
    // Onto a span no whole multiple of the image's, and back: two stretches of every pixel per
    // run, at the cost of real arithmetic.
    auto thereAndBack = [](int side, int) -> Body {
        auto image = Pattern<Int16Image>(side, side, -30000, 60000);
        short min = 0, max = 0;
        MinMaxPixel(*image, min, max);
        return [=] {
            ContrastStretch(*image, short(-20000), short(20000));
            ContrastStretch(*image, min, max);
        };
    };
    Compare("ContrastStretch wide range there and back", "Int16", Ours(thereAndBack),
            {MemcpyOf<Int16Image>(), MemcpyOfStreams<Int16Image>(6)});
}

// Noise draws from one sequence on one thread; beside memcpy for its cost per pixel.
void NoiseRow() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Int16Image>(side, side);
        return [=] { Noise(*image, 10.0, short(0), short(50)); };
    };
    Compare("Noise", "Int16", Ours(ours), {MemcpyOf<Int16Image>()});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, Int16Image, FloatImage, DoubleImage>{}, []<class Img>() { TwoImages<Img>(); });
    ForEach(Images<ByteImage, Int8Image, Int16Image, FloatImage>{}, []<class Img>() { OneImage<Img>(); });
    ForEach(Images<ByteImage, FloatImage, DoubleImage>{}, []<class Img>() { PowerPixel<Img>(); });
    Conversion<ByteImage, FloatImage>();
    Conversion<FloatImage, ByteImage>();
    Conversion<Int16Image, ByteImage>();
    Conversion<DoubleImage, Int32Image>();
    Conversion<Int32Image, FloatImage>();
    WideStretch();
    NoiseRow();
    return Main(argc, argv);
}
