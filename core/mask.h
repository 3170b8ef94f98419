#pragma once
// Masks: a small rectangle of values with one cell marked as its origin. Neighbourhood
// operations lay the origin over the pixel being computed; the values are weights
// (convolution) or select the neighbourhood (non-zero cells).
//
// Cell (x, y) is counted from the top-left cell, whatever the origin, and is element
// y * width + x of `values`. Masks are held by value and copied deeply.

#include <complex>
#include <cstdint>
#include <iosfwd>
#include <type_traits>
#include <vector>

#include "core/pixels.h"

namespace QZ_Korvcore_V3 {

// The largest number of cells a mask may have; larger ones are refused before anything is
// allocated (a mask of 4096 x 4096 is far beyond any neighbourhood an operation can use).
inline constexpr std::int64_t MaxMaskCells = std::int64_t{1} << 24;

// The part of a mask that does not depend on the element type.
struct MaskBase {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t size = 0;  // height * width
    std::int32_t orgX = 0;  // column of the origin cell
    std::int32_t orgY = 0;  // row of the origin cell

    // Sets `table` to one pixel offset per cell, row by row, for an image `imageWidth` wide:
    // (y - orgY) * imageWidth + (x - orgX). The offsets are exact whenever the mask is no
    // larger than the image. Fails with "origin of mask is outside of mask"; inside a
    // parallel region the error is deferred and the table filled all the same.
    void InitMaskOffsetTab(std::int32_t imageWidth, std::vector<int>& table) const;

    // The positions (pixel indices of the origin) at which the whole mask lies inside an
    // image: first (top-left) to last (bottom-right); a row starting at p holds p to
    // p + lastColumn, and the next row starts rowSkip pixels after p + lastColumn + 1.
    // There is no position when first > last or lastColumn < 0.
    void GetScanRange(std::int32_t imageHeight, std::int32_t imageWidth, int& first, int& last, int& lastColumn,
                      int& rowSkip) const;
};

template <class T>
class Mask : public MaskBase {
public:
    using ValueType = T;

    std::vector<T> values;  // `size` elements, row by row

    Mask() = default;
    Mask(const Mask&) = default;
    Mask& operator=(const Mask&) = default;

    // Every cell set to `value`, origin (width / 2, height / 2).
    Mask(std::int32_t height, std::int32_t width, T value)
        requires(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double>);
    // Origin as above, every cell 0 for the caller to fill.
    Mask(std::int32_t height, std::int32_t width)
        requires std::is_same_v<T, double>;
    // The cells row by row; their number must be height * width.
    Mask(std::int32_t height, std::int32_t width, std::int32_t orgX, std::int32_t orgY, std::vector<int> cells)
        requires std::is_same_v<T, int>;

    // Re-initialises the mask as the constructor above does.
    void Set(std::int32_t height, std::int32_t width, std::int32_t orgX, std::int32_t orgY, std::vector<int> cells)
        requires std::is_same_v<T, int>;

    // Cell in column x, row y. "x not in mask" / "y not in mask" (x tested first); inside a
    // parallel region the error is deferred: Set stores nothing and Get returns a reference
    // to a per-thread default value that is no cell of the mask.
    void SetMaskValue(std::int32_t x, std::int32_t y, const T& value);
    T& GetMaskValue(std::int32_t x, std::int32_t y);
    const T& GetMaskValue(std::int32_t x, std::int32_t y) const;

    // Keeps the offsets of the cells whose value is not 0, in order; `table` (one offset per
    // cell, from InitMaskOffsetTab) becomes exactly those. Returns their number.
    int CompactOffsets(std::vector<int>& table) const
        requires std::is_same_v<T, int>;

    // As CompactOffsets, and `values` starts with the kept cells' values (the rest of its
    // `size` elements are zero). The geometry fields still describe the full rectangle.
    int CompactOffsetsAndValues(std::vector<int>& table);
};

// Reads a mask in its text form "height width orgX orgY" and then height * width values row by
// row, each in its pixel text form, replacing the mask. The origin is not checked. A value that
// cannot be read leaves the stream failed and the mask unchanged. A height or width of 0 gives a
// mask without cells (no values are read). A negative height or width, or more than MaxMaskCells
// cells, is refused under "Mask" before anything is allocated: the stream is marked failed, the
// mask left unchanged and the error raised.
template <class T>
std::istream& operator>>(std::istream& is, Mask<T>& mask);

#define KORV_FOR_EACH_MASK_TYPE(X)                                                                  \
    X(int) X(float) X(double) X(std::complex<float>) X(std::complex<double>) X(RGB888Pixel)         \
    X(RGB161616Pixel) X(YUV888Pixel) X(YUV161616Pixel) X(HSV888Pixel) X(HSV161616Pixel)

#define KORV_EXTERN_MASK(T)            \
    extern template class Mask<T>;     \
    extern template std::istream& operator>>(std::istream&, Mask<T>&);
KORV_FOR_EACH_MASK_TYPE(KORV_EXTERN_MASK)
#undef KORV_EXTERN_MASK

}  // namespace QZ_Korvcore_V3
