#pragma once
// The factory through which the image stream reader makes the image named in a stream.

#include <string>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

class ImageCreator {
public:
    // A new heap image of that type and size, owned by the caller (as CreateNewImage makes it).
    virtual Image* Create(std::string imageType, int height, int width);
};

// The current creator: one instance for the whole run.
ImageCreator* CurrentImageCreator();

}  // namespace QZ_Korvcore_V3
