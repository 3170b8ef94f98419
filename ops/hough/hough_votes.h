#pragma once
// What the Hough transforms share (included by ops/hough sources only): the vote in the pixel
// type's own arithmetic, the accumulator preparation, and the Scharr gradients of the fast forms.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "core/image.h"

namespace QZ_Korvcore_V3::hough_detail {

// One vote: integer counts wrap instead of saturating.
template <class T>
inline void Vote(T& cell) {
    cell = static_cast<T>(cell + T(1));
}

// The value that votes in the plain transforms.
template <class T>
inline bool IsVoter(T v) {
    return v == T(1);
}

// The gradient scale of the fast transforms: directions come back as radians times this.
template <class T>
inline constexpr T kAngleScale = std::is_same_v<T, char> ? T(30) : T(10000);

// Sizes acc to hw (already checked) and clears it; true when it holds pixels afterwards. The
// clearing below writes every cell, so a new buffer need not be zeroed first: it may be one kept
// from an earlier table, whose pages are already mapped.
template <class T>
bool ClearedAccumulator(NumImage<T>& acc, const HeightWidth& hw) {
    acc.ResizeUninitialised(hw);
    if (!acc.IsInitialised()) return false;
    std::fill_n(acc.GetFirstPixelPtr(), acc.NrPixels(), T{});
    return true;
}

// Scharr magnitude and direction (radians times kAngleScale<T>, 0 below edgeMin) of src, for
// the five types the fast transforms accept.
template <class T>
void HoughGradients(const NumImage<T>& src, NumImage<T>& magnitude, NumImage<T>& direction, T edgeMin);

}  // namespace QZ_Korvcore_V3::hough_detail
