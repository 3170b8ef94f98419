#pragma once
// ClassImageSet<NumImageT>: the training or test set of an image classifier. Classes hold copies
// of their example images, all of one image class and, when the set is made with a height above
// 0, of one size. Class ids run 0 .. n-1 in the order the classes were added; every listing of
// all images goes in set order: classes by id, then images in the order they were added.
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
class ClassImageSet {
public:
    ClassImageSet(const std::string& info, std::int32_t height, std::int32_t width);
    virtual ~ClassImageSet() = default;

    // Refuses a negative height or width; info is stored unquoted. Leaves the set without
    // classes, with the initial pixel range (largest double, smallest positive double).
    void Init(const std::string& info, std::int32_t height, std::int32_t width);

    int AddClass(const std::string& className);
    // Checks the size first (when height > 0), then the class; keeps a copy and widens the
    // pixel range by the image's own.
    int AddImage(const std::string& className, const NumImageT& image);

    int ClassId(const std::string& className) const;
    std::string ClassName(int classId) const;  // the first name in name order with that id
    int MaxClassId() const { return static_cast<int>(classTab.size()) - 1; }
    int NrOfImages(const std::string& className) const;
    int NrOfImages(int classId) const;
    const NumImageT& GetImage(const std::string& className, int imageIndex) const;
    const NumImageT& GetImage(int classId, int imageIndex) const;
    int TotalNrOfImages() const;

    // Editing. RemoveClass lowers the ids above the removed class (its images go with it) and
    // keeps the pixel range; RemoveImage recomputes it. Every check comes before any change.
    void RemoveClass(const std::string& className);
    void RemoveImage(const std::string& className, int imageIndex);
    // The range over every image of the set, from scratch; the initial range for no images.
    void SetMinMaxPixel();

    // The "QZ_CIS" file: a header and the class table in text, then every class's images in the
    // binary image stream form. The reader replaces info, size and classes, appends the images it
    // reads and recomputes the pixel range when it has read it all; a read that fails keeps what
    // it read before.
    void WriteToFile(const std::string& fileName) const;
    void WriteToStream(std::ostream& os) const;
    void ReadFromFile(const std::string& fileName);
    void ReadFromStream(std::istream& is);

    const ClassTab& GetClassTab() const { return classTab; }
    // The class id of every image in set order.
    void GetClassIdTab(std::vector<int>& classIds) const;
    // Copies of every image in set order, with the class id of each.
    void GetImagesAndClassIds(std::vector<NumImageT>& images, std::vector<int>& classIds) const;

    virtual std::string GetImageType() const;
    const std::string& GetInfo() const { return info; }
    std::int32_t GetImageHeight() const { return height; }
    std::int32_t GetImageWidth() const { return width; }
    double GetMinPixel() const { return minPixel; }
    double GetMaxPixel() const { return maxPixel; }

private:
    std::string info;
    std::int32_t height = 0;
    std::int32_t width = 0;
    double minPixel = 0;
    double maxPixel = 0;
    ClassTab classTab;
    std::vector<std::vector<std::unique_ptr<NumImageT>>> images;  // per class id
};

// The smallest and largest pixel value of an image as doubles; for a colour image over its three
// channels read as 16-bit signed values. False for an image without a comparable pixel (none at
// all, or only NaN), which then widens no range.
template <class NumImageT>
bool PixelRange(const NumImageT& image, double& min, double& max);

}  // namespace QZ_BPN
