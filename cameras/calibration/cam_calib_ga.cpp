/*
 * Fits a camera model to measured points: a genetic engine proposes parameter vectors and each is
 * scored by how far the mapped pixels land from their world points. The engine calls back into
 * Fitness, which writes the candidate into the shared model before measuring, so the model keeps
 * changing during a run. Optimize therefore reloads the engine's solution before it computes the
 * error figures and hands out a copy.
 */
#include "cameras/calibration/cam_calib_ga.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"

namespace QZ_Korvcore_V3 {

namespace {
double Distance(const Coord3D& a, const Coord3D& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

CamCalibGA::CamCalibGA(const HeightWidth& hw, const CalibRanges& ranges, const Coord2DTab& pixelTab,
                       const Coord3DTab& worldTab, double mutationP, double deltaP, int popSize, int trace,
                       const std::string& traceFileName)
    : pixelTab(pixelTab), worldTab(worldTab) {
    model.height = hw.height;
    model.width = hw.width;
    // Plain writes to height and width leave the centre stale; copying through a temporary
    // recomputes it, whereas a direct self-assignment would be skipped.
    model = CamCalibration(model);
    if (pixelTab.size() != worldTab.size()) {
        // If this call returns, ga stays null, and SetFounder and Optimize then do nothing.
        RaiseOrDefer("CamCalibGA", "Pixel coord tab and world coord tab do not match in size");
        return;
    }
    nrParams = static_cast<int>(ranges.size());
    QZ_GA::FPParamDescTab tab(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        QZ_GA::FPParamDesc& d = tab[i];
        d.low = ranges[i].first;
        d.high = ranges[i].second;
        // A range of 0 to 50 gives a delta of 0.5 and a microDelta of 0.005.
        d.delta = (d.high - d.low) / 100;
        d.microDelta = d.delta / 100;
        d.mutationP = mutationP;
        d.deltaP = deltaP;
    }
    // Last: with popSize not 0 the engine scores its population through this object.
    ga = std::make_unique<QZ_GA::GenAlgFP>(tab, CalibFitness(this, &CamCalibGA::Fitness), popSize, trace,
                                           traceFileName);
}

CamCalibGA::~CamCalibGA() = default;

void CamCalibGA::SetParams(const std::vector<double>& params) {
    const std::size_t n = std::min(params.size(), kCalibParams.size());
    for (std::size_t i = 0; i < n; ++i) model.*kCalibParams[i] = params[i];
    model.SetRotation();
}

double CamCalibGA::Fitness(CamCalibGA& owner, const std::vector<double>& params, double maxError) {
    owner.SetParams(params);
    double sum = 0;
    for (std::size_t i = 0; i < owner.pixelTab.size(); ++i) {
        sum += Distance(owner.worldTab[i], owner.model.PixelCToWorldC(owner.pixelTab[i]));
        // Distances are not negative, so further points cannot bring the sum back under maxError.
        if (sum > maxError) break;
    }
    return sum;
}

void CamCalibGA::SetFounder(int popSize, const CamCalibration& founder) {
    if (!ga) return;
    model = founder;
    std::vector<double> params;
    params.reserve(kCalibParams.size());
    for (const auto field : kCalibParams) params.push_back(model.*field);
    ga->SetFounder(popSize, params);
}

double CamCalibGA::Optimize(int maxGenerations, double minError, double deltaError, CamCalibration& result,
                            double microP) {
    if (!ga) return 0;
    const double best = ga->Optimize(maxGenerations, minError, deltaError, microP);
    SetParams(ga->GetSolution());
    // The engine's best value is a sum: 12 over 48 points is a mean of 0.25.
    model.mean_error = best / static_cast<double>(pixelTab.size());
    model.max_error = 0;
    for (std::size_t i = 0; i < pixelTab.size(); ++i)
        model.max_error = std::max(model.max_error, Distance(worldTab[i], model.PixelCToWorldC(pixelTab[i])));
    result = model;
    return best;
}

}  // namespace QZ_Korvcore_V3
