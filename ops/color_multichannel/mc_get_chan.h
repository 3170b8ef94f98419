#pragma once
// One band of a multi-channel image (NrChans bands interleaved along each row) as an image of
// its own, and back.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes height x (stored width / NrChans) and holds band chan of every logical pixel;
// its NrChans is left as it is. Values are copied unchanged.
template <class T>
void MCGetChan(const OrdImage<T>& src, OrdImage<T>& dest, int chan);

// Writes chan's values, in storage order, into band chanId of the first logical pixels of image;
// nothing is resized and the other bands stay. A chan of more pixels than a band is refused.
template <class T>
void MCSetChan(OrdImage<T>& image, const OrdImage<T>& chan, int chanId);

}  // namespace QZ_Korvcore_V3
