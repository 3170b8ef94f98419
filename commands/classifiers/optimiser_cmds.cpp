// The network optimisers by command: at most one image optimiser (over two class image sets)
// and one feature optimiser (over two class feature sets) at a time, each in a process-wide slot
// with the image type of its sets. Creation draws and scores the first population; each optimise
// command runs more generations of it and answers the best candidate. The optimisers hold their
// sets alive, whatever happens to the sets' names meanwhile.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "classifiers/optimisers/bpn_optimizers.h"
#include "classifiers/text_forms.h"
#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;
using QZ_BPN::operator>>;
using QZ_BPN::operator<<;

namespace {
// An optimiser of the class its image type name selects, or none.
struct OptimizerSlot {
    std::shared_ptr<void> optimizer;
    std::string imageType;
};

OptimizerSlot& ImageOptimizerSlot() {
    static OptimizerSlot slot;
    return slot;
}

OptimizerSlot& FeatureOptimizerSlot() {
    static OptimizerSlot slot;
    return slot;
}

// The words both create commands begin with, in their order.
struct OptimizerWords {
    std::int32_t popSize = 0;
    std::int32_t nrEpochs = 0;
    double lowConf = 0;
    std::string trainSet, evalSet;
    std::int32_t hidden1Low = 0, hidden1High = 0, hidden2Low = 0, hidden2High = 0;
    double learnRateLow = 0, learnRateHigh = 0, momentumLow = 0, momentumHigh = 0;
};

OptimizerWords ReadOptimizerWords(std::istream& args) {
    OptimizerWords w;
    w.popSize = ReadIntArg(args);
    w.nrEpochs = ReadIntArg(args);
    w.lowConf = ReadRealArg(args);
    w.trainSet = ReadPlainArg(args);
    w.evalSet = ReadPlainArg(args);
    w.hidden1Low = ReadIntArg(args);
    w.hidden1High = ReadIntArg(args);
    w.hidden2Low = ReadIntArg(args);
    w.hidden2High = ReadIntArg(args);
    w.learnRateLow = ReadRealArg(args);
    w.learnRateHigh = ReadRealArg(args);
    w.momentumLow = ReadRealArg(args);
    w.momentumHigh = ReadRealArg(args);
    return w;
}

// The texts of one kind of optimiser: its sets' registry and names, and its slot.
struct OptimizerKind {
    QZ_BPN::ClassSetMap& (*map)();
    const char* unknownTrain;
    const char* unknownEval;
    const char* typeMismatch;
    const char* inUse;
    OptimizerSlot& (*slot)();
};

constexpr OptimizerKind kImageOptimizer = {QZ_BPN::CISMap,  "unknown trainCIS: ",
                                           "unknown evalCIS: ", "trainCIS and evalCIS should be of same ImageType",
                                           "can only use 1 BPN_ImageOptimizer at a time", ImageOptimizerSlot};
constexpr OptimizerKind kFeatureOptimizer = {QZ_BPN::CFSMap,  "unknown trainCFS: ",
                                             "unknown evalCFS: ", "trainCFS and evalCFS should be of same ImageType",
                                             "can only use 1 BPN_FeatureOptimizer at a time", FeatureOptimizerSlot};

// The checks of a create command up to the image type's class, in their order: both sets
// found, of one image type, a type of the order, a free slot, a population of one at least.
// make(type identity) then builds the optimiser, which the slot keeps only when that succeeds.
template <class Order, class Make>
void CreateOptimizer(const OptimizerKind& kind, const OptimizerWords& w, const char* operation, Make make) {
    const QZ_BPN::ClassSetMapRec* train = QZ_BPN::FindClassSet(kind.map(), w.trainSet);
    if (train == nullptr) throw Error(operation, kind.unknownTrain + w.trainSet);
    const QZ_BPN::ClassSetMapRec* eval = QZ_BPN::FindClassSet(kind.map(), w.evalSet);
    if (eval == nullptr) throw Error(operation, kind.unknownEval + w.evalSet);
    if (train->imageType != eval->imageType) throw Error(operation, kind.typeMismatch);
    const std::string imageType = train->imageType;
    if (!QZ_BPN::ForImageTypeName(Order{}, imageType, [](auto) {}))
        throw Error(operation, "unkown imageType" + imageType);
    OptimizerSlot& slot = kind.slot();
    if (slot.optimizer) throw Error(operation, kind.inUse);
    if (w.popSize < 1) throw Error(operation, "popSize should be >= 1");
    const std::shared_ptr<void> trainSet = train->set, evalSet = eval->set;
    std::shared_ptr<void> optimizer;
    QZ_BPN::ForImageTypeName(Order{}, imageType, [&](auto type) { optimizer = make(type, trainSet, evalSet); });
    slot.optimizer = std::move(optimizer);
    slot.imageType = imageType;
}

// f(optimizer) with the slot's optimiser as the class of its image type.
template <template <class> class Optimizer, class Order, class F>
void OnSlot(OptimizerSlot& slot, const char* operation, F&& f) {
    const bool known = QZ_BPN::ForImageTypeName(Order{}, slot.imageType, [&]<class Img>(std::type_identity<Img>) {
        f(*static_cast<Optimizer<Img>*>(slot.optimizer.get()));
    });
    if (!known) throw Error(operation, "unkown imageType" + slot.imageType);
}

// The four words of an optimise command.
struct OptimizeWords {
    std::int32_t nrGenerations = 0;
    double minError = 0, deltaError = 0, microP = 0;
};

OptimizeWords ReadOptimizeWords(std::istream& args, const char* operation) {
    OptimizeWords w;
    w.nrGenerations = ReadIntArg(args);
    w.minError = ReadRealArg(args);
    w.deltaError = ReadRealArg(args);
    w.microP = ReadRealArg(args);
    CheckArgs(args, operation);
    return w;
}

// The best candidate: fitness, the two hidden sizes, rate and momentum.
struct BestCandidate {
    double fitness = 0;
    int nrHiddens1 = 0, nrHiddens2 = 0;
    double learnRate = 0, momentum = 0;
};

void WriteBestCandidate(std::ostream& reply, const BestCandidate& b) {
    reply << b.fitness << ' ' << b.nrHiddens1 << ' ' << b.nrHiddens2 << ' ' << b.learnRate << ' ' << b.momentum;
}

// The slot's optimiser goes; an empty slot is no error.
template <template <class> class Optimizer, class Order>
void EmptySlot(OptimizerSlot& slot, const char* operation) {
    if (!slot.optimizer) return;
    OnSlot<Optimizer, Order>(slot, operation, [](auto&) {});
    slot.optimizer.reset();
    slot.imageType.clear();
}

void CreateImageOptimizerCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "CreateImageOptimizer";
    const OptimizerWords w = ReadOptimizerWords(args);
    CheckArgs(args, kOperation);
    CreateOptimizer<QZ_BPN::CISImageOrder>(
        kImageOptimizer, w, kOperation,
        [&]<class Img>(std::type_identity<Img>, const std::shared_ptr<void>& train, const std::shared_ptr<void>& eval) {
            return std::make_shared<QZ_BPN::BPN_ImageOptimizer<Img>>(
                w.popSize, w.nrEpochs, w.lowConf, std::static_pointer_cast<QZ_BPN::ClassImageSet<Img>>(train),
                std::static_pointer_cast<QZ_BPN::ClassImageSet<Img>>(eval), w.hidden1Low, w.hidden1High,
                w.hidden2Low, w.hidden2High, w.learnRateLow, w.learnRateHigh, w.momentumLow, w.momentumHigh);
        });
}

