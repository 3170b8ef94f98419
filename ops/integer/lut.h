#pragma once
// Look-up-table application: every pixel p of an integer image becomes table[p - offset], in
// place. The back end of the table-driven point operations.

#include <span>
#include <vector>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// Entries are stored as they are, without clamping. A pixel whose index p - offset falls outside
// the table is left unchanged, and once every other pixel is mapped the operation raises
// "[LUT] pixel value outside the table".
template <class T>
void LUT(IntImage<T>& image, T offset, std::span<const T> table);

// The same with the table in a vector; its errors are those of LUT.
template <class T>
void LUTVector(IntImage<T>& image, T offset, const std::vector<T>& table);

}  // namespace QZ_Korvcore_V3
