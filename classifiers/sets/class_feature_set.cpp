/*
 * Holds the example images and feature values of a feature classifier and hands out the selected
 * values, their ranges and the class ids. Class ids index the image and feature lists, and feature
 * indexes address the values, flags and ranges, so these tables have to grow and shrink together.
 * Data goes in through AddClass, AddFeature, AddImage and SetFeaturesImage; CalcMinMaxTab then has
 * to run before the ranges reflect the values. The range scan at the top is compiled once per SIMD
 * target, the rest of the code once.
 */
#include "classifiers/sets/class_feature_set.h"

#undef HWY_TARGET_INCLUDE
// foreach_target includes this path again for each further SIMD target, so it must stay the path
// of the file itself; a wrong path breaks the build or compiles other code.
#define HWY_TARGET_INCLUDE "classifiers/sets/class_feature_set.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstddef>
#include <cstring>

#include "simd/lanes-inl.h"

// Code from here to HWY_AFTER_NAMESPACE is compiled with the instruction set of the current
// target, and HWY_NAMESPACE gives each version its own namespace so that they can coexist.
HWY_BEFORE_NAMESPACE();
namespace QZ_BPN::HWY_NAMESPACE {

// lows[f] and highs[f] widened by values[f]; a value that is not a number changes nothing.
void WidenRanges(const double* values, std::size_t n, double* lows, double* highs) {
    using Lanes = QZ_Korvcore_V3::simd::HWY_NAMESPACE::NativeVector<double>;
    using V = Lanes::type;
    std::size_t f = 0;
    // Whole vectors only. With 4 lanes and n = 10, this loop covers features 0 to 7 and leaves 8
    // and 9 to the scalar loop below.
    for (; f + Lanes::kLanes <= n; f += Lanes::kLanes) {
        V v, lo, hi;
        // memcpy loads the lanes without asking for any alignment of the three arrays.
        std::memcpy(&v, values + f, sizeof v);
        std::memcpy(&lo, lows + f, sizeof lo);
        std::memcpy(&hi, highs + f, sizeof hi);
        // A comparison with NaN is false, so the old bound must stand in the false arm; swapping
        // the arms would let NaN into the range.
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
        std::memcpy(lows + f, &lo, sizeof lo);
        std::memcpy(highs + f, &hi, sizeof hi);
    }
    // The remaining features follow the same rule: a NaN fails both tests and leaves the bounds
    // alone.
    for (; f < n; ++f) {
        if (values[f] < lows[f]) lows[f] = values[f];
        if (values[f] > highs[f]) highs[f] = values[f];
    }
}

}  // namespace QZ_BPN::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "classifiers/nn_error.h"
#include "classifiers/sets/empty_image.h"
#include "classifiers/sets/set_image_types.h"
#include "simd/dispatch.h"
#include "base/number_text.h"
#include "base/word_reader.h"
#include "core/image_type_names.h"

namespace QZ_BPN {

namespace {
// Entry `index` of class `className` in `perClass` (the images or the feature vectors), or null:
// an unknown class goes to `unknown`, an index out of range fails `operation`.
template <class PerClass, class Unknown>
auto* ClassEntry(const ClassTab& classTab, PerClass& perClass, const std::string& className, int index,
                 const char* operation, Unknown unknown) {
    using Entry = std::remove_reference_t<decltype(perClass[0][0])>*;
    const auto it = classTab.find(className);
    if (it == classTab.end()) {
        // The callers pass a lambda that calls ClassId, which repeats the lookup and reports the
        // failure, so an unknown class is reported under ClassId and not under the calling
        // operation.
        unknown(className);
        return Entry{nullptr};
    }
    auto& list = perClass[static_cast<std::size_t>(it->second)];
    // The sign is tested first, so the cast only sees indexes of 0 or more. An empty class refuses
    // every index.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        Fail(operation, "invalid imageIndex");
        return Entry{nullptr};
    }
    // The pointer leads into the list itself and is good only until that list changes.
    return &list[static_cast<std::size_t>(index)];
}
}  // namespace

