#pragma once
// The scan-line profile of a barcode image whose bars hold 1 and spaces 0: rows lineDistance
// apart, each turned into run lengths from its first bar pixel (the run still open at the right
// border left out); the lines with the most frequent run count (the smaller count on a tie) are
// averaged run by run.

#include <vector>

#include "core/image_classes.h"
#include "ops/barcode/barcode_types.h"

namespace QZ_Korvcore_V3 {

// BarCodeIdentified, or InvalidNrOfBars when no line holds a bar. lineDistance >= 1.
template <class T>
BarCodeRes BarCodeProfile(const IntImage<T>& image, int lineDistance, BarCodeProfileTab& profile);

// The most frequent of the non-zero lengths, the smallest on a tie; 0 when there is none.
std::size_t MostFrequentLength(std::vector<std::size_t> lengths);

}  // namespace QZ_Korvcore_V3
