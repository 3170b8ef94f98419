// Display images for the front end: a grey picture through the image's display look-up table,
// or an RGB888 picture for the colour types, reduced by a factor that keeps the transfer
// within the display limits, sent as one record ahead of the answer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "base/enum_registry.h"
#include "base/error.h"
#include "core/image_dispatch.h"
#include "core/image_type_names.h"
#include "interpreter/command_args.h"
#include "ops/colour/color_space_conversion.h"
#include "ops/colour/contrast_stretch_3channels.h"
#include "ops/convert/ord_rgb_conversion.h"
#include "ops/display/gray_scale_for_display.h"
#include "ops/geometry/zoom.h"
#include "ops/multichannel/mc_get_chan.h"
#include "server/korvsys_server.h"
#include "server/server_commands.h"

namespace QZ_Korvcore_V3 {
enum MCDisplayType : int { Raw, OneChan };
}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::MCDisplayType> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::MCDisplayType";
    static constexpr const char* list = "Raw OneChan";
};

namespace QZ_Korvcore_V3 {

namespace {

// How multi-channel images are shown; one setting for the whole server.
MCDisplayType mcDisplayMode = Raw;
int mcGrayMappingChannel = 0;

bool ShownAsOneChannel(const Image& image) { return image.GetNrChans() > 1 && mcDisplayMode == OneChan; }

// One band of a multi-channel image: the chosen one, or the middle one when that is missing.
std::unique_ptr<Image> PrepareMCDisplay(const Image& image) {
    const int band = mcGrayMappingChannel < image.GetNrChans() ? mcGrayMappingChannel : image.GetNrChans() / 2;
    if (image.GetType() > ImageType::Double) throw Error("[DisplayImage] error in PrepareMCDisplay");
    return DispatchImage(OrdImages{}, image, "DisplayImage", [&](const auto& img) -> std::unique_ptr<Image> {
        auto bandImage = std::make_unique<std::remove_cvref_t<decltype(img)>>();
        MCGetChan(img, *bandImage, band);
        return bandImage;
    });
}

// Items 2 to 5 of the display record: what is shown, before reduction.
struct DisplayRecord {
    std::string typeName;
    std::string lutName;
    std::int32_t height;
    std::int32_t width;
};

// The record after the factor: the type and LUT names, the size, then the pixel block
// straight from the display image's buffer.
void SendDisplayRecord(KorvsysServer& server, const DisplayRecord& record, const Image& display) {
    server.SendString(record.typeName);
    server.SendString(record.lutName);
    server.SendWord32(static_cast<std::uint32_t>(record.height));
    server.SendWord32(static_cast<std::uint32_t>(record.width));
    server.SendWord32(static_cast<std::uint32_t>(display.GetBufSize()));
    server.SendBytes(display.GetBufSize(), display.GetBuf());
}

// The image shown at `factor`: the source itself at factor 1 (no copy), else its
// nearest-pixel reduction by 1 / factor, made in `reduced`.
template <class Img>
const Img& Reduced(const Img& src, Img& reduced, int factor) {
    if (factor == 1) return src;
    const double scale = 1.0 / factor;
    Zoom(src, reduced, scale, scale);
    return reduced;
}

// Colour images are reduced first and converted to RGB888 afterwards; an RGB888 image at
// factor 1 goes out from its own buffer.
template <class P>
void SendColourDisplay(KorvsysServer& server, const ColorImage<P>& src, int factor, const DisplayRecord& record) {
    ColorImage<P> reducedImage;
    const ColorImage<P>& reduced = Reduced(src, reducedImage, factor);
    if constexpr (std::is_same_v<P, RGB888Pixel>) {
        SendDisplayRecord(server, record, reduced);
    } else {
        RGB888Image display;
        if constexpr (std::is_same_v<P, HSV888Pixel>) {
            ConvertHSV888ToRGB888Image(reduced, display);
        } else if constexpr (std::is_same_v<P, YUV888Pixel>) {
            ConvertYUV888ToRGB888Image(reduced, display);
        } else if constexpr (std::is_same_v<P, RGB161616Pixel>) {
            // The stretch works in place: at factor 1 on a copy, never on the workspace image.
            if (factor == 1) reducedImage = src;
            ContrastStretch3Channels(reducedImage, 0, 255);
            ConvertRGB161616To888Image(reducedImage, display);
        } else {
            RGB161616Image rgb;
            if constexpr (std::is_same_v<P, HSV161616Pixel>) ConvertHSV161616ToRGB161616Image(reduced, rgb);
            else ConvertYUV161616ToRGB161616Image(reduced, rgb);
            ContrastStretch3Channels(rgb, 0, 255);
            ConvertRGB161616To888Image(rgb, display);
        }
        SendDisplayRecord(server, record, display);
    }
}

// Grey images are mapped at full size and reduced afterwards.
void SendGreyDisplay(KorvsysServer& server, const Image& src, DisplayLUT lut, int factor, const DisplayRecord& record) {
    ByteImage full;
    GrayScaleForDisplay(src, lut, full);
    ByteImage reducedImage;
    SendDisplayRecord(server, record, Reduced(full, reducedImage, factor));
}

// The factor actually used: raised until the bytes, height and width divided by it fit the
// limits, and never so large that a side of the reduced image would be 0.
int AdjustFactor(const Image& image, int factor, const KorvsysServer& server) {
    const std::int64_t h = image.GetHeight();
    const std::int64_t w = image.GetWidth();
    const std::int64_t bytes = image.GetBufSize();
    std::int64_t f = factor;
    if (h < f || w < f) f = std::min({h, w, f});
    if (bytes / f >= server.maxDisplayBytes) f = std::int64_t(std::ceil(double(bytes) / server.maxDisplayBytes));
    if (h / f > server.maxDisplayHeight) f = std::int64_t(std::ceil(double(h) / server.maxDisplayHeight));
    if (w / f > server.maxDisplayWidth) f = std::int64_t(std::ceil(double(w) / server.maxDisplayWidth));
    if (h / f == 0 || w / f == 0) f = std::min(h, w);
    return static_cast<int>(f);
}

void RefuseEmpty(const Image& image, const std::string& name) {
    if (image.GetHeight() < 1 || image.GetWidth() < 1 || !image.IsInitialised()) {
        throw Error("[DisplayImage] image without pixels:" + name);
    }
}

}  // namespace

void DisplayImage(std::istream& args, std::ostream&, KorvsysServer* server) {
    std::string name;
    int factor = 0;
    ReadNameWord(args, name);
    args >> factor;
    CheckInput(args, "DisplayImage");
    KorvsysCmdInt& ws = *server->GetWorkspace();
    if (!ws.IsImage(name)) throw Error("[DisplayImage] unknown image:" + name);
    if (factor < 1) throw Error("[DisplayImage] reduceFactor < 1");

    const Image* image = ws.GetImage(name);
    RefuseEmpty(*image, name);
    std::unique_ptr<Image> band;
    if (ShownAsOneChannel(*image)) {
        band = PrepareMCDisplay(*image);
        image = band.get();
        RefuseEmpty(*image, name);
    }
    factor = AdjustFactor(*image, factor, *server);
    server->SendWord32(static_cast<std::uint32_t>(factor));

    const DisplayLUT lut = ws.GetLUT(name);
    const DisplayRecord record{std::string(ImageTypeName(image->GetType())), QZ_Util::EnumToStr<DisplayLUT>(lut),
                               image->GetHeight(), image->GetWidth()};
    if (image->GetType() >= ImageType::RGB888) {
        DispatchImage(ColorImages{}, *image, "DisplayImage",
                      [&](const auto& colour) { SendColourDisplay(*server, colour, factor, record); });
    } else {
        SendGreyDisplay(*server, *image, lut, factor, record);
    }
}

void SetMCDisplay(std::istream& args, std::ostream&, KorvsysServer*) {
    MCDisplayType mode = Raw;
    QZ_Util::ReadEnum(args, mode);
    mcDisplayMode = mode;
}

void SetMCGrayMapping(std::istream& args, std::ostream&, KorvsysServer*) {
    int channel = 0;
    args >> channel;
    if (!args) throw Error("[SetMCGrayMapping] input error");
    if (channel < 0) throw Error("[SetMCGrayMapping] channel must be >= 0");
    mcGrayMappingChannel = channel;
}

void GetMaxHeightDisplayImage(std::istream&, std::ostream& reply, KorvsysServer* server) {
    reply << server->maxDisplayHeight;
}

void GetMaxWidthDisplayImage(std::istream&, std::ostream& reply, KorvsysServer* server) {
    reply << server->maxDisplayWidth;
}

namespace {
// A positive value becomes the new limit; anything else leaves it. The answer is the old one.
void SetLimit(std::istream& args, std::ostream& reply, std::int32_t& limit) {
    const std::int32_t previous = limit;
    int value = 0;
    if (args >> value && value > 0) limit = value;
    reply << previous;
}
}  // namespace

void SetMaxHeightDisplayImage(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    SetLimit(args, reply, server->maxDisplayHeight);
}

void SetMaxWidthDisplayImage(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    SetLimit(args, reply, server->maxDisplayWidth);
}

void TestMCOneChanImage(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    std::string name;
    ReadNameWord(args, name);
    CheckInput(args, "TestMCOneChanImage");
    KorvsysCmdInt& ws = *server->GetWorkspace();
    if (!ws.IsImage(name)) throw Error("[TestMCOneChanImage] unknown image:" + name);
    reply << (ShownAsOneChannel(*ws.GetImage(name)) ? "true" : "false");
}

}  // namespace QZ_Korvcore_V3
