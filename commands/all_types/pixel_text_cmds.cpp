// dump and load: all pixels of an image as text through the command channel. 8-bit images go
// through an Int16Image, so that their pixels read and write as numbers.

#include <type_traits>

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/image_stream.h"
#include "ops/ordinal/ord_image_conversion.h"

namespace QZ_Korvcore_V3 {

namespace {
template <class Img>
constexpr bool kEightBit = std::is_same_v<Img, ByteImage> || std::is_same_v<Img, Int8Image>;

template <class Img>
void DumpPixels(const Img& image, std::ostream& reply) {
    if constexpr (kEightBit<Img>) {
        Int16Image wide;
        OrdImageTConversion(image, wide);
        reply << wide;
    } else {
        reply << image;
    }
}

// Reads values into the image from its first pixel on; pixels no value reaches keep theirs.
template <class Img>
void LoadPixels(Img& image, std::istream& args) {
    if constexpr (kEightBit<Img>) {
        Int16Image wide(image.GetHeightWidth());
        if (image.IsInitialised()) OrdImageTConversion(image, wide);
        args >> wide;
        OrdImageTConversion(wide, image);
    } else {
        args >> image;
    }
}

void DumpCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{.operation = "Dump", .firstWord = FirstWord::Checked, .twoBlanks = true};
    ForNamedImage(args, reply, *ws, kCmd, [&](const auto& image, const std::string&) { DumpPixels(image, reply); });
}

void LoadCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{
        .operation = "Load", .answer = UnsupportedAnswer::Raise, .firstWord = FirstWord::Checked, .twoBlanks = true};
    ForNamedImage(args, reply, *ws, kCmd, [&](auto& image, const std::string&) { LoadPixels(image, args); });
}

}  // namespace

CmdIntRows PixelTextCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"dump", DumpCmd, "<image>"},
        {"load", LoadCmd, "<image> <pixel values>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
