// Quarter turns, mirrors, rotation and the perspective warp beside OpenCV. The mirrors and axis
// mappings must give OpenCV's pixels exactly; main checks that before anything is timed.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <tuple>

#include "bench/bench_cv.h"
#include "bench/bench_warp_perspective.h"
#include "core/coordinates.h"
#include "ops/geometry/mirror_axis.h"
#include "ops/geometry/rotation.h"
#include "ops/geometry/warp.h"

namespace korv_bench {
namespace {

// Checks quarter turns and mirrors pixel by pixel against OpenCV, then sets up timing rows for
// them and for rotation and perspective warps. Two tables pair each library operation with its
// OpenCV call, and both CheckSamePixels and AxisMappings walk them, so a new entry is checked and
// timed alike. main runs the check for the listed image classes before the first Compare, and a
// difference ends the program with status 1. Rotation and Perspective are compared by time only.
struct AxisCase {
    const char* name;
    AxisMapping mapping;
    const char* cvName;
    void (*cv)(const cv::Mat& src, cv::Mat& dst);
};

// The lambdas capture nothing, so each converts to the plain function pointer of the cv field. The
// first mapping is paired with a transpose: the pixel at (x, y) moves to (y, x).
const AxisCase kAxisCases[] = {
    {"MapAxis Rotate90AndMirrorInYAxis", AxisMapping::Rotate90AndMirrorInYAxis, "cv::transpose",
     [](const cv::Mat& s, cv::Mat& d) { cv::transpose(s, d); }},
    {"MapAxis Rotate90", AxisMapping::Rotate90, "cv::rotate 90_CLOCKWISE",
     [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_CLOCKWISE); }},
    {"MapAxis Rotate270", AxisMapping::Rotate270, "cv::rotate 90_COUNTERCLOCKWISE",
     [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_COUNTERCLOCKWISE); }},
    {"MapAxis Rotate180", AxisMapping::Rotate180, "cv::rotate 180",
     [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_180); }},
    {"MapAxis MirrorInXAxis", AxisMapping::MirrorInXAxis, "cv::flip 0",
     [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 0); }},
    {"MapAxis MirrorInYAxis", AxisMapping::MirrorInYAxis, "cv::flip 1",
     [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 1); }},
};

struct MirrorCase {
    const char* name;
    MirrorOperation op;
    // OpenCV's convention: 0 reverses the order of the rows, a positive code that of the columns,
    // and a negative code both, which is a half turn.
    int flipCode;
};

const MirrorCase kMirrorCases[] = {
    {"Mirror MirrorInCentre (in place)", MirrorOperation::MirrorInCentre, -1},
    {"Mirror MirrorInXAxis (in place)", MirrorOperation::MirrorInXAxis, 0},
    {"Mirror MirrorInYAxis (in place)", MirrorOperation::MirrorInYAxis, 1},
};

