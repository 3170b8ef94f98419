/*
 * Overwrites the outermost rows and columns of an image in place. SidesOf turns the border choice
 * into four flags, and SetBorders writes the flagged sides one after another, rows as contiguous
 * fills and columns by stepping one image width at a time. Corners shared by two sides are simply
 * written twice with the same value.
 */
#include "ops/borders_draw/set_borders.h"

#include <algorithm>
#include <cstdint>

#include "base/error.h"

namespace QZ_Korvcore_V3 {

namespace {
// SidesOf fills these by position, so reordering the members would silently change which sides are
// set.
struct Sides {
    bool top, bottom, left, right;
};

Sides SidesOf(Border border) {
    switch (border) {
        case Border::AllBorders: return {true, true, true, true};
        case Border::LeftBorder: return {false, false, true, false};
        case Border::RightBorder: return {false, false, false, true};
        case Border::TopBorder: return {true, false, false, false};
        case Border::BottomBorder: return {false, true, false, false};
        case Border::LeftAndTopBorder: return {true, false, true, false};
        case Border::TopAndRightBorder: return {true, false, false, true};
        case Border::RightAndBottomBorder: return {false, true, false, true};
        case Border::BottomAndLeftBorder: return {false, true, true, false};
    }
    return {false, false, false, false};
}

// Every stride-th pixel from `first` up to the last pixel.
template <class T>
void SetColumn(T* first, const T* last, std::int64_t stride, const T& value) {
    // In an image 4 wide and 3 high the last index is 11: the left column visits 0, 4, 8 and the
    // right one 3, 7, 11.
    for (T* p = first; p <= last; p += stride) *p = value;
}
}  // namespace

template <class T>
void SetBorders(NumImage<T>& image, const T& pixel, Border border) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetBorders", "image is not initialised");
    const Sides sides = SidesOf(border);
    const std::int64_t w = image.GetWidth();
    T* first = image.GetFirstPixelPtr();
    const T* last = image.GetLastPixelPtr();
    // Copied before the first store, since pixel may refer to a pixel of this image.
    const T value = pixel;
    if (sides.top) std::fill_n(first, w, value);
    if (sides.bottom) std::fill_n(image.GetLastPixelPtr() - (w - 1), w, value);
    if (sides.left) SetColumn(first, last, w, value);
    if (sides.right) SetColumn(first + (w - 1), last, w, value);
}

#define KORV_INSTANTIATE(T) template void SetBorders(NumImage<T>&, const T&, Border);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
