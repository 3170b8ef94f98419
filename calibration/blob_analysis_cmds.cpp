// Benchmarks of the blob analysis: the corner triangles of a ramp's tiles, labelled once per
// scale, measured without sorting.

#include "calibration/benchmark_list.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blob_analysis/blob_tables.h"
#include "ops/blobs/label_blobs.h"
#include "ops/ordinal/thresholds.h"

namespace QZ_Korvcore_V3::Bench {

// Records agree within a relative 0.001 of the reference's values; tables of other lengths never.
struct TablesDiffer {
    bool operator()(const BlobAnalyseTab& reference, const BlobAnalyseTab& value) const {
        return !BlobAnalyseTabEqual(reference, value, 0.001);
    }
};

class BlobAnalysisCmd final : public ValueCmd<BlobAnalyseTab, TablesDiffer> {
public:
    BlobAnalysisCmd(std::string name, BlobAnalyseSet features)
        : ValueCmd(std::move(name), TestImage{1, {32, 32, 255.0}}), features_(std::move(features)) {}
    bool Init(int side) override {
        set = features_;
        return ValueCmd::Init(side);
    }
    void Scale(double f) override {
        ValueCmd::Scale(f);
        Threshold<short>(scaled, 400, 510);
        nrBlobs = LabelBlobs(scaled, Connected::EightConnected);
    }
    void Run() override {
        BlobAnalysis(scaled, set, nrBlobs, value, NoSort, BA_Area, static_cast<int>(UseXOrY::UseX),
                     DefaultBlobAnalyseModifier);
    }
    void Free() override {
        set.clear();
        value.clear();
        reference.clear();
        ValueCmd::Free();
    }

private:
    BlobAnalyseSet features_;  // what Init makes the feature set from
    BlobAnalyseSet set;
    std::int32_t nrBlobs = 0;
};

template <BlobAnalyse... Features>
std::unique_ptr<BenchCommand> MakeBlobAnalysis(std::string name) {
    return std::make_unique<BlobAnalysisCmd>(std::move(name), BlobAnalyseSet{Features...});
}

std::vector<BenchmarkMaker> BlobAnalysisBenchmarks() {
    return {
        {OpCode::BACalcBasic, MakeBlobAnalysis<BA_Area>},
        {OpCode::BACalcBasicExtremes, MakeBlobAnalysis<BA_Area, BA_TopMostLeft>},
        {OpCode::BAWeightedCoG, MakeBlobAnalysis<BA_Area, BA_WeightedCoG>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
