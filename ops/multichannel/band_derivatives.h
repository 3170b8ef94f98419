#pragma once
// Operations along the band axis of a multi-channel image: first and second differences of
// every pixel's spectrum, the mean of every band, and a linear stretch of every band.

#include <vector>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest gets src's size and NrChans. Forward difference b[k+1] - b[k], the last band 0.
template <class T>
void MC1stDerivative2(const OrdImage<T>& src, OrdImage<T>& dest);

// Previous band minus next band, undivided, one-sided at both ends; a one-band image gives 0.
template <class T>
void MC1stDerivative(const OrdImage<T>& src, OrdImage<T>& dest);

// 2 b[k] - b[k-1] - b[k+1], both end bands 0.
template <class T>
void MC2ndDerivative(const OrdImage<T>& src, OrdImage<T>& dest);

// dest becomes 1 x NrChans (its own NrChans kept): the mean of every band, as AveragePixelT.
template <class T>
void MCAvg(const OrdImage<T>& src, OrdImage<T>& dest);

// Every band from its own range onto low[k] .. high[k]; a single low value (with high's first
// value) serves every band, otherwise both lists hold one value per band. A constant band
// stays as it is.
template <class T>
void MCContrastStretch(OrdImage<T>& image, const std::vector<T>& low, const std::vector<T>& high);

}  // namespace QZ_Korvcore_V3
