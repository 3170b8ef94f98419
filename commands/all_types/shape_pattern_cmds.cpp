// Shapes and patterns of one value drawn into a named image in place, and its one-pixel frame.
// Each command reads its enum word last, so a line that ends early or holds an unreadable
// number is answered by the enum reader; the input test after it only guards.

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/coordinates.h"
#include "core/pixel_text.h"
#include "ops/borders_draw/lines.h"
#include "ops/borders_draw/patterns.h"
#include "ops/borders_draw/set_borders.h"
#include "ops/borders_draw/shapes.h"

namespace QZ_Korvcore_V3 {

namespace {
// Draws into a named image from a line of numbers, a pixel value and a closing option word. Each
// command reads the geometry, takes the value through ReadShapeValue in the image's own pixel
// type, reads the option, tests the stream and then draws inside ChangeInPlace. That order keeps a
// line that cannot be read from altering the image. Circle and disk share one body, ShapeCmd,
// which gets the radius type and the drawing call as template arguments.
template <class Img>
typename Img::PixelType ReadShapeValue(std::istream& args) {
    typename Img::PixelType value{};
    ReadPixelValue(args, value);
    return value;
}

// The start value only keeps the variable defined and is no default for a missing word. The stream
// is not tested here, so callers run CheckInput before they draw.
ZeroOrOriginal ReadZeroOrOriginal(std::istream& args) {
    ZeroOrOriginal zeroOrOriginal = ZeroOrOriginal::KeepOriginal;
    args >> zeroOrOriginal;
    return zeroOrOriginal;
}

void BlockPatternCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"BlockPattern"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        XYCoord leftTop;
        int height = 0, width = 0, repeatX = 0, repeatY = 0;
        // The position is x before y, but the size is height before width. For a one-number pixel
        // type, "10 20 3 5 255 8 9" means left 10, top 20, height 3, width 5, value 255, repeatX 8
        // and repeatY 9.
        args >> leftTop.x >> leftTop.y >> height >> width;
        // Splits the chain of reads because the value's type depends on Img; the repeats stand
        // behind it on the line.
        const auto value = ReadShapeValue<Img>(args);
        args >> repeatX >> repeatY;
        const ZeroOrOriginal zeroOrOriginal = ReadZeroOrOriginal(args);
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name, [&] {
            BlockPattern(image, leftTop, height, width, value, repeatX, repeatY, zeroOrOriginal);
        });
    });
}

void LinePatternCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"LinePattern"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        // The same layout as the block pattern without a size: start x and y, value, the two
        // repeats, then the option word.
        int startX = 0, startY = 0, repeatX = 0, repeatY = 0;
        args >> startX >> startY;
        const auto value = ReadShapeValue<Img>(args);
        args >> repeatX >> repeatY;
        const ZeroOrOriginal zeroOrOriginal = ReadZeroOrOriginal(args);
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name,
                      [&] { LinePattern(image, startX, startY, value, repeatX, repeatY, zeroOrOriginal); });
    });
}

// The radius is read as an int by circleshape and as a real number by diskshape.
template <class Radius, auto Draw>
void ShapeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws, const AllTypeDispatch& cmd) {
    ForNamedImage(args, reply, *ws, cmd, [&]<class Img>(Img& image, const std::string& name) {
        XYCoord centre;
        // The type decides how much of a word is taken. For "2.5" a double reads it all, while an
        // int stops at 2 and leaves ".5" for the pixel value's reader.
        Radius radius{};
        args >> centre.x >> centre.y >> radius;
        const auto value = ReadShapeValue<Img>(args);
        const ZeroOrOriginal zeroOrOriginal = ReadZeroOrOriginal(args);
        CheckInput(args, cmd.operation);
        // Only named variables are passed, because the Draw lambdas take their arguments as auto&,
        // to which an ordinary temporary would not bind.
        ChangeInPlace(*ws, name, [&] { Draw(image, centre, radius, value, zeroOrOriginal); });
    });
}

void CircleShapeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"CircleShape"};
    // A set of overloads or a function template cannot be a template argument itself. The
    // captureless lambda can, and it leaves the choice of the CircleShape form to the call, where
    // the image class is known.
    ShapeCmd<int, [](auto&... a) { CircleShape(a...); }>(args, reply, ws, kCmd);
}

void DiskShapeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"DiskShape"};
    // The double lets the radius have a fraction, such as 2.5.
    ShapeCmd<double, [](auto&... a) { DiskShape(a...); }>(args, reply, ws, kCmd);
}

// One line through the operation of line tables, so an end outside answers for line 0.
void DrawLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"DrawLine"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        XYLine line;
        // Each end is a single extraction into a coordinate, not two separate numbers as for the
        // centre of a circle.
        args >> line.start >> line.end;
        const auto value = ReadShapeValue<Img>(args);
        const ZeroOrOriginal zeroOrOriginal = ReadZeroOrOriginal(args);
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name, [&] { DrawLines(image, XYLineTab{line}, value, zeroOrOriginal); });
    });
}

void SetBordersCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"SetBorders"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        const auto value = ReadShapeValue<Img>(args);
        // AllBorders is only a start value; the border word must still be given.
        Border border = Border::AllBorders;
        args >> border;
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name, [&] { SetBorders(image, value, border); });
    });
}
}  // namespace

CmdIntRows ShapePatternCmdRows() {
    // Static storage lets the rows outlive the call. A change in the order of a command's reads
    // needs the same change in its usage string, since nothing ties the two together.
    static constexpr CmdIntRow kRows[] = {
        {"blockpattern", BlockPatternCmd, "<image> <x> <y> <h> <w> <v> <rx> <ry> <zorg>"},
        {"circleshape", CircleShapeCmd, "<image> <x> <y> <r> <v> <zorg>"},
        {"diskshape", DiskShapeCmd, "<image> <x> <y> <r> <v> <zorg>"},
        {"drawline", DrawLineCmd, "<image> <startXY> <endXY> <value> <ZeroOrOriginal>"},
        {"linepattern", LinePatternCmd, "<image> <sx> <sy> <v> <rx> <ry> <zorg>"},
        {"setborders", SetBordersCmd, "<image> <pixel> <border>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
