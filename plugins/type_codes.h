#pragma once
// The image type codes of the plug-in interfaces: 1 ByteImage ... 14 ComplexDoubleImage.

#include <cstdint>
#include <memory>

#include "core/image_dispatch.h"
#include "plugins/plugin_env.h"

namespace QZ_PLUGIN_ENV {

// The image classes in the order of their codes, from 1.
using CodedImages = ImageList<ByteImage, Int8Image, Int16Image, Int32Image, FloatImage, DoubleImage, RGB888Image,
                              RGB161616Image, HSV888Image, HSV161616Image, YUV888Image, YUV161616Image,
                              ComplexFloatImage, ComplexDoubleImage>;

// The code of the image's class; 0 for a class without one.
std::int32_t TypeCodeOf(const Image& image);

bool IsTypeCode(std::int32_t code);

// A new image of the code's class and size; a code outside 1 to 14 raises
// "[CreateImageFromTypeCode] invalid image type code: <code>".
std::unique_ptr<Image> CreateImageFromTypeCode(std::int32_t code, std::int32_t height, std::int32_t width);

}  // namespace QZ_PLUGIN_ENV
