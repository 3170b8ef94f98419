// Removing classes, features and images from a class feature set, selecting features and
// replacing its range table and script name.

#include <algorithm>

#include "classifiers/nn_error.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_tab_edit.h"
#include "classifiers/sets/set_image_types.h"
#include "base/number_text.h"
#include "base/word_text.h"

namespace QZ_BPN {

// EraseAndRenumber lowers each class id above the removed one, and erasing the same position from
// images and features moves the later lists down to match. With classes a=0, b=1, c=2, removing b
// leaves c with id 1 and its images and vectors at position 1.
template <class NumImageT>
void ClassFeatureSet<NumImageT>::RemoveClass(const std::string& className) {
    const auto entry = classTab.find(className);
    if (entry == classTab.end()) return Fail("ClassFeatureSet<NumImageT>::RemoveClass", "unkown className");
    const auto id = static_cast<std::size_t>(EraseAndRenumber(classTab, entry));
    images.erase(images.begin() + static_cast<std::ptrdiff_t>(id));
    features.erase(features.begin() + static_cast<std::ptrdiff_t>(id));
}

// A feature id is a position in each feature vector, in minMaxTab and in selectTab, so the column
// has to leave all of them together with the name. Otherwise the renumbered ids would point at a
// neighbour's values.
template <class NumImageT>
void ClassFeatureSet<NumImageT>::RemoveFeature(const std::string& featureName) {
    const auto entry = featureNameTab.find(featureName);
    if (entry == featureNameTab.end()) return Fail("ClassFeatureSet<NumImageT>::RemoveFeature", "unkown featureName");
    const auto f = static_cast<std::size_t>(EraseAndRenumber(featureNameTab, entry));
    const auto at = static_cast<std::ptrdiff_t>(f);
    // A vector or table too short to hold position f is skipped, because erasing beyond its end
    // would be undefined.
    for (auto& perClass : features)
        for (auto& vector : perClass)
            if (f < vector.size()) vector.erase(vector.begin() + at);
    if (f < minMaxTab.size()) minMaxTab.erase(minMaxTab.begin() + at);
    if (f < selectTab.size()) selectTab.erase(selectTab.begin() + at);
}

// Image k and feature vector k of a class belong together. The index is checked against the image
// list alone, which relies on both lists having the same length. Later images of the class move
// down by one index; minMaxTab is left as it was.
template <class NumImageT>
void ClassFeatureSet<NumImageT>::RemoveImage(const std::string& className, int imageIndex) {
    const auto entry = classTab.find(className);
    if (entry == classTab.end()) {
        ClassId(className);
        return;
    }
    const auto id = static_cast<std::size_t>(entry->second);
    auto& list = images[id];
    if (imageIndex < 0 || static_cast<std::size_t>(imageIndex) >= list.size())
        return Fail("ClassFeatureSet<NumImageT>::RemoveImage", "invalid imageIndex");
    list.erase(list.begin() + imageIndex);
    features[id].erase(features[id].begin() + imageIndex);
}

// Returns the flag as it was before the call, so a caller can restore it later. A failed call
// gives false too, which looks the same as a feature that was not selected.
template <class NumImageT>
bool ClassFeatureSet<NumImageT>::SelectFeature(const std::string& featureName, bool select) {
    const auto entry = featureNameTab.find(featureName);
    if (entry == featureNameTab.end() || static_cast<std::size_t>(entry->second) >= selectTab.size()) {
        Fail("ClassFeatureSet<NumImageT>::SelectFeature", "unkown featureName");
        return false;
    }
    const auto f = static_cast<std::size_t>(entry->second);
    const bool was = selectTab[f];
    selectTab[f] = select;
    return was;
}

// Entry i holds the range of the feature with id i, so a table of another length is refused and
// the old one stays.
template <class NumImageT>
void ClassFeatureSet<NumImageT>::SetMinMaxTab(const MinMaxInputTab& tab) {
    if (tab.size() != minMaxTab.size())
        return Fail("ClassFeatureSet<NumImageT>::SetMinMaxTab",
                    "minMaxTab should have size " + QZ_Util::IntToStr(static_cast<long>(minMaxTab.size())));
    minMaxTab = tab;
}

// FirstWord only tests whether there is a word at all; the name is stored whole, not cut to that
// word.
template <class NumImageT>
void ClassFeatureSet<NumImageT>::SetScriptName(const std::string& name) {
    scriptName = QZ_Util::FirstWord(name).empty() ? "<no_script_name>" : name;
}

// The member bodies are in this source file, so other files can link only to the instantiations
// made here. A new member defined here needs its own line in the list.
#define KORV_INSTANTIATE(Img)                                                                      \
    template void ClassFeatureSet<Img>::RemoveClass(const std::string&);                          \
    template void ClassFeatureSet<Img>::RemoveFeature(const std::string&);                        \
    template void ClassFeatureSet<Img>::RemoveImage(const std::string&, int);                     \
    template bool ClassFeatureSet<Img>::SelectFeature(const std::string&, bool);                  \
    template void ClassFeatureSet<Img>::SetMinMaxTab(const MinMaxInputTab&);                      \
    template void ClassFeatureSet<Img>::SetScriptName(const std::string&);
KORV_FOR_EACH_CLASS_SET_IMAGE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN
