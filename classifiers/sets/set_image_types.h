#pragma once
// The twelve image classes of the class sets and classifiers (every image type but the two
// complex ones), as an X-macro list for explicit instantiations.

#include "core/image_classes.h"

#define KORV_FOR_EACH_CLASS_SET_IMAGE(X)                                                               \
    X(QZ_Korvcore_V3::HSV161616Image) X(QZ_Korvcore_V3::HSV888Image) X(QZ_Korvcore_V3::RGB161616Image) \
    X(QZ_Korvcore_V3::RGB888Image) X(QZ_Korvcore_V3::YUV161616Image) X(QZ_Korvcore_V3::YUV888Image)     \
    X(QZ_Korvcore_V3::Int8Image) X(QZ_Korvcore_V3::ByteImage) X(QZ_Korvcore_V3::Int16Image)            \
    X(QZ_Korvcore_V3::Int32Image) X(QZ_Korvcore_V3::FloatImage) X(QZ_Korvcore_V3::DoubleImage)
