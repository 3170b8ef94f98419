/*
 * Translates between run-time class names, image objects and type words. Both helpers expand one
 * comparison per class in the AllImages list and stop at the first match, so a class absent from
 * that list is unknown to ConvImageType and CreateNewImage. GetImageType asks the image for its
 * type instead.
 */
#include "core/image_type_factory.h"

#include <typeinfo>

#include "base/error.h"
#include "core/image_dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

// Empty when the run-time name is none of the fourteen classes'.
template <class... Images>
std::string_view TypeNameByRunTimeName(ImageList<Images...>, const std::string& runTimeName) {
    std::string_view found;
    ((runTimeName == typeid(Images).name() && !(found = ImageTypeName(kImageTypeOfClass<Images>)).empty()) ||
     ...);
    return found;
}

template <class... Images>
Image* NewImageByName(ImageList<Images...>, const std::string& imageType, int height, int width) {
    // Doubles as the match flag: new never yields null, so the || chain ends after one allocation.
    // It stays null when no name fits.
    Image* image = nullptr;
    ((imageType == ImageTypeName(kImageTypeOfClass<Images>) && (image = new Images(height, width))) || ...);
    return image;
}

}  // namespace

std::string ConvImageType(const std::string& runTimeTypeName) {
    const std::string_view name = TypeNameByRunTimeName(AllImages{}, runTimeTypeName);
    if (!name.empty()) return std::string(name);
    RaiseOrDefer("ConvImageType", "unknown image type");
    return "unknown image type";
}

std::string GetImageType(const Image& image) {
    // Tested before the type is looked up, so an image without pixels is reported as such even
    // when its class is known.
    if (!image.IsInitialised()) {
        RaiseOrDefer("GetImageType", "image is not initialised");
        return "";
    }
    // GetType is inherited, so a class derived from one of the fourteen is named by it.
    const std::string_view name = ImageTypeName(image.GetType());
    if (!name.empty()) return std::string(name);
    RaiseOrDefer("GetImageType", "unknown image type");
    return "unknown image type";
}

Image* CreateNewImage(const std::string& imageType, int height, int width) {
    if (Image* image = NewImageByName(AllImages{}, imageType, height, width)) return image;
    RaiseOrDefer("CreateNewImage", "invalid imageType " + imageType);
    return nullptr;
}

}  // namespace QZ_Korvcore_V3
