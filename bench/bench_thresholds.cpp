// The thresholds beside OpenCV's nearest equivalents: the one-value threshold beside
// cv::threshold (binary), the band beside cv::inRange and cv::threshold (to zero), the
// threshold image beside cv::compare; the robust selections beside Otsu's automatic threshold
// and, for the local form, cv::adaptiveThreshold (another method: timing only). Ours work in
// place, so OpenCV writes in place where it can. The polar unrolling goes beside cv::warpPolar
// (angles down its rows, radii along them; the same number of samples).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <tuple>
#include <type_traits>

#include "bench/bench_cv.h"
#include "ops/geometry/polar_stretch.h"
#include "ops/ordinal/thresholds.h"
#include "ops/rats/robust_threshold.h"

namespace korv_bench {
namespace {

// The pattern's values run from 0 to 199; thresholds at 100 split them in halves.
template <class Img>
void Thresholds() {
    using T = typename Img::PixelType;
    const auto pattern = [](int side) { return Pattern<Img>(side, side); };

    auto simple = [=](int side, int) -> Body {
        auto image = pattern(side);
        return [=] { ThresholdSimple(*image, T(100), ObjectBrightness::BrightObject); };
    };
    // cv::threshold's binary form selects strictly above its value.
    auto cvBinary = [=](int side, int) -> Body {
        auto image = pattern(side);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
            cv::threshold(m, m, 99.5, 1.0, cv::THRESH_BINARY);
        };
    };
    Compare("ThresholdSimple", TypeName<Img>(), Ours(simple), {Cv("cv::threshold binary", cvBinary)});

    auto band = [=](int side, int) -> Body {
        auto image = pattern(side);
        return [=] { Threshold(*image, T(50), T(150)); };
    };
    auto cvInRange = [=](int side, int) -> Body {
        auto image = pattern(side);
        auto mask = std::make_shared<ByteImage>(side, side);
        return [=, held = std::tuple(image, mask), m = MatOf(*image), d = MatOf(*mask)]() mutable {
            cv::inRange(m, 50.0, 150.0, d);
        };
    };
    // The band as two passes of cv::threshold to zero, its nearest in-place form.
    auto cvToZero = [=](int side, int) -> Body {
        auto image = pattern(side);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
            cv::threshold(m, m, 49.5, 0.0, cv::THRESH_TOZERO);
            cv::threshold(m, m, 150.5, 0.0, cv::THRESH_TOZERO_INV);
        };
    };
    Compare("Threshold", TypeName<Img>(), Ours(band),
            {Cv("cv::inRange", cvInRange), Cv("cv::threshold tozero x2", cvToZero)});

    auto local = [=](int side, int) -> Body {
        auto image = pattern(side);
        auto mask = Pattern<Img>(side, side, 40, 120);
        return [=] { ThresholdLocal(*image, *mask, ObjectBrightness::DarkObject); };
    };
    auto cvCompare = [=](int side, int) -> Body {
        auto image = pattern(side);
        auto mask = Pattern<Img>(side, side, 40, 120);
        auto dest = std::make_shared<ByteImage>(side, side);
        return [=, held = std::tuple(image, mask, dest), m = MatOf(*image), t = MatOf(*mask),
                d = MatOf(*dest)]() mutable { cv::compare(m, t, d, cv::CMP_LE); };
    };
    Compare("ThresholdLocal", TypeName<Img>(), Ours(local), {Cv("cv::compare", cvCompare)});
}

// A smooth image with steps: the robust selection's edges lie on the block borders.
template <class Img>
std::shared_ptr<Img> Blocks(int side) {
    auto img = std::make_shared<Img>(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img->PixelAt(x, y) =
                static_cast<typename Img::PixelType>(((x / 32 + y / 32) % 2) * 120 + 40 + (x * 7 + y * 3) % 9);
    return img;
}

template <class Img>
void Robust() {
    using T = typename Img::PixelType;
    auto global = [](int side, int) -> Body {
        auto image = Blocks<Img>(side);
        return [=] {
            T threshold{};
            RATS(*image, T(10), threshold);
        };
    };
    auto local = [](int side, int) -> Body {
        auto image = Blocks<Img>(side);
        auto thresholds = std::make_shared<Img>();
        return [=] { RATSLocal(*image, *thresholds, T(10), 1.0, 4); };
    };
    if constexpr (std::is_same_v<T, unsigned char>) {
        auto otsu = [](int side, int) -> Body {
            auto image = Blocks<Img>(side);
            auto dest = std::make_shared<Img>(side, side);
            return [=, held = std::tuple(image, dest), m = MatOf(*image), d = MatOf(*dest)]() mutable {
                cv::threshold(m, d, 0.0, 1.0, cv::THRESH_BINARY | cv::THRESH_OTSU);
            };
        };
        Compare("RATS", TypeName<Img>(), Ours(global), {Cv("cv::threshold otsu", otsu)});
        auto adaptive = [](int side, int) -> Body {
            auto image = Blocks<Img>(side);
            auto dest = std::make_shared<Img>(side, side);
            return [=, held = std::tuple(image, dest), m = MatOf(*image), d = MatOf(*dest)]() mutable {
                cv::adaptiveThreshold(m, d, 1.0, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, side / 16 + 1, 0.0);
            };
        };
        Compare("RATSLocal", TypeName<Img>(), Ours(local), {Cv("cv::adaptiveThreshold", adaptive)});
    } else {
        Compare("RATS", TypeName<Img>(), Ours(global), {});
        Compare("RATSLocal", TypeName<Img>(), Ours(local), {});
    }
}

// side angles by side / 2 radii around the middle, a full turn.
template <class Img>
void Polar() {
    using T = typename Img::PixelType;
    for (auto [interpolation, cvFlag, name] :
         {std::tuple{PixelInterpolation::NearestPixelInterpolation, cv::INTER_NEAREST, "PolarStretch nearest"},
          std::tuple{PixelInterpolation::BilinearPixelInterpolation, cv::INTER_LINEAR, "PolarStretch bilinear"}}) {
        auto ours = [interpolation](int side, int) -> Body {
            auto image = Pattern<Img>(side, side);
            auto dest = std::make_shared<Img>();
            const Coord2D centre{side / 2.0, side / 2.0};
            return [=] { PolarStretch(*image, *dest, centre, 0.0, 0.0, side, side / 2, T(0), interpolation); };
        };
        auto ref = [flag = cvFlag](int side, int) -> Body {
            auto image = Pattern<Img>(side, side);
            auto dest = std::make_shared<Img>(side, side / 2);
            return [=, held = std::tuple(image, dest), m = MatOf(*image), d = MatOf(*dest)]() mutable {
                cv::warpPolar(m, d, d.size(), cv::Point2f(side / 2.0f, side / 2.0f), side / 2.0,
                              static_cast<int>(flag) | static_cast<int>(cv::WARP_POLAR_LINEAR));
            };
        };
        Compare(name, TypeName<Img>(), Ours(ours), {Cv("cv::warpPolar", ref)});
    }
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, FloatImage>{}, []<class Img>() {
        Thresholds<Img>();
        Robust<Img>();
        Polar<Img>();
    });
    return Main(argc, argv);
}
