// Removing classes and images from a class image set, and its pixel range over all images.

#include <limits>

#include "classifiers/nn_error.h"
#include "classifiers/sets/class_image_set.h"
#include "classifiers/sets/class_tab_edit.h"
#include "classifiers/sets/set_image_types.h"

namespace QZ_BPN {

// The id returned is the one the class had before renumbering, which is still its position in
// images. Erasing that list destroys the images and moves later lists down to their new ids.
template <class NumImageT>
void ClassImageSet<NumImageT>::RemoveClass(const std::string& className) {
    const auto entry = classTab.find(className);
    if (entry == classTab.end()) return Fail("ClassImageSet<NumImageT>::RemoveClass", "unkown className");
    const auto id = static_cast<std::ptrdiff_t>(EraseAndRenumber(classTab, entry));
    images.erase(images.begin() + id);
}

// Later images of the class move down by one index, so removing several by index should go from
// the highest to the lowest.
template <class NumImageT>
void ClassImageSet<NumImageT>::RemoveImage(const std::string& className, int imageIndex) {
    const auto entry = classTab.find(className);
    if (entry == classTab.end()) {
        ClassId(className);
        return;
    }
    auto& list = images[static_cast<std::size_t>(entry->second)];
    if (imageIndex < 0 || static_cast<std::size_t>(imageIndex) >= list.size())
        return Fail("ClassImageSet<NumImageT>::RemoveImage", "invalid imageIndex");
    list.erase(list.begin() + imageIndex);
    // The removed image may have held the smallest or largest value, and the stored range cannot
    // tell, so all images are scanned again.
    SetMinMaxPixel();
}

// From the images alone: an all-negative set's maximum is its largest (negative) value, where
// adding images widens from the initial range instead.
template <class NumImageT>
void ClassImageSet<NumImageT>::SetMinMaxPixel() {
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::min();
    bool any = false;
    for (const auto& list : images)
        for (const auto& image : list) {
            double imageLo = 0, imageHi = 0;
            if (!PixelRange(*image, imageLo, imageHi)) continue;
            // The first image with a range replaces both start values whatever its sign: pixels
            // from -20 to -5 give a maximum of -5, although that is below the positive start
            // value.
            if (!any || imageLo < lo) lo = imageLo;
            if (!any || imageHi > hi) hi = imageHi;
            any = true;
        }
    minPixel = lo;
    maxPixel = hi;
}

// SetMinMaxPixel is also called by the file reader, which links to the instantiation made here.
#define KORV_INSTANTIATE(Img)                                                    \
    template void ClassImageSet<Img>::RemoveClass(const std::string&);          \
    template void ClassImageSet<Img>::RemoveImage(const std::string&, int);     \
    template void ClassImageSet<Img>::SetMinMaxPixel();
KORV_FOR_EACH_CLASS_SET_IMAGE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN
