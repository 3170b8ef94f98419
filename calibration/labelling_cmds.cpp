// Benchmarks of the labelling: a binary image of many small squares, labelled in place.

#include <utility>

#include "calibration/benchmark_list.h"
#include "ops/blobs/label_blobs.h"

namespace QZ_Korvcore_V3::Bench {

// Squares of 6 x 6 pixels on a pitch of 10, in an Int32Image so that no strip runs out of labels
// at any size or thread count; Reset restores the binary image before every run.
class LabelBlobsCmd final : public InPlaceImagesCmd<Int32Image> {
public:
    using InPlaceImagesCmd::InPlaceImagesCmd;
    bool Init(int side) override {
        source.Resize(HeightWidth(side, side));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) source.PixelAt(x, y) = (x % 10 < 6 && y % 10 < 6) ? 1 : 0;
        return true;
    }
    void Run() override { LabelBlobs(work, Connected::EightConnected); }
};

std::vector<BenchmarkMaker> LabellingBenchmarks() {
    return {
        {OpCode::LabelBlobs, Make<LabelBlobsCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
