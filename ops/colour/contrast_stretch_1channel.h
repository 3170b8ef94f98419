#pragma once
// Linear stretch of one channel of a colour image over that channel's own range.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// In place. Channel chanNr's minimum to maximum goes onto low..high through a look-up table
// (low and high taken at the channel's width); the other two channels keep their values, and
// nothing changes when the channel holds one value. high below low gives a falling map.
// Errors are those of the channel extraction ("Extract1Channels").
template <class P>
void ContrastStretchLUT1Channel(ColorImage<P>& image, int chanNr, int low, int high);

}  // namespace QZ_Korvcore_V3
