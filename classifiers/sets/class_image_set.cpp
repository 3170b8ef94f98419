/*
 * Holds example images grouped by class, answers lookups by name or id, and tracks the range of
 * pixel values seen. A name leads through classTab to an id, and that id is the position of the
 * class's list in images, so both containers must grow and shrink together. Classes have to be
 * added before their images. Adding an image copies it into its class list and widens the stored
 * range with what PixelRange finds. Failed lookups report through Fail and then return a stand-by
 * result, since execution can continue after the report.
 */
#include "classifiers/sets/class_image_set.h"

#include <algorithm>
#include <limits>

#include "classifiers/nn_error.h"
#include "classifiers/sets/empty_image.h"
#include "classifiers/sets/set_image_types.h"
#include "base/number_text.h"
#include "base/word_reader.h"
#include "core/image_type_names.h"
#include "ops/colour/color_channels.h"
#include "ops/ordinal/min_max_pixel.h"

namespace QZ_BPN {

using QZ_Korvcore_V3::ColorImage;
using QZ_Korvcore_V3::Int16Image;
using QZ_Korvcore_V3::OrdImage;

namespace {
// The range starts inverted, so that the first image with ordinary positive values replaces both
// ends: pixels from 10 to 200 give exactly 10 and 200.
constexpr double kStartMin = std::numeric_limits<double>::max();
constexpr double kStartMax = std::numeric_limits<double>::min();  // the smallest positive normal


// Leaves min and max untouched when it returns false, so the caller must not use them then.
template <class P>
bool OrdRange(const OrdImage<P>& image, double& min, double& max) {
    P lo, hi;
    QZ_Korvcore_V3::MinMaxPixel(image, lo, hi);
    // Written as a negated comparison so that a NaN at either end is caught as well; lo > hi would
    // be false for NaN and let it through.
    if (!(lo <= hi)) return false;
    min = static_cast<double>(lo);
    max = static_cast<double>(hi);
    return true;
}
}  // namespace

template <class NumImageT>
bool PixelRange(const NumImageT& image, double& min, double& max) {
    if (image.NrPixels() == 0) return false;
    // A pixel type with a nested Channel type marks a colour image, which has no single ordering
    // of its pixels. Its range spans the three channels: 3..90, 0..200 and 12..255 give 0..255.
    // One channel without a range makes the whole image rangeless.
    if constexpr (requires { typename NumImageT::PixelType::Channel; }) {
        Int16Image first, second, third;
        QZ_Korvcore_V3::Extract3Channels(image, first, second, third);
        double lo[3], hi[3];
        if (!OrdRange(first, lo[0], hi[0]) || !OrdRange(second, lo[1], hi[1]) || !OrdRange(third, lo[2], hi[2]))
            return false;
        min = std::min({lo[0], lo[1], lo[2]});
        max = std::max({hi[0], hi[1], hi[2]});
        return true;
    } else {
        return OrdRange(image, min, max);
    }
}

template <class NumImageT>
ClassImageSet<NumImageT>::ClassImageSet(const std::string& info, std::int32_t height, std::int32_t width) {
    Init(info, height, width);
}

// The sizes are checked before anything is assigned, so a refused call leaves the set as it was.
// Otherwise the old images are destroyed, and references obtained from GetImage end with them.
template <class NumImageT>
void ClassImageSet<NumImageT>::Init(const std::string& newInfo, std::int32_t newHeight, std::int32_t newWidth) {
    if (newHeight < 0 || newWidth < 0)
        return Fail("ClassImageSet<NumImageT>::Init", "height and width should be >= 0");
    info = QZ_Util::Unquote(newInfo);
    height = newHeight;
    width = newWidth;
    minPixel = kStartMin;
    maxPixel = kStartMax;
    classTab.clear();
    images.clear();
}

// The id is the table size before the insertion, so the third class gets 2, and the empty list
// appended to images lands at that same position. The 0 returned for a duplicate name is also a
// valid id.
template <class NumImageT>
int ClassImageSet<NumImageT>::AddClass(const std::string& className) {
    if (classTab.count(className) != 0) {
        Fail("ClassImageSet<NumImageT>::AddClass", "className already exits");
        return 0;
    }
    const int id = static_cast<int>(classTab.size());
    classTab.emplace(className, id);
    images.emplace_back();
    return id;
}

template <class NumImageT>
int ClassImageSet<NumImageT>::AddImage(const std::string& className, const NumImageT& image) {
    // Only height switches the size check on; with height 0 the width is ignored and images of
    // differing sizes are accepted.
    if (height > 0 && (image.GetHeight() != height || image.GetWidth() != width)) {
        Fail("ClassImageSet<NumImageT>::AddImage", "this CIS only accepts images with height = " +
                                                       QZ_Util::IntToStr(height) +
                                                       " and witdh = " + QZ_Util::IntToStr(width));
        return 0;
    }
    // ClassId reports an unknown name but may still return 0. The second lookup keeps such an
    // image from ending up in class 0.
    const auto id = static_cast<std::size_t>(ClassId(className));
    if (classTab.count(className) == 0) return 0;  // refused inside a parallel region
    double lo = 0, hi = 0;
    const bool ranged = PixelRange(image, lo, hi);
    images[id].push_back(std::make_unique<NumImageT>(image));
    // An image without a range is still stored and counted; it just leaves minPixel and maxPixel
    // alone.
    if (ranged) {
        if (lo < minPixel) minPixel = lo;
        if (hi > maxPixel) maxPixel = hi;
    }
    return static_cast<int>(images[id].size()) - 1;
}

template <class NumImageT>
int ClassImageSet<NumImageT>::ClassId(const std::string& className) const {
    const auto it = classTab.find(className);
    if (it == classTab.end()) {
        Fail("ClassImageSet<NumImageT>::ClassId", "unkown className");
        return 0;
    }
    return it->second;
}

// The table is keyed by name, so finding an id means walking through it; the cost grows with the
// number of classes.
template <class NumImageT>
std::string ClassImageSet<NumImageT>::ClassName(int classId) const {
    for (const auto& [name, id] : classTab)
        if (id == classId) return name;
    Fail("ClassImageSet<NumImageT>::ClassName", "unkown classId");
    return "unkown classId";
}

template <class NumImageT>
int ClassImageSet<NumImageT>::NrOfImages(const std::string& className) const {
    const auto it = classTab.find(className);
    // ClassId is called for its error report, and its 0 serves as the count.
    if (it == classTab.end()) return ClassId(className);
    return static_cast<int>(images[static_cast<std::size_t>(it->second)].size());
}

template <class NumImageT>
int ClassImageSet<NumImageT>::NrOfImages(int classId) const {
    if (classId < 0 || classId > MaxClassId()) {
        Fail("ClassImageSet<NumImageT>::NrOfImages", "unkown classId");
        return 0;
    }
    return static_cast<int>(images[static_cast<std::size_t>(classId)].size());
}

template <class NumImageT>
const NumImageT& ClassImageSet<NumImageT>::GetImage(const std::string& className, int imageIndex) const {
    const auto it = classTab.find(className);
    if (it == classTab.end()) {
        ClassId(className);
        return EmptyImage<NumImageT>();
    }
    return GetImage(it->second, imageIndex);
}

// The reference is to the set's own image, not a copy. Adding classes or images does not move it,
// because the lists hold pointers, but it dangles once that image is removed or the set is
// reinitialised.
template <class NumImageT>
const NumImageT& ClassImageSet<NumImageT>::GetImage(int classId, int imageIndex) const {
    if (classId < 0 || classId > MaxClassId()) {
        Fail("ClassImageSet<NumImageT>::GetImage", "unkown classId");
        return EmptyImage<NumImageT>();
    }
    const auto& list = images[static_cast<std::size_t>(classId)];
    if (imageIndex < 0 || static_cast<std::size_t>(imageIndex) >= list.size()) {
        Fail("ClassImageSet<NumImageT>::GetImage", "invalid imageIndex");
        return EmptyImage<NumImageT>();
    }
    return *list[static_cast<std::size_t>(imageIndex)];
}

template <class NumImageT>
int ClassImageSet<NumImageT>::TotalNrOfImages() const {
    std::size_t total = 0;
    for (const auto& list : images) total += list.size();
    return static_cast<int>(total);
}

// A class without images contributes nothing: two images in class 0, none in class 1 and one in
// class 2 give 0, 0, 2.
template <class NumImageT>
void ClassImageSet<NumImageT>::GetClassIdTab(std::vector<int>& classIds) const {
    classIds.resize(static_cast<std::size_t>(TotalNrOfImages()));
    std::size_t r = 0;
    for (std::size_t id = 0; id < images.size(); ++id)
        for (std::size_t i = 0; i < images[id].size(); ++i) classIds[r++] = static_cast<int>(id);
}

// Entry r of both outputs describes the same image. The outputs are resized first and then
// assigned, so earlier contents are overwritten.
template <class NumImageT>
void ClassImageSet<NumImageT>::GetImagesAndClassIds(std::vector<NumImageT>& out, std::vector<int>& classIds) const {
    const auto total = static_cast<std::size_t>(TotalNrOfImages());
    out.resize(total);
    classIds.resize(total);
    std::size_t r = 0;
    for (std::size_t id = 0; id < images.size(); ++id)
        for (const auto& image : images[id]) {
            out[r] = *image;
            classIds[r++] = static_cast<int>(id);
        }
}

// This name goes into the file header, and the reader refuses a file whose name differs, so
// changing it makes existing files unreadable.
template <class NumImageT>
std::string ClassImageSet<NumImageT>::GetImageType() const {
    return std::string(QZ_Korvcore_V3::ImageTypeName(QZ_Korvcore_V3::kImageTypeOf<typename NumImageT::PixelType>));
}

// Instantiating the class covers just the members defined up to this point; the editing and file
// members are instantiated beside their own definitions. PixelRange is listed because
// SetMinMaxPixel uses it from another source file.
#define KORV_INSTANTIATE(Img)     \
    template class ClassImageSet<Img>; \
    template bool PixelRange(const Img&, double&, double&);
KORV_FOR_EACH_CLASS_SET_IMAGE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN
