#pragma once
// Quarter turns and reflections: MapAxis writes the source with its axes exchanged and/or
// reversed into a second image; Mirror flips an image in place. Pixels move whole, bit for bit.

#include "core/image.h"
#include "core/transform_options.h"

namespace QZ_Korvcore_V3 {

// dest becomes the source arranged as the mapping names; a value outside the eleven fails with
// "[MapAxis]Invalid axisMapping" and touches nothing. An uninitialised src is no error: dest
// ends without pixels. src and dest may be the same image.
template <class T>
void MapAxis(const NumImage<T>& src, NumImage<T>& dest, AxisMapping mapping);

// The source's x axis (its columns) runs along `first` of dest, its y axis (its rows) along
// `second`. dest is resized before the pair is tested; a pair on one axis fails with
// "[MapAxis]Invalid parameter setting. Cannot map the same axis twice" and writes no pixel.
template <class T>
void MapAxis(const NumImage<T>& src, NumImage<T>& dest, AxisType first, AxisType second);

// In place: MirrorInCentre is the half turn, MirrorInXAxis upside down, MirrorInYAxis left and
// right exchanged; any other value changes nothing.
template <class T>
void Mirror(NumImage<T>& image, MirrorOperation operation);

}  // namespace QZ_Korvcore_V3
