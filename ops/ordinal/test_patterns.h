#pragma once
// Periodic test patterns: every pixel becomes a column term (period px along a row) plus a row
// term (period py down a column); a period below 1 leaves its term out, both below 1 clear the
// image. Integer types truncate each term to 32 bits and wrap the sum in the pixel type; the
// real types round each term to the pixel type and add from 0 in that precision.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Saw-tooth ramps: term = (v / (p - 1)) * (i mod p), climbing from 0 to v in p - 1 steps.
template <class T>
void RampPattern(OrdImage<T>& image, int px, int py, double v);

// Sine waves: term = sin(((i mod p) / p) * 2pi) * v.
template <class T>
void SinusPattern(OrdImage<T>& image, int px, int py, double v);

}  // namespace QZ_Korvcore_V3
