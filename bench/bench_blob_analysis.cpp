// Blob analysis beside OpenCV: labelling with areas, bounding boxes and centres of gravity
// against connectedComponentsWithStats on images of many blobs (ours from the byte image
// converted to Int32 labels by the library's conversion, inside the timing), and the moments with the Hu
// invariants of one large blob against moments and HuMoments.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>
#include <tuple>

#include "bench/bench_cv.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/label_blobs.h"
#include "ops/convert/convert.h"

namespace korv_bench {
namespace {

// Rectangles and crosses of varying size on a 16-pixel grid: about side^2 / 256 blobs.
std::shared_ptr<ByteImage> ManyBlobs(int side) {
    auto img = std::make_shared<ByteImage>(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int cx = x / 16, cy = y / 16, u = x % 16, v = y % 16;
            const int w = 4 + (cx * 7 + cy * 3) % 10, h = 4 + (cx * 5 + cy * 11) % 10;
            const bool rect = u < w && v < h;
            const bool cross = (cx + cy) % 3 == 0 && (u == w / 2 || v == h / 2) && u < 14 && v < 14;
            img->PixelAt(x, y) = (rect || cross) ? 1 : 0;
        }
    }
    return img;
}

// A disk filling most of the image.
std::shared_ptr<ByteImage> OneDisk(int side) {
    auto img = std::make_shared<ByteImage>(side, side);
    const double c = (side - 1) / 2.0, r = side * 0.45;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) img->PixelAt(x, y) = ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) ? 1 : 0;
    return img;
}

void LabelWithStats() {
    auto ours = [](int side, int) -> Body {
        auto src = ManyBlobs(side);
        auto lab = std::make_shared<Int32Image>(side, side);
        auto tab = std::make_shared<BlobAnalyseTab>();
        return [=] {
            Convert(*src, *lab);
            const std::int32_t n = LabelBlobs(*lab, Connected::EightConnected);
            BlobAnalysis(*lab, {BA_Area, BA_CentreOfGravity, BA_Height, BA_TopLeft, BA_Width}, n, *tab, NoSort,
                         BA_Area, 0, DefaultBlobAnalyseModifier);
        };
    };
    auto ref = [](int side, int) -> Body {
        auto src = ManyBlobs(side);
        return [=, s = MatOf(*src), labels = cv::Mat(), stats = cv::Mat(), centroids = cv::Mat()]() mutable {
            cv::connectedComponentsWithStats(s, labels, stats, centroids, 8, CV_32S);
        };
    };
    Compare("Label + area, box, centre", "Byte->Int32", Ours(ours), {Cv("cv::connectedComponentsWithStats", ref)});
}

void MomentsOfOneBlob() {
    auto ours = [](int side, int) -> Body {
        auto src = OneDisk(side);
        src->SetConnected(Connected::EightConnected);
        auto tab = std::make_shared<BlobAnalyseTab>();
        return [=] {
            BlobAnalysis(*src, {BA_CentreOfGravity, BA_Moments_xx, BA_Moments_xy, BA_Moments_yy, BA_Hu1, BA_Hu2,
                                BA_Hu3, BA_Hu4, BA_Hu5, BA_Hu6, BA_Hu7},
                         1, *tab, NoSort, BA_Area, 0, DefaultBlobAnalyseModifier);
        };
    };
    auto ref = [](int side, int) -> Body {
        auto src = OneDisk(side);
        return [=, s = MatOf(*src)]() mutable {
            const cv::Moments m = cv::moments(s, true);
            double hu[7];
            cv::HuMoments(m, hu);
        };
    };
    Compare("Moments + Hu of one blob", "Byte", Ours(ours), {Cv("cv::moments + cv::HuMoments", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    korv_bench::LabelWithStats();
    korv_bench::MomentsOfOneBlob();
    return korv_bench::Main(argc, argv);
}
