// Reading and setting single pixels, counting and filling, and all pixels as one text.

#include <cstdint>

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/pixel_text.h"
#include "ops/borders_draw/fill_and_count.h"

namespace QZ_Korvcore_V3 {

namespace {
// Gives commands direct access to the pixels of a named image: one position, all pixels of one
// value, or the whole content as text. The commands that take a position or a value parse first,
// test the stream with CheckInput, test the position if there is one, and only then touch the
// image. SetPixel, CountPixel, SetAllPixels and SetToZeros run their operation through
// ChangeInPlace; the two text commands connect the image straight to the reply or argument stream.
struct PixelPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Does not test the stream, so callers run CheckInput before they use the result. A failed read
// looks like a real position: "5 abc" gives x = 5 and y = 0, which CheckPosition would accept in
// an image wider than 5.
PixelPosition ReadPosition(std::istream& args) {
    PixelPosition p;
    args >> p.x >> p.y;
    return p;
}

// The x test comes first.
void CheckPosition(const Image& image, PixelPosition p, const std::string& operation) {
    // Valid columns run from 0 to width - 1: with a width of 640, 639 passes and 640 throws. A
    // width of 0 refuses every x.
    if (p.x < 0 || p.x >= image.GetWidth()) throw Error(operation, "invalid x coordinate");
    if (p.y < 0 || p.y >= image.GetHeight()) throw Error(operation, "invalid y coordinate");
}

// One pixel value of the image's type; zero when nothing could be read.
template <class Img>
typename Img::PixelType ReadPixelToSet(std::istream& args) {
    typename Img::PixelType value{};
    ReadPixelValue(args, value);
    return value;
}

void GetPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"GetPixel"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& image, const std::string&) {
        const PixelPosition p = ReadPosition(args);
        CheckInput(args, kCmd.operation);
        CheckPosition(image, p, kCmd.operation);
        // Declared outside the block below so that the value outlives the timer.
        typename Img::PixelType value{};
        {
            // The braces end the timer's life before the reply is written, so only the pixel
            // access lies within it.
            const TimerBracket timed(*ws);
            value = image.PixelAt(p.x, p.y);
        }
        WritePixelValue(reply, value);
    });
}

void SetPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"SetPixel"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        const PixelPosition p = ReadPosition(args);
        const auto value = ReadPixelToSet<Img>(args);
        // A bad value is reported before a bad position.
        CheckInput(args, kCmd.operation);
        CheckPosition(image, p, kCmd.operation);
        // Reached only after CheckPosition has passed; a position outside throws earlier and
        // leaves the image as it was.
        ChangeInPlace(*ws, name, [&] { image.PixelAt(p.x, p.y) = value; });
    });
}

void CountPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"CountPixel"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& image, const std::string& name) {
        const auto value = ReadPixelToSet<Img>(args);
        CheckInput(args, kCmd.operation);
        int count = 0;
        // The image is const here, so the operation only reads it. count is captured by reference
        // and is written to the reply after ChangeInPlace returns.
        ChangeInPlace(*ws, name, [&] { count = CountPixel(image, value); });
        reply << count;
    });
}

void SetAllPixelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // CheckInput gets "SetAllPixels", while the dispatch carries the different name "SetAll" for
    // unsupported types.
    static constexpr AllTypeDispatch kCmd{.operation = "SetAllPixels", .unsupportedName = "SetAll"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        const auto value = ReadPixelToSet<Img>(args);
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name, [&] { SetAllPixels(image, value); });
    });
}

void SetToZerosCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"SetToZeros"};
    // The base class is enough, since no pixel value of the concrete type is read. With no
    // arguments behind the name there is also no input test.
    ForNamedImage(args, reply, *ws, kCmd, [&](Image& image, const std::string& name) {
        ChangeInPlace(*ws, name, [&] { SetToZeros(image); });
    });
}

void PixelsToStrCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"PixelsToStr"};
    ForNamedImage(args, reply, *ws, kCmd,
                  [&](const Image& image, const std::string&) { image.WriteAsciiToStream(reply); });
}

// The values are not checked: too few or unreadable ones leave the remaining pixels as they were.
void StrToPixelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"StrToPixels"};
    // Reads straight into the named image with no temporary copy here, so pixels already read stay
    // changed when the text stops early.
    ForNamedImage(args, reply, *ws, kCmd,
                  [&](Image& image, const std::string&) { image.ReadAsciiFromStream(args); });
}

}  // namespace

CmdIntRows PixelAccessCmdRows() {
    // Static storage keeps the rows in existence after the return. The usage strings play no part
    // in parsing; the order of the reads in each command decides.
    static constexpr CmdIntRow kRows[] = {
        {"countpixel", CountPixelCmd, "<image> <pixel>"},
        {"getpixel", GetPixelCmd, "<image> <x> <y>"},
        {"pixelstostr", PixelsToStrCmd, "<image>"},
        {"setallpixels", SetAllPixelsCmd, "<image> <pixel>"},
        {"setpixel", SetPixelCmd, "<image> <x> <y> <pixelvalue>"},
        {"settozeros", SetToZerosCmd, "<image>"},
        {"strtopixels", StrToPixelsCmd, "<image>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
