/*
 * Translates between image classes and numeric codes by walking the CodedImages list, so a class's
 * place in that list is its code and reordering the list changes the codes.
 */
#include "plugins/type_codes.h"

#include <string>

namespace QZ_PLUGIN_ENV {

namespace {
// Int16Image stands third and gives 3. The test for zero keeps the first match.
template <class... Images>
std::int32_t CodeIn(ImageList<Images...>, ImageType type) {
    std::int32_t code = 0;
    std::int32_t position = 0;
    ((++position, type == kImageTypeOfClass<Images> && code == 0 ? (code = position) : 0), ...);
    return code;
}

template <class... Images>
std::unique_ptr<Image> CreateIn(ImageList<Images...>, std::int32_t code, std::int32_t height, std::int32_t width) {
    std::unique_ptr<Image> image;
    // Only the class at the matching position is constructed; without a match the result stays
    // null, which the caller's range check prevents.
    std::int32_t position = 0;
    ((++position == code ? (image = std::make_unique<Images>(height, width), 0) : 0), ...);
    return image;
}
}  // namespace

std::int32_t TypeCodeOf(const Image& image) { return CodeIn(CodedImages{}, image.GetType()); }

bool IsTypeCode(std::int32_t code) { return code >= 1 && code <= 14; }

std::unique_ptr<Image> CreateImageFromTypeCode(std::int32_t code, std::int32_t height, std::int32_t width) {
    if (!IsTypeCode(code)) throw Error("CreateImageFromTypeCode", "invalid image type code: " + std::to_string(code));
    return CreateIn(CodedImages{}, code, height, width);
}

}  // namespace QZ_PLUGIN_ENV
