#pragma once
// The network optimisers: the genetic algorithm searches a classifier's two hidden sizes, learn
// rate and momentum (and, for feature sets, the features to use), scoring every candidate by
// training a classifier on one set and evaluating it on another (see bpn_fitness.h). They hold
// their two sets alive. Each kind traces every generation to its own file in the working
// folder, which its construction empties.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"
#include "genetic/gen_alg_fp.h"

namespace QZ_BPN {

// Genes hidden1, hidden2, learn rate, momentum: low and high as given, mutationP 0.2, deltaP 0.5;
// delta and microDelta 1 when high is above 1, else (high - low) / 100 and delta / 100.
QZ_GA::FPParamDescTab MakeBPNParamDescTab(int hidden1Low, int hidden1High, int hidden2Low, int hidden2High,
                                          double learnRateLow, double learnRateHigh, double momentumLow,
                                          double momentumHigh);

template <class T>
class BPN_ImageOptimizer {
public:
    // Draws and scores popSize candidates; checks none of its arguments itself.
    BPN_ImageOptimizer(int popSize, int nrEpochs, double lowConf, std::shared_ptr<ClassImageSet<T>> trainCIS,
                       std::shared_ptr<ClassImageSet<T>> evalCIS, int hidden1Low, int hidden1High, int hidden2Low,
                       int hidden2High, double learnRateLow, double learnRateHigh, double momentumLow,
                       double momentumHigh);
    virtual ~BPN_ImageOptimizer();

    // Runs up to nrGenerations more generations; returns the generations asked for so far.
    int Optimize(int nrGenerations, double minError, double deltaError, double microP, double& fitness,
                 int& nrHiddens1, int& nrHiddens2, double& learnRate, double& momentum);
    virtual std::string GetImageType() const;

    static constexpr const char* kTraceFile = "BPN_ImageOptimizer_trace.txt";
    const QZ_GA::GenAlgFP& Engine() const { return *engine; }
    int TotalGenerations() const { return totalGenerations; }

private:
    int totalGenerations = 0;
    std::unique_ptr<QZ_GA::GenAlgFP> engine;
};

template <class T>
class BPN_FeatureOptimizer {
public:
    // selectedTab has one flag per feature of the sets; a clear flag keeps its feature out.
    BPN_FeatureOptimizer(int popSize, int nrEpochs, double lowConf, std::shared_ptr<ClassFeatureSet<T>> trainCFS,
                         std::shared_ptr<ClassFeatureSet<T>> evalCFS, int hidden1Low, int hidden1High,
                         int hidden2Low, int hidden2High, double learnRateLow, double learnRateHigh,
                         double momentumLow, double momentumHigh, const std::vector<bool>& selectedTab);
    virtual ~BPN_FeatureOptimizer();

    // As the image optimiser's, and the best selection: flag i set when gene 4 + i is 1 or more.
    int Optimize(int nrGenerations, double minError, double deltaError, double microP, double& fitness,
                 int& nrHiddens1, int& nrHiddens2, double& learnRate, double& momentum,
                 std::vector<bool>& selectedTab);
    virtual std::string GetImageType() const;

    static constexpr const char* kTraceFile = "BPN_FeatureOptimizer_trace.txt";
    const QZ_GA::GenAlgFP& Engine() const { return *engine; }
    int TotalGenerations() const { return totalGenerations; }

private:
    int totalGenerations = 0;
    std::unique_ptr<QZ_GA::GenAlgFP> engine;
};

}  // namespace QZ_BPN
