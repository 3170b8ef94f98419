#pragma once
// QZ_BPN::BPN_ImageClassifier<T>: a feature classifier whose inputs are the pixels of images of
// one class T (three per colour pixel), every input with the same range (minInput, maxInput).
// Its type is the image type name of T. Every image of a set is converted before anything is
// evaluated or trained, so an image of the wrong size changes nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn_classifier.h"
#include "classifiers/sets/class_image_set.h"

namespace QZ_BPN {

template <class T>
class BPN_ImageClassifier : public BPN_Classifier {
public:
    BPN_ImageClassifier() = default;
    // nrPixels inputs for an ordinal class, 3 x nrPixels for a colour class.
    BPN_ImageClassifier(std::int64_t nrPixels, int nrHiddens1, int nrHiddens2, int nrClasses, BiasNodes bias,
                        double minInput, double maxInput);

    virtual std::string GetImageType() const;

    int Classify(const T& image, double& confidence);
    double ClassifyOutputTab(const T& image, OutputTab& outputTab);
    double EvaluateImage(const T& image, int classExp, int& classFound, double& confidence, std::vector<double>& outputs);
    double EvaluateImageSet(const std::vector<T>& images, const std::vector<int>& classesExp,
                            std::vector<int>& classesFound, std::vector<double>& confidences,
                            std::vector<std::vector<double>>& outputs, double& meanError);
    double EvaluateClassImageSet(const ClassImageSet<T>& set, std::vector<int>& classesFound,
                                 std::vector<double>& confidences, std::vector<std::vector<double>>& outputs,
                                 double& meanError);

    double TrainImage(double learnRate, double momentum, const T& image, int classId);
    double TrainImageSet(int nrEpochs, double learnRate, double momentum, const std::vector<T>& images,
                         const std::vector<int>& classIds, double& avgError);
    double TrainClassImageSet(int nrEpochs, double learnRate, double momentum, const ClassImageSet<T>& set,
                              double& avgError);

private:
    void ToInputs(const T& image, std::vector<double>& inputs) const;
    void ToInputs(const std::vector<T>& images, std::vector<std::vector<double>>& inputs) const;
};

}  // namespace QZ_BPN
