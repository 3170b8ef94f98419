// Lens views and size halving and doubling beside OpenCV: the fish-eye remap and the optical
// correction against cv::remap over ready maps of the same mapping (OpenCV's fastest form, the
// fixed-point maps of cv::convertMaps; building the maps is not timed, while ours computes the
// mapping per pixel), doubling and halving against cv::resize, the quadrant swap against a plain
// copy. The size column is the size of the result.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <tuple>

#include "bench/bench_cv.h"
#include "ops/geometry/double_halve.h"
#include "ops/geometry/fish_eye.h"
#include "ops/geometry/optical_correction.h"
#include "ops/geometry/quadrants.h"

namespace korv_bench {
namespace {

// Both sides of each comparison must use these same values: kOmega goes to FishEye and into
// FishEyeMaps, kK1 to OpticalCorrection and into OpticalMaps. Changing only one use would time two
// different mappings.
constexpr double kOmega = 0.0033;
constexpr double kK1 = 0.000001;

// The source positions of the forward fish-eye mapping (scale 1, result of the source's size).
void FishEyeMaps(int side, cv::Mat& mapX, cv::Mat& mapY) {
    mapX.create(side, side, CV_32FC1);
    mapY.create(side, side, CV_32FC1);
    // The centre lies midway between the first and last pixel, so for side 4 it is 1.5, between
    // pixels 1 and 2, and the mapping is symmetric.
    const double c = (side - 1) * 0.5;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double dy = i - c, dx = j - c, theta = kOmega * std::sqrt(dx * dx + dy * dy);
            // With an odd side the middle pixel has theta 0, and 0 / 0 would put a NaN in the map;
            // 1 is the limit of atan(theta) / theta there. The factor never exceeds 1, so source
            // positions stay inside the image: at distance 1000, theta is 3.3 and g about 0.387,
            // which reads about 387 pixels from the centre.
            const double g = theta < 1e-8 ? 1.0 : std::atan(theta) / theta;
            mapX.at<float>(i, j) = static_cast<float>(c + g * dx);
            mapY.at<float>(i, j) = static_cast<float>(c + g * dy);
        }
}

// Source positions of the optical correction: the offset from the centre is scaled by 1 - f, where
// f grows with the squared distance. At distance 500, f is 0.25 and the source lies 375 from the
// centre. Past 1000 the factor turns negative and the position crosses to the other side; past
// about 1414 it lies farther out than the result pixel and can leave the source, where cv::remap
// fills in its constant border.
void OpticalMaps(int side, cv::Mat& mapX, cv::Mat& mapY) {
    mapX.create(side, side, CV_32FC1);
    mapY.create(side, side, CV_32FC1);
    const double c = (side - 1) * 0.5;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double dy = i - c, dx = j - c, f = kK1 * (dx * dx + dy * dy);
            mapX.at<float>(i, j) = static_cast<float>(j - dx * f);
            mapY.at<float>(i, j) = static_cast<float>(i - dy * f);
        }
}

using MapMaker = void (*)(int, cv::Mat&, cv::Mat&);

// cv::remap of a side x side source through maps made by `maps`, converted to fixed point.
template <class Img>
Setup RemapRef(MapMaker maps, int interpolation) {
    return [maps, interpolation](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        cv::Mat x, y, fixed, fraction;
        maps(side, x, y);
        // The last argument must agree with the interpolation given to cv::remap: for nearest the
        // positions are rounded to whole pixels and no fraction table is needed, while bilinear
        // needs the fractions.
        cv::convertMaps(x, y, fixed, fraction, CV_16SC2, interpolation == cv::INTER_NEAREST);
        // The body names neither src nor dst, so [=] alone would not capture them; held keeps both
        // images alive as long as the body. It is mutable because d is written through.
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
            cv::remap(s, d, fixed, fraction, interpolation, cv::BORDER_CONSTANT, cv::Scalar());
        };
    };
}

template <class Img>
void FishEyeRemap() {
    using T = typename Img::PixelType;
    auto nearest = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=] { FishEye(*src, *dst, side, side, kOmega, 1.0, T{}); };
    };
    Compare("FishEye nearest", TypeName<Img>(), Ours(nearest),
            {Cv("cv::remap INTER_NEAREST", RemapRef<Img>(FishEyeMaps, cv::INTER_NEAREST))});
    // Bilinear blending is compared only for pixel types that are plain numbers; for others this
    // branch is not even instantiated.
    if constexpr (std::is_arithmetic_v<T>) {
        auto bilinear = [](int side, int) -> Body {
            auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
            return [=] {
                FishEye(*src, *dst, side, side, kOmega, 1.0, T{}, PixelInterpolation::BilinearPixelInterpolation);
            };
        };
        Compare("FishEye bilinear", TypeName<Img>(), Ours(bilinear),
                {Cv("cv::remap INTER_LINEAR", RemapRef<Img>(FishEyeMaps, cv::INTER_LINEAR))});
    }
}

template <class Img>
void OpticalRemap() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=] { OpticalCorrection(*src, *dst, kK1, 0.0, 0.0, T{}); };
    };
    Compare("OpticalCorrection", TypeName<Img>(), Ours(ours),
            {Cv("cv::remap INTER_NEAREST", RemapRef<Img>(OpticalMaps, cv::INTER_NEAREST))});
}

// Doubling a source of half the side; halving one of twice the side.
template <class Img>
void DoubleHalve() {
    auto resize = [](double factor, int interpolation) {
        return [factor, interpolation](int side, int) -> Body {
            // A factor of 2.0 gives a source of half the side, 0.5 one of twice the side.
            // Truncation matches the side / 2 used for Enlarge2 when the side is odd: 5 gives 2 in
            // both.
            const int from = static_cast<int>(side / factor);
            auto src = Pattern<Img>(from, from), dst = std::make_shared<Img>(side, side);
            return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
                // The explicit size takes precedence over the two zero scale factors, and since d
                // already has that size the result goes into the existing buffer.
                cv::resize(s, d, d.size(), 0, 0, interpolation);
            };
        };
    };
    // Each mode is paired with the OpenCV interpolation of the same kind; the flag below picks the
    // label and the peer together.
    for (auto mode : {PixelInterpolation::NearestPixelInterpolation, PixelInterpolation::BilinearPixelInterpolation}) {
        auto ours = [mode](int side, int) -> Body {
            auto src = Pattern<Img>(side / 2, side / 2), dst = std::make_shared<Img>(side, side);
            return [=] { Enlarge2(*src, *dst, mode); };
        };
        const bool nearest = mode == PixelInterpolation::NearestPixelInterpolation;
        Compare(nearest ? "Enlarge2 nearest" : "Enlarge2 averaging", TypeName<Img>(), Ours(ours),
                {nearest ? Cv("cv::resize INTER_NEAREST", resize(2.0, cv::INTER_NEAREST))
                         : Cv("cv::resize INTER_LINEAR", resize(2.0, cv::INTER_LINEAR))});
    }
    auto reduce = [](int side, int) -> Body {
        auto src = Pattern<Img>(2 * side, 2 * side), dst = std::make_shared<Img>(side, side);
        return [=] { Reduce2(*src, *dst); };
    };
    // Two peers bracket the work: INTER_NEAREST only picks pixels, while cv::pyrDown smooths with
    // a Gaussian before dropping every second row and column.
    Compare("Reduce2", TypeName<Img>(), Ours(reduce),
            {Cv("cv::resize INTER_NEAREST", resize(0.5, cv::INTER_NEAREST)),
             Cv("cv::pyrDown", [](int side, int) -> Body {
                 auto src = Pattern<Img>(2 * side, 2 * side), dst = std::make_shared<Img>(side, side);
                 return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
                     // cv::pyrDown accepts only a result size close to half the source's; the
                     // source of 2 * side meets this exactly.
                     cv::pyrDown(s, d, d.size());
                 };
             })});
}

// The copy moves the same number of pixels in their original order, so the difference between the
// two times is the cost of rearranging them.
template <class Img>
void Quadrants() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=] { SwapQuadrants(*src, *dst); };
    };
    auto copy = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable { s.copyTo(d); };
    };
    Compare("SwapQuadrants", TypeName<Img>(), Ours(ours), {Cv("Mat::copyTo", copy)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, FloatImage>{}, []<class Img>() { FishEyeRemap<Img>(); });
    ForEach(Images<ByteImage, RGB888Image>{}, []<class Img>() { OpticalRemap<Img>(); });
    // DoubleHalve has no check for arithmetic pixels, so both enlarging modes run for RGB888Image
    // too.
    ForEach(Images<ByteImage, FloatImage, RGB888Image>{}, []<class Img>() {
        DoubleHalve<Img>();
        Quadrants<Img>();
    });
    return Main(argc, argv);
}
