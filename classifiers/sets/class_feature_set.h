#pragma once
// ClassFeatureSet<NumImageT>: the training or test set of a feature classifier. Classes hold
// copies of their example images (of any size), and every image carries one value per named
// feature. A classifier sees the selected features only (selectTab), scaled by the range of each
// over the set (minMaxTab, recomputed by CalcMinMaxTab). Listings go in set order: classes by
// id, then images in the order they were added; selected values go by feature index.
// Errors name the operation with the template parameter spelled as "NumImageT".

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "classifiers/text_forms.h"

namespace QZ_BPN {

template <class NumImageT>
class ClassFeatureSet {
public:
    explicit ClassFeatureSet(const std::string& info);
    virtual ~ClassFeatureSet() = default;

    // info is stored unquoted; the script name becomes "<no_script_name>". Leaves the set
    // without classes, features or images.
    void Init(const std::string& info);

    int AddClass(const std::string& className);
    // Every image gets the value 0 for the new feature, which starts selected with range (0, 0).
    int AddFeature(const std::string& featureName);
    // Any size; the image starts with a value 0 for every feature.
    int AddImage(const std::string& className, const NumImageT& image);

    int ClassId(const std::string& className) const;
    std::string ClassName(int classId) const;  // the first name in name order with that id
    int MaxClassId() const { return static_cast<int>(classTab.size()) - 1; }
    int NrOfImages(const std::string& className) const;
    int TotalNrOfImages() const;
    const NumImageT& GetImage(const std::string& className, int imageIndex) const;
    std::vector<double> GetFeaturesImage(const std::string& className, int imageIndex) const;

    const ClassTab& GetClassTab() const { return classTab; }
    const ClassTab& GetFeatureNameTab() const { return featureNameTab; }
    int GetNrFeatures() const { return static_cast<int>(featureNameTab.size()); }
    // The class id of every image in set order.
    void GetClassIdTab(std::vector<int>& classIds) const;

    virtual std::string GetImageType() const;
    const std::string& GetInfo() const { return info; }
    const std::string& GetScriptName() const { return scriptName; }

    // Checks the length (one value per feature), then the class, then the index.
    void SetFeaturesImage(const std::string& className, int imageIndex, const std::vector<double>& values);

    // Editing. Every check comes before any change; removals lower the ids above the removed
    // one, and the lists of images and vectors move with their classes. None recomputes
    // minMaxTab.
    void RemoveClass(const std::string& className);
    // The feature's value leaves every vector, its flag and range leave their tables.
    void RemoveFeature(const std::string& featureName);
    void RemoveImage(const std::string& className, int imageIndex);
    // Sets the feature's flag and returns the flag it had.
    bool SelectFeature(const std::string& featureName, bool select);
    // A table of one range per feature; the values are not checked.
    void SetMinMaxTab(const MinMaxInputTab& tab);
    // "<no_script_name>" for a text without a word, else the text as it stands.
    void SetScriptName(const std::string& name);

    // The "QZ_CFS" file: text lines with the images in the binary image stream form. The reader
    // fills this set as far as the file allows and recomputes minMaxTab when it has read it all;
    // a read that fails keeps what it read before.
    void WriteToFile(const std::string& fileName) const;
    void WriteToStream(std::ostream& os) const;
    void ReadFromFile(const std::string& fileName);
    void ReadFromStream(std::istream& is);

    // Selection and ranges.
    std::vector<bool> GetSelectTab() const { return selectTab; }
    // Replaces the flags when the table has one per feature; refuses any other length.
    void SetSelectTab(const std::vector<bool>& flags);
    int GetNrSelectedFeatures() const;
    // The values of the selected features of a vector of one value per feature.
    std::vector<double> GetSelectedFeatures(const std::vector<double>& features) const;
    std::vector<double> GetSelectedFeaturesImage(const std::string& className, int imageIndex) const;
    const MinMaxInputTab& GetMinMaxTab() const { return minMaxTab; }
    MinMaxInputTab GetSelectedMinMaxTab() const;
    // Each feature's smallest and largest value over all images (NaN ignored), starting from
    // (largest double, smallest positive double), then times 0.95 and 1.05.
    void CalcMinMaxTab();
    // One row of selected values per image in set order, with the class id of each.
    void GetSelectedFeaturesAndClassIds(std::vector<std::vector<double>>& inputs, std::vector<int>& classIds) const;

private:
    std::string info;
    std::string scriptName;
    ClassTab classTab;
    ClassTab featureNameTab;
    std::vector<std::vector<std::unique_ptr<NumImageT>>> images;  // per class id
    std::vector<std::vector<std::vector<double>>> features;       // per class id, per image
    std::vector<bool> selectTab;
    MinMaxInputTab minMaxTab;
};

// The values of `features` whose flag is set, in order; the two must be of one length.
std::vector<double> GetSelectedFeatures(const std::vector<double>& features, const std::vector<bool>& flags);

}  // namespace QZ_BPN