// The optimisation is timed.
void ImageOptimizeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "ImageOptimize";
    const OptimizeWords w = ReadOptimizeWords(args, kOperation);
    OptimizerSlot& slot = ImageOptimizerSlot();
    if (!slot.optimizer) throw Error(kOperation, "ImageOptimizer is NOT created");
    OnSlot<QZ_BPN::BPN_ImageOptimizer, QZ_BPN::CISImageOrder>(slot, kOperation, [&](auto& optimizer) {
        BestCandidate b;
        {
            const TimerBracket timed(*ws);
            optimizer.Optimize(w.nrGenerations, w.minError, w.deltaError, w.microP, b.fitness, b.nrHiddens1,
                               b.nrHiddens2, b.learnRate, b.momentum);
        }
        WriteBestCandidate(reply, b);
    });
}

void DeleteImageOptimizerCmd(std::istream&, std::ostream&, KorvsysCmdInt*) {
    EmptySlot<QZ_BPN::BPN_ImageOptimizer, QZ_BPN::CISImageOrder>(ImageOptimizerSlot(), "DeleteImageOptimizer");
}

// The selection word is read by its own reader, which fails for any earlier word missing too.
void CreateFeatureOptimizerCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "CreateFeatureOptimizer";
    const OptimizerWords w = ReadOptimizerWords(args);
    std::vector<bool> selectedTab;
    args >> selectedTab;
    CheckArgs(args, kOperation);
    CreateOptimizer<QZ_BPN::CFSImageOrder>(
        kFeatureOptimizer, w, kOperation,
        [&]<class Img>(std::type_identity<Img>, const std::shared_ptr<void>& train, const std::shared_ptr<void>& eval) {
            return std::make_shared<QZ_BPN::BPN_FeatureOptimizer<Img>>(
                w.popSize, w.nrEpochs, w.lowConf, std::static_pointer_cast<QZ_BPN::ClassFeatureSet<Img>>(train),
                std::static_pointer_cast<QZ_BPN::ClassFeatureSet<Img>>(eval), w.hidden1Low, w.hidden1High,
                w.hidden2Low, w.hidden2High, w.learnRateLow, w.learnRateHigh, w.momentumLow, w.momentumHigh,
                selectedTab);
        });
}

