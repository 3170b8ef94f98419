// Benchmarks of the labelling: a binary image of many small squares, labelled in place.

#include <utility>

#include "ops/blobs/label_blobs.h"
#include "parallel/bench/benchmark_list.h"

namespace QZ_Korvcore_V3::Bench {

// Squares of 6 x 6 pixels on a pitch of 10, in an Int32Image so that no strip runs out of labels
// at any size or thread count; Reset restores the binary image before every run.
class LabelBlobsCmd final : public BenchCommand {
public:
    explicit LabelBlobsCmd(std::string name) : BenchCommand(std::move(name)) {}
    bool Init(int side) override {
        source.Resize(HeightWidth(side, side));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) source.PixelAt(x, y) = (x % 10 < 6 && y % 10 < 6) ? 1 : 0;
        return true;
    }
    void Scale(double f) override { Zoom(source, scaled, f, f); }
    void Reset() override { work = scaled; }
    void Run() override { LabelBlobs(work, Connected::EightConnected); }
    void KeepReference() override { reference = work; }
    void Verify() override {
        if (reference != work) Mismatch();
    }
    int GetNrPixels() override { return PixelCount(scaled); }
    void Free() override {
        source.Free();
        scaled.Free();
        work.Free();
        reference.Free();
    }

private:
    Int32Image source, scaled, work, reference;
};

std::vector<BenchmarkMaker> LabellingBenchmarks() {
    return {
        {OpCode::LabelBlobs, Make<LabelBlobsCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
