// Labelling, boundary tracking and polygon approximation beside OpenCV, on images of many blobs:
// one disc of radius 2 ... 7 in every 16 x 16 cell, at a pseudo-random place; the labelling also
// on one comb-shaped blob over the whole image.
//   labelling: our in-place labelling of an Int32Image (its binary input copied back in every
//     run by the image assignment, on the side's threads, inside the timing) against
//     cv::connectedComponents from an 8-bit image to 32-bit labels;
//   tracking: the first pixel of every blob found by one scan, then every outer boundary traced
//     (over the blobs on several threads, as the blob analysis does) against cv::findContours
//     with RETR_EXTERNAL and CHAIN_APPROX_NONE;
//   polygon: every traced boundary approximated with tolerance 2 against cv::approxPolyDP, both
//     over the blobs on the side's threads.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <tuple>
#include <vector>

#include "bench/bench_cv.h"
#include "bench/bench_images.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/label_blobs.h"
#include "parallel/parallel_loop.h"

namespace korv_bench {
namespace {

constexpr int kCell = 16;

// 1 on the discs, 0 elsewhere, with a frame of 0 so that every blob can be traced in place.
template <class Img>
std::shared_ptr<Img> Discs(int side) {
    auto img = std::make_shared<Img>(side, side);
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int cy = 0; cy + kCell <= side; cy += kCell)
        for (int cx = 0; cx + kCell <= side; cx += kCell) {
            const int r = 2 + static_cast<int>(next() % 6);
            const int x0 = cx + 1 + r + static_cast<int>(next() % static_cast<std::uint32_t>(kCell - 2 * r - 1));
            const int y0 = cy + 1 + r + static_cast<int>(next() % static_cast<std::uint32_t>(kCell - 2 * r - 1));
            for (int y = y0 - r; y <= y0 + r; ++y)
                for (int x = x0 - r; x <= x0 + r; ++x)
                    if ((x - x0) * (x - x0) + (y - y0) * (y - y0) <= r * r && x > 0 && y > 0 && x < side - 1 &&
                        y < side - 1)
                        img->PixelAt(x, y) = 1;
        }
    return img;
}

// One blob over the whole image: a comb of one-pixel teeth two pixels apart on a spine along the
// bottom row. Every tooth starts a candidate label of its own, and the spine joins them all at the
// end: the most joining the labelling can meet.
template <class Img>
std::shared_ptr<Img> Comb(int side) {
    auto img = std::make_shared<Img>(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) img->PixelAt(x, y) = (x % 2 == 0 || y == side - 1) ? 1 : 0;
    return img;
}

// The sides the labelling is measured at: the image from well inside one core's cache to far
// beyond all of them.
const std::vector<int> kLabelSides = {256, 512, 1024, 2048, 4096};

// Our labelling of an image of Img pixels against OpenCV's into labels of as many bits.
template <class Img, std::shared_ptr<Img> (*Input)(int), std::shared_ptr<ByteImage> (*CvInput)(int)>
void Labelling(Connected connected, int cvConnectivity, const std::string& name,
               const std::vector<int>& sides = kLabelSides) {
    auto ours = [connected](int side, int) -> Body {
        auto input = Input(side), work = std::make_shared<Img>(side, side);
        return [=] {
            *work = *input;
            LabelBlobs(*work, connected);
        };
    };
    constexpr int cvLabels = sizeof(typename Img::PixelType) == 2 ? CV_16U : CV_32S;
    auto ref = [cvConnectivity](int side, int) -> Body {
        auto input = CvInput(side);
        return [=, held = input, s = MatOf(*input), d = cv::Mat(side, side, cvLabels)]() mutable {
            cv::connectedComponents(s, d, cvConnectivity, cvLabels);
        };
    };
    Compare(name, TypeName<Img>(), Ours(ours),
            {Cv(std::string("cv::connectedComponents ") + (cvConnectivity == 8 ? "8" : "4"), ref)}, sides);
}

// The labelled disc image and the chains of all its blobs.
struct Traced {
    std::shared_ptr<Int32Image> labels;
    std::vector<ChainCode> chains;
};

// The first pixel of every blob (labels come in the raster order of first pixels), then every
// boundary, over the blobs on the library's threads.
void TraceAll(const Int32Image& labels, std::vector<XYCoord>& starts, std::vector<ChainCode>& chains) {
    starts.clear();
    const int* p = labels.GetFirstPixelPtr();
    for (std::int64_t i = 0, n = labels.NrPixels(); i < n; ++i)
        if (p[i] == static_cast<int>(starts.size()) + 1)
            starts.push_back({static_cast<std::int32_t>(i % labels.GetWidth()), static_cast<std::int32_t>(i / labels.GetWidth())});
    chains.resize(starts.size());
    ParallelFor(omp_get_max_threads() > 1, static_cast<std::int64_t>(starts.size()), [&](std::int64_t b) {
        TrackBoundary(labels, static_cast<std::int32_t>(b) + 1, starts[b], chains[b]);
    });
}

std::shared_ptr<Traced> TracedDiscs(int side) {
    auto t = std::make_shared<Traced>();
    t->labels = Discs<Int32Image>(side);
    LabelBlobs(*t->labels, Connected::EightConnected);
    std::vector<XYCoord> starts;
    TraceAll(*t->labels, starts, t->chains);
    return t;
}

void Tracking() {
    auto ours = [](int side, int) -> Body {
        auto traced = TracedDiscs(side);
        auto starts = std::make_shared<std::vector<XYCoord>>();
        auto chains = std::make_shared<std::vector<ChainCode>>();
        return [=] { TraceAll(*traced->labels, *starts, *chains); };
    };
    auto ref = [](int side, int) -> Body {
        auto input = Discs<ByteImage>(side);
        return [=, held = input, s = MatOf(*input)]() mutable {
            std::vector<std::vector<cv::Point>> contours;
            cv::findContours(s, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        };
    };
    Compare("TrackBoundary (all blobs)", "Int32", Ours(ours), {Cv("cv::findContours EXTERNAL NONE", ref)});
}

void Polygons() {
    auto ours = [](int side, int) -> Body {
        auto traced = TracedDiscs(side);
        return [=] {
            const auto& chains = traced->chains;
            ParallelFor(omp_get_max_threads() > 1, static_cast<std::int64_t>(chains.size()), [&](std::int64_t b) {
                XYCoordTab vertices;
                ApproxPolygon(chains[b], 2.0, 0, vertices);
            });
        };
    };
    auto ref = [](int side, int) -> Body {
        auto input = Discs<ByteImage>(side);
        auto contours = std::make_shared<std::vector<std::vector<cv::Point>>>();
        cv::findContours(MatOf(*input), *contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        return [=] {
            cv::parallel_for_(cv::Range(0, static_cast<int>(contours->size())), [&](const cv::Range& range) {
                std::vector<cv::Point> polygon;
                for (int b = range.start; b < range.end; ++b) cv::approxPolyDP((*contours)[b], polygon, 2.0, true);
            });
        };
    };
    Compare("ApproxPolygon (all blobs)", "Int32", Ours(ours), {Cv("cv::approxPolyDP 2.0", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    Labelling<Int32Image, Discs<Int32Image>, Discs<ByteImage>>(Connected::EightConnected, 8, "LabelBlobs 8");
    Labelling<Int32Image, Discs<Int32Image>, Discs<ByteImage>>(Connected::FourConnected, 4, "LabelBlobs 4");
    // Int16 labels, whose strips' limits keep them on small images too; 4096 x 4096 holds more
    // discs than Int16 labels.
    Labelling<Int16Image, Discs<Int16Image>, Discs<ByteImage>>(Connected::EightConnected, 8, "LabelBlobs 8",
                                                               {256, 512, 1024, 2048});
    Labelling<Int32Image, Comb<Int32Image>, Comb<ByteImage>>(Connected::EightConnected, 8, "LabelBlobs 8 one comb");
    Tracking();
    Polygons();
    return Main(argc, argv);
}
