// Distance transforms beside cv::distanceTransform on a binary 8-bit image: objects of 1 with a
// zero pixel at a pseudo-random place in every 32 x 32 cell, so distances run up to about 40
// pixels. Our transforms work in place, so each of our runs first copies the binary input back
// (a memcpy, inside the timing); OpenCV writes a separate result.
//   DistanceT FourConnected / EightConnected  against DIST_L1 / DIST_C, DIST_MASK_3, 8-bit result;
//   EuclideanDistanceT 3x3 / 5x5 / 7x7        against DIST_L2 with DIST_MASK_3 / 5 / 5, float result;
//   ExactDistanceT                            against DIST_L2 with DIST_MASK_PRECISE, float result;
//   VectorDistanceT (complex float offsets)   against DIST_L2, DIST_MASK_PRECISE with the labels of
//                                             the nearest zero pixels (DIST_LABEL_PIXEL).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>
#include <tuple>

#include "bench/bench_cv.h"
#include "ops/blob_analysis/vector_distance.h"
#include "ops/blobs/distance_transform.h"

namespace korv_bench {
namespace {

constexpr int kSpacing = 32;
const std::vector<int> kDistanceSides = {2048};

std::shared_ptr<ByteImage> Specks(int side) {
    auto img = std::make_shared<ByteImage>(side, side);
    std::memset(img->GetFirstPixelPtr(), 1, static_cast<std::size_t>(img->NrPixels()));
    std::uint32_t state = 12345;
    for (int cy = 0; cy < side; cy += kSpacing)
        for (int cx = 0; cx < side; cx += kSpacing) {
            state = state * 1664525u + 1013904223u;
            const int x = cx + static_cast<int>((state >> 8) % kSpacing), y = cy + static_cast<int>((state >> 20) % kSpacing);
            if (x < side && y < side) img->PixelAt(x, y) = 0;
        }
    return img;
}

// Our in-place transform on a fresh copy of the input in every run.
template <class Op>
Side OursInPlace(Op op) {
    return Ours([=](int side, int) -> Body {
        auto src = Specks(side), work = std::make_shared<ByteImage>(side, side);
        return [=] {
            std::memcpy(work->GetFirstPixelPtr(), src->GetFirstPixelPtr(), static_cast<std::size_t>(src->NrPixels()));
            op(*work);
        };
    });
}

Side CvDistance(const char* name, int distanceType, int maskSize, int dstType) {
    return Cv(name, [=](int side, int) -> Body {
        auto src = Specks(side);
        return [=, s = MatOf(*src), d = cv::Mat()]() mutable { cv::distanceTransform(s, d, distanceType, maskSize, dstType); };
    });
}

void Distances() {
    Compare("DistanceT FourConnected", "Byte",
            OursInPlace([](ByteImage& img) { DistanceT(img, Connected::FourConnected); }),
            {CvDistance("cv::distanceTransform L1 3", cv::DIST_L1, cv::DIST_MASK_3, CV_8U)}, kDistanceSides);
    Compare("DistanceT EightConnected", "Byte",
            OursInPlace([](ByteImage& img) { DistanceT(img, Connected::EightConnected); }),
            {CvDistance("cv::distanceTransform C 3", cv::DIST_C, cv::DIST_MASK_3, CV_8U)}, kDistanceSides);
    const std::tuple<EDTMask, const char*, int> masks[] = {
        {EDTMask::EDTMask3x3, "EuclideanDistanceT 3x3", cv::DIST_MASK_3},
        {EDTMask::EDTMask5x5, "EuclideanDistanceT 5x5", cv::DIST_MASK_5},
        {EDTMask::EDTMask7x7, "EuclideanDistanceT 7x7", cv::DIST_MASK_5},
    };
    for (const auto& [mask, name, cvMask] : masks)
        Compare(name, "Byte",
                OursInPlace([mask](ByteImage& img) { EuclideanDistanceT(img, mask, EDTScale::NoScaleEDT, 10, 1); }),
                {CvDistance(cvMask == cv::DIST_MASK_3 ? "cv::distanceTransform L2 3" : "cv::distanceTransform L2 5",
                            cv::DIST_L2, cvMask, CV_32F)},
                kDistanceSides);
    Compare("ExactDistanceT", "Byte", OursInPlace([](ByteImage& img) { ExactDistanceT(img, 1); }),
            {CvDistance("cv::distanceTransform L2 precise", cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F)},
            kDistanceSides);
    Compare("VectorDistanceT", "Byte",
            Ours([](int side, int) -> Body {
                auto src = Specks(side);
                auto dest = std::make_shared<ComplexFloatImage>(side, side);
                return [=] { VectorDistanceT(*src, *dest); };
            }),
            {Cv("cv::distanceTransform L2 precise labels", [](int side, int) -> Body {
                auto src = Specks(side);
                return [=, s = MatOf(*src), d = cv::Mat(), l = cv::Mat()]() mutable {
                    cv::distanceTransform(s, d, l, cv::DIST_L2, cv::DIST_MASK_PRECISE, cv::DIST_LABEL_PIXEL);
                };
            })},
            kDistanceSides);
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    korv_bench::Distances();
    return korv_bench::Main(argc, argv);
}
