/*
 * Forwards image creation to CreateNewImage through one shared creator object.
 */
#include "core/image_creator.h"

#include "core/image_type_factory.h"

namespace QZ_Korvcore_V3 {

Image* ImageCreator::Create(std::string imageType, int height, int width) {
    return CreateNewImage(imageType, height, width);
}

namespace {
ImageCreator theImageCreator;
// Constant-initialised, so the pointer is already set when dynamic initialisers run.
constinit ImageCreator* currentImageCreator = &theImageCreator;
}  // namespace

ImageCreator* CurrentImageCreator() { return currentImageCreator; }

}  // namespace QZ_Korvcore_V3