// Size and type are tested first because cv::norm needs matching arrays. NORM_INF is the largest
// absolute difference, so 0 means that no element differs.
bool SameBytes(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Every mapping and mirror against OpenCV on an odd, non-square image.
template <class Img>
void CheckSamePixels() {
    // 37 rows by 53 columns: unequal sides expose a swapped width and height, and odd sides have a
    // middle row and column that an in-place mirror must handle.
    const auto src = Pattern<Img>(37, 53);
    const cv::Mat s = MatOf(*src);
    for (const AxisCase& c : kAxisCases) {
        // Starts without a size, so MapAxis has to set it; a quarter turn must come out 53 high
        // and 37 wide to pass the size test.
        Img ours;
        MapAxis(*src, ours, c.mapping);
        cv::Mat theirs;
        c.cv(s, theirs);
        if (!SameBytes(MatOf(ours), theirs)) {
            std::fprintf(stderr, "%s differs from %s for %s\n", c.name, c.cvName, TypeName<Img>().c_str());
            std::exit(1);
        }
    }
    for (const MirrorCase& c : kMirrorCases) {
        // Mirror overwrites its image, so each case works on a fresh copy and src stays intact for
        // the next one.
        Img ours(*src);
        Mirror(ours, c.op);
        cv::Mat theirs;
        cv::flip(s, theirs, c.flipCode);
        if (!SameBytes(MatOf(ours), theirs)) {
            std::fprintf(stderr, "%s differs from cv::flip for %s\n", c.name, TypeName<Img>().c_str());
            std::exit(1);
        }
    }
}

template <class Img>
void AxisMappings() {
    for (const AxisCase& c : kAxisCases) {
        // c refers to an element of a table with static lifetime, so the reference stays valid
        // even if the setup is called after the loop has ended.
        auto ours = [&c](int side, int) -> Body {
            auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
            return [=, mapping = c.mapping] { MapAxis(*src, *dst, mapping); };
        };
        auto ref = [&c](int side, int) -> Body {
            auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
            return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst), f = c.cv]() mutable { f(s, d); };
        };
        Compare(c.name, TypeName<Img>(), Ours(ours), {Cv(c.cvName, ref)});
    }
    // OpenCV flips into a second image; Mirror turns the image over in place.
    for (const MirrorCase& c : kMirrorCases) {
        auto ours = [&c](int side, int) -> Body {
            auto image = Pattern<Img>(side, side);
            // Each call mirrors the result of the one before, so the image alternates between the
            // pattern and its mirror; the amount of work stays the same.
            return [=, op = c.op] { Mirror(*image, op); };
        };
        auto ref = [&c](int side, int) -> Body {
            auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
            return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst), code = c.flipCode]() mutable {
                cv::flip(s, d, code);
            };
        };
        Compare(c.name, TypeName<Img>(), Ours(ours), {Cv("cv::flip " + std::to_string(c.flipCode), ref)});
    }
}

// A turn by 0.7 about the middle, nearest pixel, constant border.
template <class Img>
void Rotation() {
    constexpr double kPhi = 0.7;
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        return [=] { Rotate(*src, *dst, XYCoord{side / 2, side / 2}, kPhi, typename Img::PixelType{}); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = std::make_shared<Img>(side, side);
        // The map from destination to source, as Rotate forms it.
        const double c = std::cos(-kPhi), s = std::sin(-kPhi), m = side / 2;
        // The offsets keep the middle fixed: (m, m) maps to (m, m). For side 512, m is 256 and
        // destination (0, 0) maps to about (-104.7, 225.1), outside the source, so it takes the
        // border value.
        const cv::Matx23d toSource(c, -s, m - c * m + s * m, s, c, m - s * m - c * m);
        return [=, held = std::tuple(src, dst), sm = MatOf(*src), dm = MatOf(*dst)]() mutable {
            // WARP_INVERSE_MAP says that the matrix already leads from destination to source.
            // Without it OpenCV would invert the matrix and turn the image the other way.
            cv::warpAffine(sm, dm, toSource, dm.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                           cv::BORDER_CONSTANT);
        };
    };
    Compare("Rotate 0.7 nearest", TypeName<Img>(), Ours(ours), {Cv("cv::warpAffine INTER_NEAREST", ref)});
}

template <class Img>
void Perspective() {
    ComparePerspective<Img>("Warp ForwardT nearest", "cv::warpPerspective INTER_NEAREST", cv::INTER_NEAREST, [](const Img& src, Img& dst, const auto& q, int side) {
        Warp(src, dst, TransformDirection::ForwardT, q[0], q[1], q[2], q[3], side, side, typename Img::PixelType{});
    });
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    using Types = Images<ByteImage, Int16Image, FloatImage, RGB888Image>;
    ForEach(Types{}, []<class Img>() { CheckSamePixels<Img>(); });
    ForEach(Types{}, []<class Img>() {
        AxisMappings<Img>();
        Rotation<Img>();
        Perspective<Img>();
    });
    return Main(argc, argv);
}
