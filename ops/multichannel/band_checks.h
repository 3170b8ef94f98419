#pragma once
// The refusals the band operations share. Each reports through RaiseOrDefer and answers true
// when it refused, so a caller inside a parallel region returns at once.

#include <cstdint>
#include <cstddef>

#include "base/error.h"
#include "core/image.h"
#include "core/image_size.h"

namespace QZ_Korvcore_V3 {

// An image whose NrChans is below 1 has no logical width.
inline bool BandCountRefused(const Image& image, const char* operation) {
    if (image.GetNrChans() >= 1) return false;
    RaiseOrDefer(operation, "nrBands < 1");
    return true;
}

// A result size computed from a request; sizes below 1 are left to Resize, which gives such an
// image no pixels.
inline bool ResultSizeRefused(std::int64_t height, std::int64_t width, std::size_t pixelSize, const char* operation) {
    if (height < 1 || width < 1 || ImageSizeAllowed(height, width, static_cast<std::int64_t>(pixelSize)))
        return false;
    RaiseOrDefer(operation, ImageTooLargeMessage(height, width));
    return true;
}

// Logical pixel (x, y) of an image with `bands` bands lies inside it.
inline bool InsideLogical(const Image& image, std::int32_t bands, int x, int y) {
    return x >= 0 && y >= 0 && y < image.GetHeight() && x < image.GetWidth() / bands;
}

}  // namespace QZ_Korvcore_V3
