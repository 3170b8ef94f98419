// Removal of blobs by a feature expression beside removal by the equivalent feature range (no
// OpenCV operation selects blobs by a feature): the parse once per call and the evaluation per
// blob are the whole difference.
#include <memory>

#include "bench/bench_table.h"
#include "core/image_classes.h"
#include "ops/blob_analysis/blob_removal.h"

namespace korv_bench {
namespace {

using QZ_Korvcore_V3::BA_Area;
using QZ_Korvcore_V3::Int16Image;
using QZ_Korvcore_V3::Connected;
using QZ_Korvcore_V3::DefaultBlobAnalyseModifier;
using QZ_Korvcore_V3::UseXOrY;

// Rectangles of 3..22 by 3..22 pixels on a 45-pixel grid: about 2000 blobs on 2048 x 2048, the
// last column and row cut by the border.
std::shared_ptr<Int16Image> GridOfBlobs(int side) {
    auto img = std::make_shared<Int16Image>(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int cx = x / 45, cy = y / 45, u = x % 45, v = y % 45;
            const int w = 3 + (cx * 7 + cy * 3) % 20, h = 3 + (cx * 5 + cy * 11) % 20;
            img->PixelAt(x, y) = (u < w && v < h) ? 1 : 0;
        }
    }
    return img;
}

// The timed body: a fresh copy of the blobs, then the removal.
template <class Remove>
Setup RemovalSetup(Remove remove) {
    return [remove](int side, int) -> Body {
        auto src = GridOfBlobs(side);
        auto work = std::make_shared<Int16Image>(side, side);
        return [=] {
            *work = *src;
            remove(*work);
        };
    };
}

void RemovalByExpressionAndByRange() {
    const Side byExpression = Ours(RemovalSetup([](Int16Image& image) {
        QZ_Korvcore_V3::RemoveBlobsExp(image, Connected::EightConnected, "( Area >= 100 ) and ( Area <= 400 )",
                                       DefaultBlobAnalyseModifier);
    }));
    const Side byRange{"range", OurThreads, RemovalSetup([](Int16Image& image) {
                           QZ_Korvcore_V3::RemoveBlobs(image, Connected::EightConnected, BA_Area, 100, 400,
                                                       UseXOrY::UseX, DefaultBlobAnalyseModifier);
                       })};
    Compare("RemoveBlobs expression vs range", "Int16", byExpression, {byRange}, {2048});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    korv_bench::RemovalByExpressionAndByRange();
    return korv_bench::Main(argc, argv);
}
