#pragma once
// The score of one candidate of the network optimisers: a fresh classifier is built from the
// parameter vector (genes: first and second hidden size, rounded; learn rate; momentum; for
// features one selection gene each, selecting at 1 or more), trained on the training set and
// evaluated on the evaluation set:
//     1e6 x misclassified + correct answers below lowConf + the largest output error.
// The shared generator is seeded with 1 right before each classifier is built, so a vector
// scored twice against unchanged sets scores alike.

#include <memory>
#include <string>
#include <vector>

#include "genetic/fitness.h"

namespace QZ_BPN {

// 1e6 x the samples found in another class than expected + those found right with a confidence
// below lowConf + the largest output error.
double CandidateScore(const std::vector<int>& classesExp, const std::vector<int>& classesFound,
                      const std::vector<double>& confidences, double lowConf, double largestError);

// A body scores a vector over two sets of the class its image type name selects.
using FitnessBody = double (*)(const std::vector<double>& params, const std::string& imageType, void* trainSet,
                               void* evalSet, int nrEpochs, double lowConf);

// Over ClassImageSet<T>: the pixels of the training images are the inputs, each with the training
// set's pixel range cut to whole numbers ((0, 0) for a set without images).
double BPNImageFitness(const std::vector<double>& params, const std::string& imageType, void* trainCIS,
                       void* evalCIS, int nrEpochs, double lowConf);
// Over ClassFeatureSet<T>: the selection genes are installed on both sets (and kept); without a
// selected feature the score is the largest double and no classifier is built.
double BPNFeatureFitness(const std::vector<double>& params, const std::string& imageType, void* trainCFS,
                         void* evalCFS, int nrEpochs, double lowConf);

// The fitness command the engine keeps a clone of. It holds the two sets alive (they may be one
// set); maxError is not used: every call trains in full.
class BPNFitnessCmd : public QZ_GA::FitnessCmd {
public:
    BPNFitnessCmd(std::string imageType, std::shared_ptr<void> trainSet, std::shared_ptr<void> evalSet, int nrEpochs,
                  double lowConf, FitnessBody body);
    double Execute(const std::vector<double>& params, double maxError) override;
    std::unique_ptr<QZ_GA::FitnessCmd> Clone() const override;

private:
    std::string imageType;
    std::shared_ptr<void> trainSet;
    std::shared_ptr<void> evalSet;
    int nrEpochs;
    double lowConf;
    FitnessBody body;
};

}  // namespace QZ_BPN
