// The "QZ_CFS" file of a class feature set: a header line (mark, image type, info, script name),
// the feature names, the classes and the selection, then per class its image count and per
// image a label line, its feature vector and the image in the binary image stream form.

#include "classifiers/file_fields.h"
#include "classifiers/file_streams.h"
#include "classifiers/nn_error.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_tab_edit.h"
#include "classifiers/sets/set_image_read.h"
#include "classifiers/sets/set_image_types.h"
#include "core/image_io.h"

namespace QZ_BPN {

namespace {
constexpr const char* kCfsMark = "QZ_CFS";
constexpr const char* kCfsRead = "ClassFeatureSet::ReadFromStream";
// The fewest characters a value of a feature vector takes after its count: a blank and a digit.
// (An image count sizes nothing: images are read one by one while the file holds them.)
constexpr double kCfsValueChars = 2;
}  // namespace

template <class NumImageT>
void ClassFeatureSet<NumImageT>::WriteToFile(const std::string& fileName) const {
    OutputFile file(fileName);
    if (!file.IsOpen()) return Fail("ClassFeatureSet::WriteToFile", "unable to open file " + fileName);
    WriteToStream(file.Stream());
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::WriteToStream(std::ostream& os) const {
    const FileNumberFormat format(os);
    os << kCfsMark << ' ' << GetImageType() << ' ' << FileText(info) << ' ' << FileText(scriptName) << '\n';
    os << featureNameTab << '\n' << classTab << '\n' << selectTab << '\n';
    for (std::size_t c = 0; c < images.size(); ++c) {
        os << images[c].size() << '\n';
        if (images[c].empty()) continue;
        const std::string name = ClassName(static_cast<int>(c));
        for (std::size_t k = 0; k < images[c].size(); ++k) {
            os << name << ' ' << k << '\n' << features[c][k].size() << ' ';
            for (double v : features[c][k]) {
                WriteFileDouble(os, v);
                os.put(' ');
            }
            os.put('\n');
            images[c][k]->WriteToStream(os, QZ_Korvcore_V3::IOType::BinIO);
            os << '\n';
        }
    }
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::ReadFromFile(const std::string& fileName) {
    InputFile file(fileName);
    if (!file.IsOpen()) return Fail("ClassFeatureSet::ReadFromFile", "unable to open file " + fileName);
    ReadFromStream(file.Stream());
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::ReadFromStream(std::istream& is) {
    std::string word;
    if (!(is >> word) || word != kCfsMark) return Fail(kCfsRead, "invalid start mark for cfs stream");
    if (!(is >> word)) return Fail(kCfsRead, "invalid imageType field");
    if (word != GetImageType()) return Fail(kCfsRead, "incompatible imageType: " + word);
    if (!ReadPresentWord(is, info)) return Fail(kCfsRead, "invalid info field");
    if (!ReadPresentWord(is, scriptName)) return Fail(kCfsRead, "invalid scriptName field");
    // The tables join the set together, once they fit each other: a class table without the
    // image lists of its ids would leave the set unusable.
    ClassTab featureNames, classes;
    if (!(is >> featureNames) || !(is >> classes)) return;  // the table reader has raised
    // A set without features writes an empty selection line: there is no word to read then.
    std::vector<bool> selection;
    if (!featureNames.empty() && !(is >> selection)) return;
    const std::size_t nrFeatures = featureNames.size();
    if (!IdsRunFromZero(featureNames)) return Fail(kCfsRead, "invalid featureNameTab");
    if (!IdsRunFromZero(classes)) return Fail(kCfsRead, "invalid classTab");
    if (selection.size() != nrFeatures)
        return Fail(kCfsRead, "selection has " + std::to_string(selection.size()) + " flags, expected " +
                                  std::to_string(nrFeatures));
    featureNameTab = std::move(featureNames);
    classTab = std::move(classes);
    selectTab = std::move(selection);
    images.resize(classTab.size());
    features.resize(classTab.size());
    for (auto& perClass : features)
        for (auto& vector : perClass) vector.resize(nrFeatures, 0.0);
    minMaxTab.resize(nrFeatures);

    for (std::size_t c = 0; c < classTab.size(); ++c) {
        std::int32_t count = 0;
        if (!(is >> count)) return Fail(kCfsRead, "invalid size field");
        for (std::int32_t k = 0; k < count; ++k) {
            std::int32_t index = 0;
            if (!(is >> word >> index)) return Fail(kCfsRead, "invalid className or imageIndex");
            std::int64_t size = 0, after = 0;
            if (PeekInteger(is, size, after) && size > 0 && CountExceeds(after, static_cast<double>(size), kCfsValueChars))
                return FailCountExceeds(kCfsRead, "feature vector size", size);
            std::vector<double> values;
            is >> values;
            if (is.fail()) return Fail(kCfsRead, "invalid features");
            if (values.size() != nrFeatures)
                return Fail(kCfsRead, "feature vector has " + std::to_string(values.size()) + " values, expected " +
                                          std::to_string(nrFeatures));
            std::unique_ptr<NumImageT> image = ReadSetImage<NumImageT>(is);
            if (!image) return;  // deferred in a parallel region
            // The vector joins its class together with its image, so both lists stay of one length.
            features[c].push_back(std::move(values));
            images[c].push_back(std::move(image));
        }
    }
    CalcMinMaxTab();
}

#define KORV_INSTANTIATE(Img)                                                   \
    template void ClassFeatureSet<Img>::WriteToFile(const std::string&) const; \
    template void ClassFeatureSet<Img>::WriteToStream(std::ostream&) const;    \
    template void ClassFeatureSet<Img>::ReadFromFile(const std::string&);      \
    template void ClassFeatureSet<Img>::ReadFromStream(std::istream&);
KORV_FOR_EACH_CLASS_SET_IMAGE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN
