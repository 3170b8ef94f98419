#pragma once
// One band of a multi-channel image (NrChans bands interleaved along each row) as an image of
// its own.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes height x (stored width / NrChans) and holds band chan of every logical pixel;
// its NrChans is left as it is. Values are copied unchanged.
template <class T>
void MCGetChan(const OrdImage<T>& src, OrdImage<T>& dest, int chan);

}  // namespace QZ_Korvcore_V3
