/*
 * Works in double planes and writes the image back only in the last step. The zero-sum check comes
 * before the first division, so a rejected image still holds its pixels.
 */
#include "ops/convert/normalise_rgb.h"

#include "base/error.h"
#include "core/image_operators.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/colour/color_channels.h"
#include "ops/convert/convert.h"
#include "ops/ordinal/point_operations.h"

namespace QZ_Korvcore_V3 {

namespace {

template <class P>
void Normalise(ColorImage<P>& image) {
    static constexpr const char* kName = "NormaliseRGB";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    DoubleImage r, g, b;
    Extract3Channels(image, r, g, b);
    // A separate plane, because r, g and b are each divided in place and all need the same
    // undivided sum.
    DoubleImage sum;
    sum = r;
    sum += g;
    sum += b;
    if (CountPixel(sum, 0.0) > 0)
        return RaiseOrDefer(kName, "can not perform operator on image with pixels with value (0,0,0)");

    ByteImage rBytes, gBytes, bBytes;
    const std::pair<DoubleImage*, ByteImage*> planes[] = {{&r, &rBytes}, {&g, &gBytes}, {&b, &bBytes}};
    for (auto [plane, bytes] : planes) {
        *plane /= sum;  // sum holds no zero here
        // Shares 0.2, 0.3 and 0.6 in one plane stretch to 0, 63.75 and 255; Convert then cuts
        // 63.75 to 63.
        ContrastStretch(*plane, 0.0, 255.0);
        Convert(*plane, *bytes);
    }
    Merge3Channels(rBytes, gBytes, bBytes, image);
}

}  // namespace

void NormaliseRGB(ColorImage<RGB888Pixel>& image) { Normalise(image); }
void NormaliseRGB(ColorImage<RGB161616Pixel>& image) { Normalise(image); }

}  // namespace QZ_Korvcore_V3