std::vector<double> GetSelectedFeatures(const std::vector<double>& features, const std::vector<bool>& flags) {
    if (features.size() != flags.size()) {
        Fail("GetSelectedFeatures", "nr of features must be equal to nr of selected");
        return {};
    }
    std::vector<double> selected;
    // Values {5, 6, 7} with flags {true, false, true} give {5, 7}.
    for (std::size_t i = 0; i < features.size(); ++i)
        if (flags[i]) selected.push_back(features[i]);
    return selected;
}

template <class NumImageT>
ClassFeatureSet<NumImageT>::ClassFeatureSet(const std::string& info) {
    Init(info);
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::Init(const std::string& newInfo) {
    info = QZ_Util::Unquote(newInfo);
    scriptName = "<no_script_name>";
    // These tables are emptied together because they refer to one another by position; clearing
    // one alone would leave ids or indexes pointing at nothing.
    classTab.clear();
    featureNameTab.clear();
    images.clear();
    features.clear();
    selectTab.clear();
    minMaxTab.clear();
}

template <class NumImageT>
int ClassFeatureSet<NumImageT>::AddClass(const std::string& className) {
    if (classTab.count(className) != 0) {
        Fail("ClassFeatureSet<NumImageT>::AddClass", "className already exits");
        return 0;
    }
    // Taken before the insert, so ids run 0, 1, 2 without gaps and each equals the position of the
    // rows appended to images and features below.
    const int id = static_cast<int>(classTab.size());
    classTab.emplace(className, id);
    images.emplace_back();
    features.emplace_back();
    return id;
}

template <class NumImageT>
int ClassFeatureSet<NumImageT>::AddFeature(const std::string& featureName) {
    if (featureNameTab.count(featureName) != 0) {
        Fail("ClassFeatureSet<NumImageT>::AddFeature", "featureName already exits");
        return 0;
    }
    const int index = static_cast<int>(featureNameTab.size());
    featureNameTab.emplace(featureName, index);
    // Existing vectors grow too, so that each keeps one value per feature: an image with {3, 4}
    // becomes {3, 4, 0} and the new feature has index 2.
    for (auto& perClass : features)
        for (auto& vector : perClass) vector.push_back(0.0);
    // The ranges of the earlier features stay as they are; only the last entry is reset.
    minMaxTab.resize(static_cast<std::size_t>(index) + 1);
    minMaxTab.back() = MinMaxInput{};
    selectTab.push_back(true);
    return index;
}

template <class NumImageT>
int ClassFeatureSet<NumImageT>::AddImage(const std::string& className, const NumImageT& image) {
    const auto it = classTab.find(className);
    // ClassId looks the name up again, fails and reports the error.
    if (it == classTab.end()) return ClassId(className);
    const auto id = static_cast<std::size_t>(it->second);
    // Each image is a separate heap object, so a reference from GetImage stays good while the list
    // grows.
    images[id].push_back(std::make_unique<NumImageT>(image));
    // The value vector is added in step with the image, so one index serves both lists. It gets as
    // many zeros as there are features now; AddFeature extends it later.
    features[id].emplace_back(featureNameTab.size(), 0.0);
    return static_cast<int>(images[id].size()) - 1;
}

template <class NumImageT>
int ClassFeatureSet<NumImageT>::ClassId(const std::string& className) const {
    const auto it = classTab.find(className);
    if (it == classTab.end()) {
        Fail("ClassFeatureSet<NumImageT>::ClassId", "unkown className");
        return 0;
    }
    return it->second;
}

template <class NumImageT>
std::string ClassFeatureSet<NumImageT>::ClassName(int classId) const {
    // The map is keyed by name, so finding an id means walking through it.
    for (const auto& [name, id] : classTab)
        if (id == classId) return name;
    Fail("ClassFeatureSet<NumImageT>::ClassName", "unkown classId");
    return "unkown classId";
}

template <class NumImageT>
int ClassFeatureSet<NumImageT>::NrOfImages(const std::string& className) const {
    const auto it = classTab.find(className);
    if (it == classTab.end()) return ClassId(className);
    return static_cast<int>(images[static_cast<std::size_t>(it->second)].size());
}

template <class NumImageT>
int ClassFeatureSet<NumImageT>::TotalNrOfImages() const {
    // Listings size their output with this sum, so it must match the number of entries their loops
    // visit.
    std::size_t total = 0;
    for (const auto& list : images) total += list.size();
    return static_cast<int>(total);
}

template <class NumImageT>
const NumImageT& ClassFeatureSet<NumImageT>::GetImage(const std::string& className, int imageIndex) const {
    const auto* image = ClassEntry(classTab, images, className, imageIndex, "ClassFeatureSet<NumImageT>::GetImage",
                                   [this](const std::string& name) { ClassId(name); });
    // image points at the list's unique_ptr, hence the two dereferences. The result refers into
    // the set without a copy, so it must not be used after Init has cleared the images.
    return image != nullptr ? **image : EmptyImage<NumImageT>();
}

template <class NumImageT>
std::vector<double> ClassFeatureSet<NumImageT>::GetFeaturesImage(const std::string& className, int imageIndex) const {
    const auto* values = ClassEntry(classTab, features, className, imageIndex,
                                    "ClassFeatureSet<NumImageT>::GetFeaturesImage",
                                    [this](const std::string& name) { ClassId(name); });
    // The caller gets a copy; changes to it reach the set only through SetFeaturesImage.
    return values != nullptr ? *values : std::vector<double>();
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::SetFeaturesImage(const std::string& className, int imageIndex,
                                                  const std::vector<double>& values) {
    static const char* const kOperation = "ClassFeatureSet<NumImageT>::SetFeaturesImage";
    // Refusing other lengths keeps one value per feature in each stored vector, which the
    // selection code counts on.
    if (values.size() != featureNameTab.size()) return Fail(kOperation, "invalid number of features");
    auto* stored = ClassEntry(classTab, features, className, imageIndex, kOperation,
                              [this](const std::string& name) { ClassId(name); });
    // Replaces the whole vector. minMaxTab keeps its old ranges until CalcMinMaxTab runs again.
    if (stored != nullptr) *stored = values;
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::GetClassIdTab(std::vector<int>& classIds) const {
    classIds.resize(static_cast<std::size_t>(TotalNrOfImages()));
    std::size_t r = 0;
    // Classes with 2, 0 and 3 images give 0, 0, 2, 2, 2; a class without images leaves no entry.
    for (std::size_t id = 0; id < images.size(); ++id)
        for (std::size_t i = 0; i < images[id].size(); ++i) classIds[r++] = static_cast<int>(id);
}

template <class NumImageT>
std::string ClassFeatureSet<NumImageT>::GetImageType() const {
    return std::string(QZ_Korvcore_V3::ImageTypeName(QZ_Korvcore_V3::kImageTypeOf<typename NumImageT::PixelType>));
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::SetSelectTab(const std::vector<bool>& flags) {
    // Equal length keeps flag f tied to feature f; a refused table leaves the old flags in force.
    if (flags.size() != selectTab.size())
        return Fail("ClassFeatureSet<NumImageT>::SetSelectTab",
                    "new table must have size: " + QZ_Util::IntToStr(static_cast<int>(selectTab.size())));
    selectTab = flags;
}

template <class NumImageT>
int ClassFeatureSet<NumImageT>::GetNrSelectedFeatures() const {
    int n = 0;
    for (bool flag : selectTab) n += flag ? 1 : 0;
    return n;
}

template <class NumImageT>
std::vector<double> ClassFeatureSet<NumImageT>::GetSelectedFeatures(const std::vector<double>& values) const {
    if (values.size() != featureNameTab.size())
        Fail("ClassFeatureSet<NumImageT>::GetSelectedFeatures",
             "nr of features must be: " + QZ_Util::IntToStr(GetNrFeatures()));
    // The namespace must be spelled out, because inside the class the plain name finds the member
    // function and hides the free one. The free function compares the length with selectTab once
    // more.
    return QZ_BPN::GetSelectedFeatures(values, selectTab);
}

template <class NumImageT>
std::vector<double> ClassFeatureSet<NumImageT>::GetSelectedFeaturesImage(const std::string& className,
                                                                         int imageIndex) const {
    const auto* values = ClassEntry(classTab, features, className, imageIndex,
                                    "ClassFeatureSet<NumImageT>::GetSelectedFeaturesImage",
                                    [this](const std::string& name) { ClassId(name); });
    // The stored vector goes through the member filter, so the values come out in feature index
    // order, like those of GetSelectedFeatures.
    return values != nullptr ? GetSelectedFeatures(*values) : std::vector<double>();
}

template <class NumImageT>
MinMaxInputTab ClassFeatureSet<NumImageT>::GetSelectedMinMaxTab() const {
    MinMaxInputTab selected;
    // Walks the flags in the same order as the value filter, so range j belongs to selected value
    // j. With features 0 and 2 selected, entry 1 is the range of feature 2.
    for (std::size_t i = 0; i < selectTab.size() && i < minMaxTab.size(); ++i)
        if (selectTab[i]) selected.push_back(minMaxTab[i]);
    return selected;
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::CalcMinMaxTab() {
    const std::size_t m = featureNameTab.size();
    std::vector<double> lows(m, std::numeric_limits<double>::max()), highs(m, std::numeric_limits<double>::min());
    // The version for the running processor is fetched once, outside the loops, and not again for
    // each vector.
    const auto widen = KORV_DISPATCH(WidenRanges);
    // The length passed is the smaller of the two, so the scan stays inside both the vector and
    // the bounds.
    for (const auto& perClass : features)
        for (const auto& vector : perClass) widen(vector.data(), std::min(m, vector.size()), lows.data(), highs.data());
    // Features with a clear flag get a range as well, so a later change of the selection needs no
    // new scan.
    minMaxTab.resize(m);
    for (std::size_t f = 0; f < m; ++f) minMaxTab[f] = MinMaxInput{lows[f] * 0.95, highs[f] * 1.05};
}

template <class NumImageT>
void ClassFeatureSet<NumImageT>::GetSelectedFeaturesAndClassIds(std::vector<std::vector<double>>& inputs,
                                                                std::vector<int>& classIds) const {
    const auto total = static_cast<std::size_t>(TotalNrOfImages());
    // Rows already in the caller's table are reused; each is resized and overwritten below.
    inputs.resize(total);
    classIds.resize(total);
    // s counts the set flags, so j below cannot pass the end of a row.
    const auto s = static_cast<std::size_t>(GetNrSelectedFeatures());
    std::size_t r = 0;
    for (std::size_t id = 0; id < features.size(); ++id)
        for (const auto& vector : features[id]) {
            std::vector<double>& row = inputs[r];
            row.resize(s);
            std::size_t j = 0;
            // Flags {true, false, true} and values {4, 5, 6} give the row {4, 6}.
            for (std::size_t f = 0; f < selectTab.size() && f < vector.size(); ++f)
                if (selectTab[f]) row[j++] = vector[f];
            // r moves on only after both the row and its class id are written, which keeps the two
            // outputs in step.
            classIds[r++] = static_cast<int>(id);
        }
}

#define KORV_INSTANTIATE(Img) template class ClassFeatureSet<Img>;
// The member bodies stand here and not in the header, so each image class of this list is
// instantiated explicitly; other code that used these members with a class outside the list would
// not link.
KORV_FOR_EACH_CLASS_SET_IMAGE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN
#endif
