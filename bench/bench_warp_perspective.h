#pragma once
// A quadrilateral inside the source straightened into the whole destination: one of our warps
// beside cv::warpPerspective with the same corners and the matching interpolation.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <memory>
#include <tuple>

#include "bench/bench_cv.h"
#include "core/coordinates.h"

namespace korv_bench {

inline std::array<QZ_Korvcore_V3::Coord2D, 4> PerspectiveCorners(int side) {
    const double s = side;
    return {QZ_Korvcore_V3::Coord2D{0.05 * s, 0.1 * s}, QZ_Korvcore_V3::Coord2D{0.9 * s, 0.02 * s},
            QZ_Korvcore_V3::Coord2D{0.1 * s, 0.95 * s}, QZ_Korvcore_V3::Coord2D{0.97 * s, 0.85 * s}};
}

// warp(src, dest, corners, side) runs our side; cvInterpolation is OpenCV's matching flag.
template <class Img, class Warp>
void ComparePerspective(const char* name, const char* cvName, int cvInterpolation, Warp warp) {
    auto ours = [warp](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        const auto q = PerspectiveCorners(side);
        return [=] { warp(*src, *dst, q, side); };
    };
    auto ref = [cvInterpolation](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        const auto q = PerspectiveCorners(side);
        const float last = static_cast<float>(side - 1);
        const cv::Point2f from[] = {{0, 0}, {last, 0}, {0, last}, {last, last}};
        cv::Point2f to[4];
        for (int i = 0; i < 4; ++i) to[i] = cv::Point2f(static_cast<float>(q[i].x), static_cast<float>(q[i].y));
        const cv::Mat toSource = cv::getPerspectiveTransform(from, to);
        return [=, held = std::tuple(src, dst), sm = MatOf(*src), dm = MatOf(*dst)]() mutable {
            cv::warpPerspective(sm, dm, toSource, dm.size(), cvInterpolation | cv::WARP_INVERSE_MAP,
                                cv::BORDER_CONSTANT);
        };
    };
    Compare(name, TypeName<Img>(), Ours(ours), {Cv(cvName, ref)});
}

}  // namespace korv_bench
