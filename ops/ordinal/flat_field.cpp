/*
 * Turns raw pixels into fractions of the span between a dark and a bright level, with a separate
 * pair of levels for each column. FlatFieldLine reduces an image to one row of column means,
 * FlatFieldCorrectionLine applies two such rows to every raw row, and FlatFieldCorrectionLine2
 * chains the two for whole reference images. Nothing is kept between calls; the result goes into
 * the caller's image, which is resized on the way.
 */
#include "ops/ordinal/flat_field.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/row_column_sums.h"

namespace QZ_Korvcore_V3 {

template <class T>
void FlatFieldLine(const OrdImage<T>& image, FloatImage& flatfield) {
    if (!image.IsInitialised()) return RaiseOrDefer("FlatFieldLine", "image is not initialised");
    // The pixels become float before they are added, so a column sum is not bound by the range of
    // a narrow T: two 8-bit pixels of 200 add up to 400, and the mean is 200 again.
    FloatImage asFloat(image.GetHeightWidth());
    const T* from = image.GetFirstPixelPtr();
    float* to = asFloat.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) to[i] = static_cast<float>(from[i]);
    SumColumns(asFloat, flatfield);
    const float height = static_cast<float>(image.GetHeight());
    float* means = flatfield.GetFirstPixelPtr();
    for (std::int64_t x = 0; x < flatfield.NrPixels(); ++x) means[x] /= height;
}

template <class T>
void FlatFieldCorrectionLine(const OrdImage<T>& raw, const FloatImage& dark, const FloatImage& bright,
                             FloatImage& corr) {
    static constexpr const char* kName = "FlatFieldCorrectionLine";
    if (!raw.IsInitialised()) return RaiseOrDefer(kName, "raw image is not initialised");
    if (!dark.IsInitialised()) return RaiseOrDefer(kName, "dark image is not initialised");
    if (!bright.IsInitialised()) return RaiseOrDefer(kName, "bright image is not initialised");
    if (dark.GetHeight() != 1) return RaiseOrDefer(kName, "dark image must have height of 1");
    if (bright.GetHeight() != 1) return RaiseOrDefer(kName, "bright image must have height of 1");
    // The width checks must come before the copies below, which read w floats from each reference
    // row.
    if (dark.GetWidth() != raw.GetWidth()) return RaiseOrDefer(kName, "dark image must have same width as raw image");
    if (bright.GetWidth() != raw.GetWidth())
        return RaiseOrDefer(kName, "bright image must have same width as raw image");

    // Copied before corr is resized, so corr may be one of the references.
    const std::int32_t w = raw.GetWidth();
    std::vector<float> offset(dark.GetFirstPixelPtr(), dark.GetFirstPixelPtr() + w);
    std::vector<float> range(static_cast<std::size_t>(w));
    // The divisor is the same in every row, so it is formed once per column. With dark 100 and
    // bright 500 it is 400, and a raw 300 becomes (300 - 100) / 400 = 0.5.
    for (std::int32_t x = 0; x < w; ++x) range[x] = bright.GetFirstPixelPtr()[x] - offset[x];

    // raw may be corr itself only as a FloatImage; read it from a copy then.
    const bool sameImage = static_cast<const void*>(raw.GetFirstPixelPtr()) == corr.GetFirstPixelPtr();
    const OrdImage<T> rawCopy = sameImage ? OrdImage<T>(raw) : OrdImage<T>();
    const OrdImage<T>& source = sameImage ? rawCopy : raw;
    corr.Resize(raw.GetHeightWidth());
    if (!corr.IsInitialised()) return;
    for (std::int32_t y = 0; y < raw.GetHeight(); ++y) {
        const T* in = source.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * w;
        float* out = corr.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * w;
        for (std::int32_t x = 0; x < w; ++x) {
            if constexpr (std::is_same_v<T, double>) {
                // Rounding the raw value to float first would lose digits before the dark level is
                // taken off: 16777217 - 16777216 is 1 in double, but 0 in float.
                out[x] = static_cast<float>((in[x] - static_cast<double>(offset[x])) / static_cast<double>(range[x]));
            } else {
                out[x] = (static_cast<float>(in[x]) - offset[x]) / range[x];
            }
        }
    }
}

template <class T>
void FlatFieldCorrectionLine2(const OrdImage<T>& raw, const OrdImage<T>& dark, const OrdImage<T>& bright,
                              FloatImage& corr) {
    FloatImage darkRow, brightRow;
    FlatFieldLine(dark, darkRow);
    FlatFieldLine(bright, brightRow);
    FlatFieldCorrectionLine(raw, darkRow, brightRow, corr);
}

#define KORV_INSTANTIATE(T)                                                                                   \
    template void FlatFieldLine(const OrdImage<T>&, FloatImage&);                                             \
    template void FlatFieldCorrectionLine(const OrdImage<T>&, const FloatImage&, const FloatImage&, FloatImage&); \
    template void FlatFieldCorrectionLine2(const OrdImage<T>&, const OrdImage<T>&, const OrdImage<T>&, FloatImage&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
