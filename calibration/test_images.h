#pragma once
// The benchmarks' test images: a saw-tooth ramp.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3::Bench {

// The three numbers of a ramp: tiles of px x py pixels rising from 0 to 2·v.
struct Ramp {
    int px;
    int py;
    double v;
};

// Makes image side x side and gives pixel (x, y) v/(px - 1)·(x mod px) + v/(py - 1)·(y mod py),
// each term truncated toward zero and left out when its period is below 2.
template <class T>
void MakeRampImage(NumImage<T>& image, int side, const Ramp& ramp);

// The pixel count of an image, as the calibration counts it.
int PixelCount(const Image& image);

}  // namespace QZ_Korvcore_V3::Bench
