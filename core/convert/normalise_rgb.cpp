/*
 * Replaces each channel of an RGB image, in place, by its share of the pixel's channel sum. The
 * channels are split into double planes, summed, divided by that sum, stretched to 0 to 255 one
 * plane at a time and merged back as bytes, for both pixel depths alike. The image is written only
 * by the final merge, so an error reported earlier leaves its pixels as they were.
 */
#include "core/convert/normalise_rgb.h"

#include <cstdint>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/convert/convert.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/color_multichannel/color_channels.h"
#include "ops/ordinal/point_operations.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {

// Element-wise sum and quotient of same-sized double planes, in the arithmetic and with the
// parallel decision of the image operators += and /=.
void AddInto(DoubleImage& target, const DoubleImage& other) {
    const auto n = static_cast<std::int32_t>(target.NrPixels());
    double* t = target.GetFirstPixelPtr();
    const double* o = other.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::OperatorImagePlusIsImage, n), n, [=](std::int64_t i) { t[i] += o[i]; });
}
// Only called with a divisor plane that holds no zero.
void DivideBy(DoubleImage& target, const DoubleImage& divisor) {
    const auto n = static_cast<std::int32_t>(target.NrPixels());
    double* t = target.GetFirstPixelPtr();
    const double* d = divisor.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::OperatorImageDivideIsImage, n), n, [=](std::int64_t i) { t[i] /= d[i]; });
}

template <class P>
void Normalise(ColorImage<P>& image) {
    static constexpr const char* kName = "NormaliseRGB";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    DoubleImage r, g, b;
    Extract3Channels(image, r, g, b);
    DoubleImage sum;
    sum = r;
    AddInto(sum, g);
    AddInto(sum, b);
    // A pixel with a zero sum would make the division below 0/0, so a single one rejects the whole
    // image.
    if (CountPixel(sum, 0.0) > 0)
        return RaiseOrDefer(kName, "can not perform operator on image with pixels with value (0,0,0)");

    ByteImage rBytes, gBytes, bBytes;
    const std::pair<DoubleImage*, ByteImage*> planes[] = {{&r, &rBytes}, {&g, &gBytes}, {&b, &bBytes}};
    for (auto [plane, bytes] : planes) {
        // The sum must be complete before this loop, since the division overwrites the planes it
        // was built from. A pixel (50, 100, 50) has the sum 200 and gives 0.25, 0.5 and 0.25
        // before the stretch.
        DivideBy(*plane, sum);
        ContrastStretch(*plane, 0.0, 255.0);
        Convert(*plane, *bytes);
    }
    Merge3Channels(rBytes, gBytes, bBytes, image);
}

}  // namespace

void NormaliseRGB(ColorImage<RGB888Pixel>& image) { Normalise(image); }
void NormaliseRGB(ColorImage<RGB161616Pixel>& image) { Normalise(image); }

}  // namespace QZ_Korvcore_V3
