/*
 * Sets up a genetic search for the hidden sizes, learn rate and momentum of a network, and for
 * features also for the inputs to use. A constructor describes the genes, wraps the two sets in a
 * BPNFitnessCmd and gives both to the engine; Optimize then runs the engine through Run and
 * decodes its best vector. The gene order is a contract with the fitness bodies, which read the
 * genes by the same indexes: 0 and 1 the sizes, 2 the rate, 3 the momentum, from 4 on the
 * selection. Both optimisers add up the generations over repeated Optimize calls.
 */
#include "classifiers/optimisers/bpn_optimizers.h"

#include <algorithm>
#include <limits>

#include "classifiers/optimisers/bpn_fitness.h"
#include "classifiers/sets/set_image_types.h"
#include "base/numeric_cast.h"
#include "core/image_type_names.h"

namespace QZ_BPN {

namespace {
// The upper limit picks the steps. Above 1 both are 1, which suits node counts: 5 to 20 gives 1
// and 1. Otherwise they are a hundredth of the range and a hundredth of that: 0.1 to 0.9 gives
// 0.008 and 0.00008. A limit of exactly 1.0 still takes the fine steps, and equal limits up to 1
// give steps of 0.
QZ_GA::FPParamDesc StepRuleGene(double low, double high) {
    const double delta = high > 1.0 ? 1.0 : (high - low) / 100;
    const double microDelta = high > 1.0 ? 1.0 : delta / 100;
    return {low, high, delta, microDelta, 0.2, 0.5};
}

// Goes from the pixel type to the registered name; the fitness bodies are looked up by this text.
template <class T>
std::string TypeName() {
    return std::string(QZ_Korvcore_V3::ImageTypeName(QZ_Korvcore_V3::kImageTypeOf<typename T::PixelType>));
}

// One Optimize call of either kind: the engine's run, the count of generations asked for
// (saturating, so absurd requests cannot overflow it) and the best vector decoded: the hidden
// sizes truncated, rate and momentum as they are. The whole best vector is returned.
std::vector<double> Run(QZ_GA::GenAlgFP& engine, int& totalGenerations, int nrGenerations, double minError,
                        double deltaError, double microP, double& fitness, int& nrHiddens1, int& nrHiddens2,
                        double& learnRate, double& momentum) {
    // Runs before any output or the total is written, so an exception from the engine leaves the
    // caller's values as they were.
    const double best = engine.Optimize(nrGenerations, minError, deltaError, microP);
    // Added in 64 bits and then clamped: 2147483000 + 1000 becomes 2147483647 instead of wrapping.
    const long long total = static_cast<long long>(totalGenerations) + nrGenerations;
    totalGenerations = static_cast<int>(std::clamp<long long>(total, std::numeric_limits<int>::min(),
                                                              std::numeric_limits<int>::max()));
    std::vector<double> solution = engine.GetSolution();
    // Guarantees the four fixed genes, with 0 for a missing one. The reads below need them, and so
    // does the feature optimiser, which subtracts 4 from the size.
    solution.resize(std::max<std::size_t>(solution.size(), 4));
    fitness = best;
    nrHiddens1 = QZ_Korvcore_V3::TruncToInt32(solution[0]);
    nrHiddens2 = QZ_Korvcore_V3::TruncToInt32(solution[1]);
    learnRate = solution[2];
    momentum = solution[3];
    return solution;
}
}  // namespace

// The order of the entries is the gene order. The whole-number limits of the hidden sizes become
// doubles, as all genes are.
QZ_GA::FPParamDescTab MakeBPNParamDescTab(int hidden1Low, int hidden1High, int hidden2Low, int hidden2High,
                                          double learnRateLow, double learnRateHigh, double momentumLow,
                                          double momentumHigh) {
    return {StepRuleGene(hidden1Low, hidden1High), StepRuleGene(hidden2Low, hidden2High),
            StepRuleGene(learnRateLow, learnRateHigh), StepRuleGene(momentumLow, momentumHigh)};
}

template <class T>
BPN_ImageOptimizer<T>::BPN_ImageOptimizer(int popSize, int nrEpochs, double lowConf,
                                          std::shared_ptr<ClassImageSet<T>> trainCIS,
                                          std::shared_ptr<ClassImageSet<T>> evalCIS, int hidden1Low, int hidden1High,
                                          int hidden2Low, int hidden2High, double learnRateLow, double learnRateHigh,
                                          double momentumLow, double momentumHigh) {
    const QZ_GA::FPParamDescTab tab = MakeBPNParamDescTab(hidden1Low, hidden1High, hidden2Low, hidden2High,
                                                          learnRateLow, learnRateHigh, momentumLow, momentumHigh);
    // A local is enough, because the engine works with its own clone. The clone shares ownership
    // of the sets, which keeps them alive as long as the engine. The body has to be the image one,
    // since the sets are passed on without their type.
    const BPNFitnessCmd fitness(GetImageType(), std::move(trainCIS), std::move(evalCIS), nrEpochs, lowConf,
                                BPNImageFitness);
    engine = std::make_unique<QZ_GA::GenAlgFP>(tab, fitness, popSize, popSize, kTraceFile);
}

template <class T>
BPN_ImageOptimizer<T>::~BPN_ImageOptimizer() = default;

template <class T>
int BPN_ImageOptimizer<T>::Optimize(int nrGenerations, double minError, double deltaError, double microP,
                                    double& fitness, int& nrHiddens1, int& nrHiddens2, double& learnRate,
                                    double& momentum) {
    // The returned vector is dropped: for images its four genes have already come back through the
    // references.
    Run(*engine, totalGenerations, nrGenerations, minError, deltaError, microP, fitness, nrHiddens1, nrHiddens2,
        learnRate, momentum);
    // The total over all calls on this object, not the count of this call.
    return totalGenerations;
}

template <class T>
std::string BPN_ImageOptimizer<T>::GetImageType() const {
    return TypeName<T>();
}

template <class T>
BPN_FeatureOptimizer<T>::BPN_FeatureOptimizer(int popSize, int nrEpochs, double lowConf,
                                              std::shared_ptr<ClassFeatureSet<T>> trainCFS,
                                              std::shared_ptr<ClassFeatureSet<T>> evalCFS, int hidden1Low,
                                              int hidden1High, int hidden2Low, int hidden2High, double learnRateLow,
                                              double learnRateHigh, double momentumLow, double momentumHigh,
                                              const std::vector<bool>& selectedTab) {
    // Starts with the same four genes as the image optimiser; the selection genes must be appended
    // behind them.
    QZ_GA::FPParamDescTab tab = MakeBPNParamDescTab(hidden1Low, hidden1High, hidden2Low, hidden2High, learnRateLow,
                                                    learnRateHigh, momentumLow, momentumHigh);
    // A feature that is switched off still gets a gene, so feature i stays at index 4 + i. Its
    // range of 0 to 0 holds it below the selecting value 1.0, while a range of 0 to 2 lets the
    // search go to either side of it.
    for (bool selected : selectedTab)
        tab.push_back(selected ? QZ_GA::FPParamDesc{0, 2, 1, 1, 0.2, 0.5} : QZ_GA::FPParamDesc{0, 0, 0, 0, 0, 0});
    // The feature body is the counterpart of these sets; it casts them back to ClassFeatureSet of
    // the type named here.
    const BPNFitnessCmd fitness(GetImageType(), std::move(trainCFS), std::move(evalCFS), nrEpochs, lowConf,
                                BPNFeatureFitness);
    engine = std::make_unique<QZ_GA::GenAlgFP>(tab, fitness, popSize, popSize, kTraceFile);
}

template <class T>
BPN_FeatureOptimizer<T>::~BPN_FeatureOptimizer() = default;

template <class T>
int BPN_FeatureOptimizer<T>::Optimize(int nrGenerations, double minError, double deltaError, double microP,
                                      double& fitness, int& nrHiddens1, int& nrHiddens2, double& learnRate,
                                      double& momentum, std::vector<bool>& selectedTab) {
    const std::vector<double> solution = Run(*engine, totalGenerations, nrGenerations, minError, deltaError, microP,
                                             fitness, nrHiddens1, nrHiddens2, learnRate, momentum);
    // Cannot wrap, as Run returns at least four genes. The caller's table is resized to one entry
    // per feature gene, whatever its size was.
    selectedTab.resize(solution.size() - 4);
    // The same threshold as in the fitness body, so the reported selection is the one that was
    // scored: 0.99 is off, 1.0 is on.
    for (std::size_t i = 0; i < selectedTab.size(); ++i) selectedTab[i] = solution[4 + i] >= 1.0;
    return totalGenerations;
}

template <class T>
std::string BPN_FeatureOptimizer<T>::GetImageType() const {
    return TypeName<T>();
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here. A type added to the list also needs a row in the fitness code's table
// of bodies, or its candidates cannot be scored.
#define KORV_INSTANTIATE(Img)                  \
    template class BPN_ImageOptimizer<Img>; \
    template class BPN_FeatureOptimizer<Img>;
KORV_FOR_EACH_CLASS_SET_IMAGE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN
