#pragma once
// Translations between image type names, image classes and image objects.
// Inside a parallel region the failures are deferred and a substitute result is returned.

#include <string>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// The type name of the image class whose run-time type name (typeid(...).name()) is given.
// Fails with "unknown image type"; deferred: returns "unknown image type".
std::string ConvImageType(const std::string& runTimeTypeName);

// The type name of an image by its dynamic class. Fails for an image without pixels with
// "image is not initialised" (deferred: returns "") and for a class that is none of the
// fourteen with "unknown image type" (deferred: returns "unknown image type").
std::string GetImageType(const Image& image);

// A new heap image of the named type, built with its (height, width) constructor; owned by
// the caller. Fails with "invalid imageType <name>"; deferred: returns nullptr.
Image* CreateNewImage(const std::string& imageType, int height, int width);

}  // namespace QZ_Korvcore_V3