// Not timed; the answer ends with the best candidate's selection after a blank.
void FeatureOptimizeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "FeatureOptimize";
    const OptimizeWords w = ReadOptimizeWords(args, kOperation);
    OptimizerSlot& slot = FeatureOptimizerSlot();
    if (!slot.optimizer) throw Error(kOperation, "FeatureOptimizer is NOT created");
    OnSlot<QZ_BPN::BPN_FeatureOptimizer, QZ_BPN::CFSImageOrder>(slot, kOperation, [&](auto& optimizer) {
        BestCandidate b;
        std::vector<bool> selection;
        optimizer.Optimize(w.nrGenerations, w.minError, w.deltaError, w.microP, b.fitness, b.nrHiddens1, b.nrHiddens2,
                           b.learnRate, b.momentum, selection);
        WriteBestCandidate(reply, b);
        reply << ' ' << selection;
    });
}

void DeleteFeatureOptimizerCmd(std::istream&, std::ostream&, KorvsysCmdInt*) {
    EmptySlot<QZ_BPN::BPN_FeatureOptimizer, QZ_BPN::CFSImageOrder>(FeatureOptimizerSlot(), "DeleteFeatureOptimizer");
}
}  // namespace

CmdIntRows OptimiserCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"bpn_createimageoptimizer", CreateImageOptimizerCmd,
         "<popSize> <nrEpochs> <lowConf> <trainCIS> <evalCIS> <hidden1Low> <hidden1High> <hidden2Low> <hidden2High> "
         "<learnRateLow> <learnRateHigh> <momentumLow> <momentumHigh>"},
        {"bpn_imageoptimize", ImageOptimizeCmd, "<nrGenerations> <minError> <deltaError> <microP>"},
        {"bpn_deleteimageoptimizer", DeleteImageOptimizerCmd, ""},
        {"bpn_createfeatureoptimizer", CreateFeatureOptimizerCmd,
         "<popSize> <nrEpochs> <lowConf> <trainCIS> <evalCIS> <hidden1Low> <hidden1High> <hidden2Low> <hidden2High> "
         "<learnRateLow> <learnRateHigh> <momentumLow> <momentumHigh> <selectedTab>"},
        {"bpn_featureoptimize", FeatureOptimizeCmd, "<nrGenerations> <minError> <deltaError> <microP>"},
        {"bpn_deletefeatureoptimizer", DeleteFeatureOptimizerCmd, ""},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
