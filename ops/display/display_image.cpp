/*
 * Hands an image to the clipboard in one of two forms. A colour type is dispatched to its concrete
 * class, turned into 8-bit RGB unless it is that already, and passed to ToClipboard. The rest go
 * through GrayScaleForDisplay into a byte image, which is passed on with the LUT. A failure may be
 * deferred instead of thrown, so both paths test their result before reading its pixels.
 */
#include "ops/display/display_image.h"

#include <type_traits>

#include "core/image_dispatch.h"
#include "ops/colour/color_space_conversion.h"
#include "ops/convert/ord_rgb_conversion.h"
#include "ops/display/display_clipboard.h"
#include "ops/display/gray_scale_for_display.h"

namespace QZ_Korvcore_V3 {

namespace {

void ToClipboard(const RGB888Image& rgb) {
    if (!rgb.IsInitialised()) return;  // a conversion deferred its error inside a parallel region
    RGB888ImageToClipboard(rgb.GetHeight(), rgb.GetWidth(), rgb.GetFirstPixelPtr());
}

// The 8-bit RGB form of a colour image.
void ToRGB888(const HSV888Image& src, RGB888Image& rgb) { ConvertHSV888ToRGB888Image(src, rgb); }
void ToRGB888(const RGB161616Image& src, RGB888Image& rgb) { ConvertRGB161616To888Image(src, rgb); }
void ToRGB888(const YUV888Image& src, RGB888Image& rgb) { ConvertYUV888ToRGB888Image(src, rgb); }
void ToRGB888(const HSV161616Image& src, RGB888Image& rgb) {
    HSV888Image narrow;
    ConvertHSV161616To888Image(src, narrow);
    ConvertHSV888ToRGB888Image(narrow, rgb);
}
void ToRGB888(const YUV161616Image& src, RGB888Image& rgb) {
    YUV888Image narrow;
    ConvertYUV161616To888Image(src, narrow);
    ConvertYUV888ToRGB888Image(narrow, rgb);
}

}  // namespace

void DisplayImage(const Image& image, DisplayLUT lut) {
    static constexpr const char* kName = "DisplayImage";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    const ImageType type = image.GetType();
    // Relies on the enum keeping the colour types together between RGB888 and YUV161616; a colour
    // type outside that range would reach GrayScaleForDisplay, which raises for it. The LUT plays
    // no part for colour.
    if (type >= ImageType::RGB888 && type <= ImageType::YUV161616) {
        return DispatchImage(ColorImages{}, image, kName, [](const auto& colour) {
            // There is no ToRGB888 overload for an RGB888Image, so this has to be a compile-time
            // branch.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(colour)>, RGB888Image>) {
                ToClipboard(colour);
            } else {
                RGB888Image rgb;
                ToRGB888(colour, rgb);
                ToClipboard(rgb);
            }
        });
    }
    ByteImage grey(image.GetHeight(), image.GetWidth());
    GrayScaleForDisplay(image, lut, grey);
    if (!grey.IsInitialised()) return;
    ByteImageToClipboard(lut, grey.GetHeight(), grey.GetWidth(), grey.GetFirstPixelPtr());
}

}  // namespace QZ_Korvcore_V3
