#pragma once
// What the colour command handlers share: the orders in which they try source classes, the
// lists of accepted result types, the channel word of a colour image's own model, and the
// creation and storing of result images.

#include <istream>
#include <memory>
#include <string>
#include <type_traits>

#include "commands/frame/ord_command_frame.h"
#include "core/color_channels.h"
#include "core/display_lut.h"
#include "core/image_type_factory.h"

namespace QZ_Korvcore_V3 {

// Source classes, in the order the handlers try them.
using ColourSourceImages =
    ImageList<RGB888Image, HSV888Image, RGB161616Image, HSV161616Image, YUV888Image, YUV161616Image>;
using OrdinalSourceImages = OrdCmdImages;

// Result types, in the order a type word is compared with them.
using ChannelResultImages = ImageList<ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage, Int8Image>;
using ColourResultImages =
    ImageList<HSV888Image, RGB888Image, HSV161616Image, RGB161616Image, YUV888Image, YUV161616Image>;

// The channel number of a channel word of Img's colour model (Red, Hue, Y ... for channel 0).
// A missing or unknown word fails with the enum reader's error.
template <class Img>
int ReadChannelWordOf(std::istream& args) {
    using Model = typename Img::PixelType::ColorModel;
    auto read = [&args]<class Word>(Word word) {
        args >> word;
        return static_cast<int>(word);
    };
    if constexpr (std::is_same_v<Model, RGBModel>) return read(RGBColor{});
    else if constexpr (std::is_same_v<Model, HSVModel>) return read(HSVColor{});
    else return read(YUVColor{});
}

// A new empty image of the named type; a word that names no type fails with its error.
inline std::unique_ptr<Image> NewResultImage(const std::string& typeWord) {
    return std::unique_ptr<Image>(CreateNewImage(typeWord, 0, 0));
}

// body(result as its class) for the first class of List the result belongs to; any other
// type is refused with "[operation] invalid new type".
template <class List, class Body>
void ForResultOf(List list, Image& result, const char* operation, Body&& body) {
    DispatchImageOr(list, result, body, [&](const Image&) { throw Error(operation, "invalid new type"); });
}

// Stores a result under its name (replacing what was there) with the given history, then adds
// the request to it.
inline void StoreResult(KorvsysCmdInt& ws, const std::string& name, std::unique_ptr<Image> result, DisplayLUT lut,
                        const std::string& history) {
    ws.InsertImage(name, std::move(result), lut, history, true);
    ws.AddToHistory(name);
}

}  // namespace QZ_Korvcore_V3
