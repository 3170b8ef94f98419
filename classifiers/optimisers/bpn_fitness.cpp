/*
 * Scores a parameter vector by training a network with it and counting the mistakes on a second
 * set. The sets travel as void pointers beside an image type name; FindBodies maps the name to a
 * row of kBodies, whose functions cast the pointers back. Nothing checks that name and sets agree,
 * so the caller must pair them correctly. Both bodies take the same path: decode the genes, seed,
 * build, train, evaluate, and hand the answers to CandidateScore. BPNFitnessCmd binds all
 * arguments but the vector, so that the engine needs to supply nothing else.
 */
#include "classifiers/optimisers/bpn_fitness.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "classifiers/bpn/bpn_image_classifier.h"
#include "classifiers/nn_error.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"
#include "base/numeric_cast.h"
#include "base/random.h"
#include "core/image_classes.h"

namespace QZ_BPN {

using QZ_Korvcore_V3::ByteImage;
using QZ_Korvcore_V3::DoubleImage;
using QZ_Korvcore_V3::FloatImage;
using QZ_Korvcore_V3::HSV161616Image;
using QZ_Korvcore_V3::HSV888Image;
using QZ_Korvcore_V3::Int16Image;
using QZ_Korvcore_V3::Int32Image;
using QZ_Korvcore_V3::Int8Image;
using QZ_Korvcore_V3::RGB161616Image;
using QZ_Korvcore_V3::RGB888Image;
using QZ_Korvcore_V3::YUV161616Image;
using QZ_Korvcore_V3::YUV888Image;

namespace {
// A hidden size gene: 0.5 added, then truncated toward zero.
int HiddenSize(double gene) { return QZ_Korvcore_V3::TruncToInt32(gene + 0.5); }

// Inside a parallel region Fail records the error and returns; the 0 then stands in for the gene
// until the region's opener deals with the error.
double GeneAt(const std::vector<double>& params, std::size_t i, const char* operation) {
    if (i < params.size()) return params[i];
    Fail(operation, "parameter vector has no gene " + std::to_string(i));
    return 0;
}

constexpr const char* kImageOperation = "BPN_ImageOptimizer::BPNImageFitness";
constexpr const char* kFeatureOperation = "BPNFeatureFitness::BPNImageFitness";

// T must be the image type both sets were made with, as the casts from void are unchecked. The
// sets are only read here, unlike in FeatureFitness.
template <class T>
double ImageFitness(const std::vector<double>& params, void* trainSet, void* evalSet, int nrEpochs, double lowConf) {
    const auto& train = *static_cast<const ClassImageSet<T>*>(trainSet);
    const auto& eval = *static_cast<const ClassImageSet<T>*>(evalSet);
    // A gene of 7.6 becomes 8.1 and then 8 nodes; 7.4 becomes 7.9 and then 7.
    const int hidden1 = HiddenSize(GeneAt(params, 0, kImageOperation));
    const int hidden2 = HiddenSize(GeneAt(params, 1, kImageOperation));
    // Widened before the multiplication: 50000 x 50000 pixels would not fit 32 bits.
    const std::int64_t nrPixels = static_cast<std::int64_t>(train.GetImageHeight()) * train.GetImageWidth();
    const int nrClasses = static_cast<int>(train.GetClassTab().size());
    // A set without images still holds its start range, which no whole number represents.
    const bool empty = train.TotalNrOfImages() == 0;
    // Cut toward zero, so a range of -1.5 to 254.7 becomes -1 to 254.
    const double minInput = empty ? 0 : std::trunc(train.GetMinPixel());
    const double maxInput = empty ? 0 : std::trunc(train.GetMaxPixel());
    QZ_Util::RandomSeed(1);
    BPN_ImageClassifier<T> classifier(nrPixels, hidden1, hidden2, nrClasses, NoBias, minInput, maxInput);
    std::vector<T> images;
    std::vector<int> classIds;
    train.GetImagesAndClassIds(images, classIds);
    double avgError = 0;
    classifier.TrainImageSet(nrEpochs, GeneAt(params, 2, kImageOperation), GeneAt(params, 3, kImageOperation), images,
                             classIds, avgError);
    std::vector<int> expected, found;
    // CandidateScore compares by index, so GetClassIdTab has to list the samples in the same order
    // as GetImagesAndClassIds. The image and id vectors of the training are reused; the ids
    // fetched with the evaluation images are not needed further.
    eval.GetClassIdTab(expected);
    eval.GetImagesAndClassIds(images, classIds);
    std::vector<double> confidences;
    std::vector<std::vector<double>> outputs;
    double meanError = 0;
    // The returned largest error goes into the score; meanError, like avgError above, is just an
    // output the call requires.
    const double largest = classifier.EvaluateImageSet(images, expected, found, confidences, outputs, meanError);
    return CandidateScore(expected, found, confidences, lowConf, largest);
}

// The sets are not const because the selection is installed on them before anything is read from
// them.
template <class T>
double FeatureFitness(const std::vector<double>& params, void* trainSet, void* evalSet, int nrEpochs, double lowConf) {
    auto& train = *static_cast<ClassFeatureSet<T>*>(trainSet);
    auto& eval = *static_cast<ClassFeatureSet<T>*>(evalSet);
    // Selection gene i sits at index 4 + i, behind the two sizes, the rate and the momentum. A
    // vector of four genes or fewer gives an empty selection.
    std::vector<bool> selection(params.size() > 4 ? params.size() - 4 : 0);
    for (std::size_t i = 0; i < selection.size(); ++i) selection[i] = params[4 + i] >= 1.0;
    // Must come before the reads of the selected count, ranges and features, which depend on it.
    // Both sets get the same selection so that the evaluation inputs match the inputs the network
    // was built for.
    train.SetSelectTab(selection);
    eval.SetSelectTab(selection);
    const int nrSelected = train.GetNrSelectedFeatures();
    // A network without inputs cannot be trained; as lower scores are better, the largest double
    // ranks such a vector last.
    if (nrSelected == 0) return std::numeric_limits<double>::max();
    const int hidden1 = HiddenSize(GeneAt(params, 0, kFeatureOperation));
    const int hidden2 = HiddenSize(GeneAt(params, 1, kFeatureOperation));
    const int nrClasses = static_cast<int>(train.GetClassTab().size());
    // The input ranges come from the training set alone; the evaluation features are fed to the
    // network built with them.
    const MinMaxInputTab ranges = train.GetSelectedMinMaxTab();
    QZ_Util::RandomSeed(1);
    BPN_Classifier classifier(nrSelected, hidden1, hidden2, nrClasses, NoBias, ranges);
    std::vector<std::vector<double>> inputs;
    std::vector<int> classIds;
    train.GetSelectedFeaturesAndClassIds(inputs, classIds);
    double avgError = 0;
    classifier.TrainClassSet(nrEpochs, GeneAt(params, 2, kFeatureOperation), GeneAt(params, 3, kFeatureOperation), inputs,
                             classIds, avgError);
    std::vector<int> expected, found;
    eval.GetClassIdTab(expected);
    // Refills the training vectors with the evaluation samples, whose order must match the
    // expected ids.
    eval.GetSelectedFeaturesAndClassIds(inputs, classIds);
    std::vector<double> confidences;
    std::vector<std::vector<double>> outputs;
    double meanError = 0;
    const double largest = classifier.EvaluateClassSet(inputs, expected, found, confidences, outputs, meanError);
    return CandidateScore(expected, found, confidences, lowConf, largest);
}

using TypedBody = double (*)(const std::vector<double>&, void*, void*, int, double);
// One row per image type. Both bodies have the same function type, so swapping them would still
// compile and cast the sets to the wrong class.
struct TypedBodies {
    const char* imageType;
    TypedBody image;
    TypedBody feature;
};
// Instantiates both bodies for a type. The name has to be spelled as the optimisers' GetImageType
// returns it, or their candidates are refused as an unsupported type.
#define KORV_BODIES(Name, Img) {Name, ImageFitness<Img>, FeatureFitness<Img>}
// In the order the bodies compare the type names.
constexpr TypedBodies kBodies[] = {
    KORV_BODIES("ByteImage", ByteImage),           KORV_BODIES("Int16Image", Int16Image),
    KORV_BODIES("Int32Image", Int32Image),         KORV_BODIES("RGB888Image", RGB888Image),
    KORV_BODIES("HSV888Image", HSV888Image),       KORV_BODIES("Int8Image", Int8Image),
    KORV_BODIES("FloatImage", FloatImage),         KORV_BODIES("DoubleImage", DoubleImage),
    KORV_BODIES("RGB161616Image", RGB161616Image), KORV_BODIES("YUV888Image", YUV888Image),
    KORV_BODIES("YUV161616Image", YUV161616Image), KORV_BODIES("HSV161616Image", HSV161616Image),
};
#undef KORV_BODIES

// Exact, case-sensitive match; null for a name without a row.
const TypedBodies* FindBodies(const std::string& imageType) {
    for (const TypedBodies& b : kBodies)
        if (imageType == b.imageType) return &b;
    return nullptr;
}
}  // namespace

// Expected {0, 1, 2}, found {0, 2, 2}, confidences {0.9, 0.8, 0.3}, lowConf 0.5 and largest error
// 0.7 give one error and one weak answer: 1000001.7. The factor makes one misclassification
// outweigh several hundred thousand weak answers.
double CandidateScore(const std::vector<int>& classesExp, const std::vector<int>& classesFound,
                      const std::vector<double>& confidences, double lowConf, double largestError) {
    int errors = 0, weak = 0;
    // Stops at the shorter of the two id vectors; confidences must reach at least as far.
    for (std::size_t i = 0; i < classesExp.size() && i < classesFound.size(); ++i) {
        // A wrong answer is not counted as weak too, and a confidence equal to lowConf is not
        // weak.
        if (classesFound[i] != classesExp[i]) ++errors;
        else if (confidences[i] < lowConf) ++weak;
    }
    return 1e6 * errors + weak + largestError;
}

double BPNImageFitness(const std::vector<double>& params, const std::string& imageType, void* trainCIS,
                       void* evalCIS, int nrEpochs, double lowConf) {
    const TypedBodies* b = FindBodies(imageType);
    if (b == nullptr) {
        Fail(kImageOperation, "unsupported image type");
        // Reached when Fail recorded the error instead of throwing; there is no body to call.
        return 0;
    }
    return b->image(params, trainCIS, evalCIS, nrEpochs, lowConf);
}

double BPNFeatureFitness(const std::vector<double>& params, const std::string& imageType, void* trainCFS,
                         void* evalCFS, int nrEpochs, double lowConf) {
    const TypedBodies* b = FindBodies(imageType);
    if (b == nullptr) {
        Fail(kFeatureOperation, "unsupported image type");
        return 0;
    }
    return b->feature(params, trainCFS, evalCFS, nrEpochs, lowConf);
}

// A shared_ptr<void> made from a typed one keeps the typed deleter, so the last owner still
// destroys the set properly. The body must fit the kind of set: image sets for BPNImageFitness,
// feature sets for BPNFeatureFitness.
BPNFitnessCmd::BPNFitnessCmd(std::string imageType, std::shared_ptr<void> trainSet, std::shared_ptr<void> evalSet,
                             int nrEpochs, double lowConf, FitnessBody body)
    : imageType(std::move(imageType)),
      trainSet(std::move(trainSet)),
      evalSet(std::move(evalSet)),
      nrEpochs(nrEpochs),
      lowConf(lowConf),
      body(body) {}

double BPNFitnessCmd::Execute(const std::vector<double>& params, double) {
    return body(params, imageType, trainSet.get(), evalSet.get(), nrEpochs, lowConf);
}

// The copy shares the sets instead of duplicating them, so a selection installed through one
// command is seen by its clones.
std::unique_ptr<QZ_GA::FitnessCmd> BPNFitnessCmd::Clone() const { return std::make_unique<BPNFitnessCmd>(*this); }

}  // namespace QZ_BPN
