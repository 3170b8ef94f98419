/*
 * Converts images to vectors of doubles and passes them to the BPN_Classifier base, which does the
 * classifying, evaluating and training. The public methods for images go through ToInputs, which
 * takes the expected size from NrInputs(), and then call a base method. The class-set versions
 * first split the set into images and class ids and continue through the vector versions. The
 * constructor fixes the number of inputs, and with it the image size the later calls accept.
 */
#include "classifiers/bpn/bpn_image_classifier.h"

#include <limits>

#include "classifiers/bpn/image_input.h"
#include "classifiers/nn_error.h"
#include "classifiers/sets/set_image_types.h"
#include "core/image_type_names.h"
#include "platform/physical_memory.h"

namespace QZ_BPN {

template <class T>
BPN_ImageClassifier<T>::BPN_ImageClassifier(std::int64_t nrPixels, int nrHiddens1, int nrHiddens2, int nrClasses,
                                            BiasNodes bias, double minInput, double maxInput) {
    // Colour is recognised at compile time by the nested Channel type of the pixel: 10000 colour
    // pixels give 30000 inputs, 10000 ordinal ones give 10000.
    constexpr bool kColour = requires { typename T::PixelType::Channel; };
    const std::int64_t nrInputs = kColour ? 3 * nrPixels : nrPixels;
    // This must come before the table of ranges is allocated, which takes one MinMaxInput per
    // input. The first test also keeps the later cast to int lossless; the second multiplies as
    // doubles, so the byte count cannot wrap.
    if (nrInputs > std::numeric_limits<std::int32_t>::max() ||
        static_cast<double>(nrInputs) * sizeof(MinMaxInput) > static_cast<double>(QZ_OS_Specific::PhysicalMemoryBytes()))
    {
        Fail("BPN_ImageClassifier", "not enough memory for " + std::to_string(nrInputs) + " inputs");
        // Needed when Fail defers the error instead of raising it: neither Init nor SetType may
        // run then.
        return;
    }
    // Below 1 the table stays empty and the classifier's own check refuses the size.
    const MinMaxInputTab ranges(nrInputs > 0 ? static_cast<std::size_t>(nrInputs) : 0, MinMaxInput{minInput, maxInput});
    Init(nrInputs > 0 ? static_cast<int>(nrInputs) : 0, nrHiddens1, nrHiddens2, nrClasses, bias, ranges);
    // GetImageType is virtual, but inside a constructor the call resolves to this class's version,
    // not to an override further down.
    SetType(GetImageType());
}

template <class T>
std::string BPN_ImageClassifier<T>::GetImageType() const {
    return std::string(QZ_Korvcore_V3::ImageTypeName(QZ_Korvcore_V3::kImageTypeOf<typename T::PixelType>));
}

// The callers here pass a fresh vector, so if a size mismatch is deferred rather than raised, the
// base method receives an empty one.
template <class T>
void BPN_ImageClassifier<T>::ToInputs(const T& image, std::vector<double>& inputs) const {
    ImageToInput(image, inputs, NrInputs());
}

// Row i comes from images[i], which keeps the rows aligned with the class ids passed beside them.
template <class T>
void BPN_ImageClassifier<T>::ToInputs(const std::vector<T>& images, std::vector<std::vector<double>>& inputs) const {
    const int n = NrInputs();
    inputs.resize(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) ImageToInput(images[i], inputs[i], n);
}

template <class T>
int BPN_ImageClassifier<T>::Classify(const T& image, double& confidence) {
    std::vector<double> inputs;
    ToInputs(image, inputs);
    // The qualification is required: the Classify declared in this class hides the base one that
    // takes doubles.
    return BPN_Classifier::Classify(inputs, confidence);
}

template <class T>
double BPN_ImageClassifier<T>::ClassifyOutputTab(const T& image, OutputTab& outputTab) {
    std::vector<double> inputs;
    ToInputs(image, inputs);
    return BPN_Classifier::ClassifyOutputTab(inputs, outputTab);
}

template <class T>
double BPN_ImageClassifier<T>::EvaluateImage(const T& image, int classExp, int& classFound, double& confidence,
                                             std::vector<double>& outputs) {
    std::vector<double> inputs;
    ToInputs(image, inputs);
    return EvaluateClass(inputs, classExp, classFound, confidence, outputs);
}

template <class T>
double BPN_ImageClassifier<T>::EvaluateImageSet(const std::vector<T>& images, const std::vector<int>& classesExp,
                                                std::vector<int>& classesFound, std::vector<double>& confidences,
                                                std::vector<std::vector<double>>& outputs, double& meanError) {
    std::vector<std::vector<double>> inputs;
    ToInputs(images, inputs);
    return EvaluateClassSet(inputs, classesExp, classesFound, confidences, outputs, meanError);
}

// The two vectors run in parallel: classIds[i] is the class expected for images[i].
template <class T>
double BPN_ImageClassifier<T>::EvaluateClassImageSet(const ClassImageSet<T>& set, std::vector<int>& classesFound,
                                                     std::vector<double>& confidences,
                                                     std::vector<std::vector<double>>& outputs, double& meanError) {
    std::vector<T> images;
    std::vector<int> classIds;
    set.GetImagesAndClassIds(images, classIds);
    return EvaluateImageSet(images, classIds, classesFound, confidences, outputs, meanError);
}

template <class T>
double BPN_ImageClassifier<T>::TrainImage(double learnRate, double momentum, const T& image, int classId) {
    std::vector<double> inputs;
    ToInputs(image, inputs);
    return TrainClass(learnRate, momentum, inputs, classId);
}

// The conversion happens once, before the first epoch, and all rows stay in memory together: 1000
// images of 10000 inputs need about 80 MB of doubles.
template <class T>
double BPN_ImageClassifier<T>::TrainImageSet(int nrEpochs, double learnRate, double momentum,
                                             const std::vector<T>& images, const std::vector<int>& classIds,
                                             double& avgError) {
    std::vector<std::vector<double>> inputs;
    ToInputs(images, inputs);
    return TrainClassSet(nrEpochs, learnRate, momentum, inputs, classIds, avgError);
}

template <class T>
double BPN_ImageClassifier<T>::TrainClassImageSet(int nrEpochs, double learnRate, double momentum,
                                                  const ClassImageSet<T>& set, double& avgError) {
    std::vector<T> images;
    std::vector<int> classIds;
    set.GetImagesAndClassIds(images, classIds);
    return TrainImageSet(nrEpochs, learnRate, momentum, images, classIds, avgError);
}

// The member templates are defined in this source file, so each image class needs an explicit
// instantiation here; one absent from the list would fail to link.
#define KORV_INSTANTIATE(Img) template class BPN_ImageClassifier<Img>;
KORV_FOR_EACH_CLASS_SET_IMAGE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN
