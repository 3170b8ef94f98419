// Pixel arithmetic (every pixel with one value) and image arithmetic (the destination with a
// source image), in place, by the in-place operators of the image classes.

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/image_operators.h"
#include "core/pixel_text.h"

namespace QZ_Korvcore_V3 {

namespace {
// Each operation type bundles its two command frames with one Apply. Apply is a template over both
// operands, so the same operator text serves a single pixel value in PixelArithmetic and a whole
// image in ImageArithmetic.
struct Add {
    static constexpr AllTypeDispatch kPixelCmd{"AddPixel"};
    static constexpr AllTypeDispatch kImageCmd{"Add"};
    template <class Target, class Operand>
    static void Apply(Target& target, const Operand& operand) { target += operand; }
};
struct Subtract {
    static constexpr AllTypeDispatch kPixelCmd{"SubtractPixel"};
    static constexpr AllTypeDispatch kImageCmd{"Subtract"};
    template <class Target, class Operand>
    static void Apply(Target& target, const Operand& operand) { target -= operand; }
};
struct Multiply {
    static constexpr AllTypeDispatch kPixelCmd{"MultiplyPixel"};
    static constexpr AllTypeDispatch kImageCmd{"Multiply"};
    template <class Target, class Operand>
    static void Apply(Target& target, const Operand& operand) { target *= operand; }
};
// Both the value form and the image form end in the /= operators, so the handling of a zero
// divisor lies there and not in this file.
struct Divide {
    static constexpr AllTypeDispatch kPixelCmd{"DividePixel"};
    static constexpr AllTypeDispatch kImageCmd{"Divide"};
    template <class Target, class Operand>
    static void Apply(Target& target, const Operand& operand) { target /= operand; }
};

// Op supplies the texts and the operator, and the image found under the name supplies the pixel
// type. The value is therefore parsed only after the image look-up, in the form that this class of
// image needs.
template <class Op>
void PixelArithmetic(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImage(args, reply, *ws, Op::kPixelCmd, [&]<class Img>(Img& image, const std::string& name) {
        typename Img::PixelType value{};
        ReadPixelValue(args, value);
        // Checked before ChangeInPlace, so a missing or unreadable value ends the command with the
        // image still unchanged.
        CheckInput(args, Op::kPixelCmd.operation);
        // Binding to the NumImage base makes Apply deduce that base as its Target instead of the
        // concrete image class; ImageArithmetic does the same with both of its images.
        NumImage<typename Img::PixelType>& target = image;
        ChangeInPlace(*ws, name, [&] { Op::Apply(target, value); });
    });
}

// The destination's class decides; the source must be of the same class. A source holding a zero
// divisor changes the destination before the error, and then neither history step runs.
template <class Op>
void ImageArithmetic(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImage(args, reply, *ws, Op::kImageCmd, [&]<class Img>(Img& dest, const std::string& destName) {
        std::string sourceName;
        QZ_Util::ReadWord(args, sourceName);
        CheckInput(args, Op::kImageCmd.operation);
        const NumImage<typename Img::PixelType>& source = SecondImageOfClass<Img>(*ws, sourceName, Op::kImageCmd.operation);
        NumImage<typename Img::PixelType>& target = dest;
        {
            // The inner scope ends the timing right after the operator, which keeps the history
            // steps out of the measured time.
            const TimerBracket timed(*ws);
            Op::Apply(target, source);
        }
        // The order matters: the destination first receives the source's framed history, then the
        // request itself, so the request stands after the history it builds on.
        ws->AddToHistory(destName, sourceName);
        ws->AddToHistory(destName);
    });
}

// The handlers only pick the operation, which gives the table below plain functions of one
// signature to point to.
void AddPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) { PixelArithmetic<Add>(args, reply, ws); }
void SubtractPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PixelArithmetic<Subtract>(args, reply, ws);
}
void MultiplyPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PixelArithmetic<Multiply>(args, reply, ws);
}
void DividePixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PixelArithmetic<Divide>(args, reply, ws);
}

void AddCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) { ImageArithmetic<Add>(args, reply, ws); }
void SubtractCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ImageArithmetic<Subtract>(args, reply, ws);
}
void MultiplyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ImageArithmetic<Multiply>(args, reply, ws);
}
void DivideCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) { ImageArithmetic<Divide>(args, reply, ws); }

}  // namespace

CmdIntRows ArithmeticCmdRows() {
    // Static storage keeps the rows valid after the function has returned. They stand in
    // alphabetical order of the command names.
    static constexpr CmdIntRow kRows[] = {
        {"add", AddCmd, "<dest> <source>"},
        {"addpixel", AddPixelCmd, "<image> <pixel>"},
        {"divide", DivideCmd, "<dest> <source>"},
        {"dividepixel", DividePixelCmd, "<image> <pixel>"},
        {"multiply", MultiplyCmd, "<dest> <source>"},
        {"multiplypixel", MultiplyPixelCmd, "<image> <pixel>"},
        {"subtract", SubtractCmd, "<dest> <source>"},
        {"subtractpixel", SubtractPixelCmd, "<image> <pixel>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
