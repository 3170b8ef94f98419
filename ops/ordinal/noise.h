#pragma once
// Uniform random noise added to a random share of the pixels of an ordinal image.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// For every pixel in index order: t = Random(0, 100); when prop >= t, v = Random(low, high)
// (both single precision) is added, truncated toward zero and wrapping in the pixel's width
// for the integer types. "high < low" when high is below low (a NaN bound passes).
//
// The draws come from the one process-wide sequence (base/random.h) in pixel order: the
// result depends only on the generator's state, never on the thread count (the team shares a
// block by jumping ahead in the sequence), so a seed repeats it exactly. They are taken in
// blocks, so another thread's draws fall between blocks, never inside one.
template <class T>
void Noise(OrdImage<T>& image, double prop, T low, T high);

}  // namespace QZ_Korvcore_V3
