#pragma once
// CamCalibGA: fits a CamCalibration to calibration points (pixel positions measured in an image
// and the known world points they show) with the genetic algorithm. The fitness of a parameter
// vector is the sum over the points of the distance between the world point and the point the
// model maps the pixel to; the image size is given and not fitted.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cameras/calibration/cam_calibration.h"
#include "core/coordinates.h"
#include "core/image.h"
#include "genetic/fitness.h"
#include "genetic/gen_alg_fp.h"

namespace QZ_Korvcore_V3 {

class CamCalibGA;

// The engine's fitness: forwards to its owner's fitness function. The owner outlives the clone
// the engine keeps, since the owner owns the engine.
class CalibFitness : public QZ_GA::FitnessCmd {
public:
    using Function = double (*)(CamCalibGA& owner, const std::vector<double>& params, double maxError);
    CalibFitness(CamCalibGA* owner, Function function) : owner(owner), function(function) {}
    double Execute(const std::vector<double>& params, double maxError) override {
        return function(*owner, params, maxError);
    }
    std::unique_ptr<QZ_GA::FitnessCmd> Clone() const override { return std::make_unique<CalibFitness>(*this); }

private:
    CamCalibGA* owner;
    Function function;
};

// A (low, high) range per fitted parameter, in the order of kCalibParams.
using CalibRanges = std::vector<std::pair<double, double>>;

class CamCalibGA {
public:
    // Every parameter gets delta (high - low) / 100 and microDelta delta / 100. With popSize
    // not 0 the engine scores a random population at once. Tables of different lengths are
    // refused with "[CamCalibGA] Pixel coord tab and world coord tab do not match in size".
    CamCalibGA(const HeightWidth& hw, const CalibRanges& ranges, const Coord2DTab& pixelTab,
               const Coord3DTab& worldTab, double mutationP, double deltaP, int popSize, int trace,
               const std::string& traceFileName);
    virtual ~CamCalibGA();
    CamCalibGA(const CamCalibGA&) = delete;
    CamCalibGA& operator=(const CamCalibGA&) = delete;

    // The model takes over the founder (its size too) and seeds the population around it.
    void SetFounder(int popSize, const CamCalibration& founder);
    // Runs the engine; the best parameters become the model, with the mean distance
    // (best / number of points) and the largest one, and a copy of it goes to `result`.
    double Optimize(int maxGenerations, double minError, double deltaError, CamCalibration& result, double microP);
    // dx ... Tz of the model in their order (as many as given, at most fifteen); the rotation
    // follows.
    void SetParams(const std::vector<double>& params);
    // The sum of distances, stopped as soon as it passes maxError.
    static double Fitness(CamCalibGA& owner, const std::vector<double>& params, double maxError);

    const CamCalibration& Model() const { return model; }
    QZ_GA::GenAlgFP* Engine() { return ga.get(); }

private:
    int nrParams = 0;
    CamCalibration model;
    std::unique_ptr<QZ_GA::GenAlgFP> ga;
    Coord2DTab pixelTab;
    Coord3DTab worldTab;
};

}  // namespace QZ_Korvcore_V3
