/*
 * Colours an ordinal image by using its values as positions in a table of colour pixels. Both
 * entry points end in ColourThroughTable, which sizes dest and does the look-up.
 * ConvertToFalseColorImage checks the source and the table, and can first stretch a copy of the
 * values over the table's positions. RangeToFalseColor shifts and scales a copy itself, then
 * passes it on with stretching off. The arithmetic is done on clones, so src keeps its values.
 */
#include "ops/color_multichannel/false_color.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/point_operations.h"

namespace QZ_Korvcore_V3 {

namespace {

// Pixel k of dest is the entry at the 16-bit form of value k, kept inside the table.
template <class T, class P>
void ColourThroughTable(const OrdImage<T>& values, const ColorImage<P>& lut, ColorImage<P>& dest,
                        std::int32_t lutSize) {
    dest.Resize(values.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    const T* from = values.GetFirstPixelPtr();
    const P* entries = lut.GetFirstPixelPtr();
    P* to = dest.GetFirstPixelPtr();
    const std::int32_t last = lutSize - 1;
    const std::int64_t n = values.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) {
        // In a table of 256 entries, 300 takes entry 255 and -5 takes entry 0.
        const std::int32_t index = NumericCast<std::int16_t>(from[i]);
        to[i] = entries[std::clamp(index, 0, last)];
    }
}

}  // namespace

template <class T, class P>
void ConvertToFalseColorImage(const OrdImage<T>& src, const ColorImage<P>& lut, ColorImage<P>& dest,
                              FalseColorStretch stretch) {
    static constexpr const char* kName = "ConvertToFalseColorImage";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    const std::int64_t lutSize = lut.NrPixels();
    if (lutSize <= 2) return RaiseOrDefer(kName, "lut should have more then 2 pixels");
    // Keeps every table position within the signed 16-bit form ColourThroughTable uses, and the
    // narrowing to 32 bits lossless.
    if (lutSize > std::numeric_limits<std::int16_t>::max())
        return RaiseOrDefer(kName, "size of lut > numeric_limits<Int16Pixel>::max()");
    const auto size = static_cast<std::int32_t>(lutSize);
    if (stretch == FalseColorStretch::FC_NoStretch) return ColourThroughTable(src, lut, dest, size);

    // The stretch bound is taken in src's pixel type: an 8-bit image cannot reach the end of a
    // longer table, and the clamp keeps every position inside it.
    const std::unique_ptr<Image> holder(src.Clone(true));
    // A reference into the object holder owns, so holder has to live until the look-up is done.
    auto& copy = static_cast<OrdImage<T>&>(*holder);
    ContrastStretch(copy, T(0), NumericCast<T>(size - 1));
    ColourThroughTable(copy, lut, dest, size);
}

template <class T, class P>
void RangeToFalseColor(const OrdImage<T>& src, const ColorImage<P>& lut, ColorImage<P>& dest, T low, T high) {
    // The factor divides by high - low.
    if (high == low) return RaiseOrDefer("RangeToFalseColor", "high must differ from low");
    const std::unique_ptr<Image> holder(src.Clone(true));
    auto& copy = static_cast<OrdImage<T>&>(*holder);
    const std::int64_t lutSize = lut.NrPixels();
    // An uninitialised copy skips the arithmetic and still goes to the final call, which reports
    // it and also checks the table's size.
    if (copy.IsInitialised()) {
        if (low != T(0)) copy -= low;
        T factor;
        // Integer types take the difference in 64 bits, so a narrow T cannot wrap it, and drop the
        // quotient's fraction: 1024 entries over 0 to 255 give 4. Floating types keep it: 256
        // entries over 10 to 20 give 25.6, so 15 lands at 128 and 20 at 256, which the clamp
        // brings to 255.
        if constexpr (std::is_integral_v<T>)
            factor = static_cast<T>(lutSize / (static_cast<std::int64_t>(high) - static_cast<std::int64_t>(low)));
        else
            factor = static_cast<T>(lutSize) / (high - low);
        copy *= factor;
    }
    // The values are table positions by now; another stretch would override the given low and
    // high.
    ConvertToFalseColorImage(copy, lut, dest, FalseColorStretch::FC_NoStretch);
}

#define KORV_INSTANTIATE_PAIR(P, T)                                                                            \
    template void ConvertToFalseColorImage(const OrdImage<T>&, const ColorImage<P>&, ColorImage<P>&,           \
                                           FalseColorStretch);                                                 \
    template void RangeToFalseColor(const OrdImage<T>&, const ColorImage<P>&, ColorImage<P>&, T, T);
// Holds P fixed while the ordinal types run, so the next line pairs them with each listed colour
// type.
#define KORV_INSTANTIATE_ROW(P) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, P)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3
