// Bitwise logic, remainders, shifts and the pixel sum over the integer images.

#include <string>

#include "commands/frame/ord_command_frame.h"
#include "commands/integer/int_cmd_support.h"
#include "commands/integer/int_rows.h"
#include "core/image_operators.h"
#include "ops/integer/integer_point_ops.h"

namespace QZ_Korvcore_V3 {

using int_cmds::ForIntImage;

namespace {

// dest changes from itself and a source of its own class; the source's history joins dest's
// before the request does. `mismatch` names the class refusal, which is not always the Op.
template <class Op>
void TwoImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation,
                 const char* mismatch, Op op) {
    // The lambda is a template over Img so that the class found for dest can also be demanded of
    // the source.
    ForIntImage(args, reply, ws, operation, [&]<class Img>(Img& dest, const std::string& destName) {
        const std::string sourceName = ReadNameWord(args);
        CheckInput(args, operation);
        // The source is resolved before the timer starts and before dest is touched, so a refused
        // source leaves dest as it was.
        const Img& source = SecondImageOfClass<Img>(ws, sourceName, mismatch);
        {
            // The inner block exists for this object: it ends at the closing brace, which keeps
            // the history entries below out of its lifetime.
            const TimerBracket timed(ws);
            op(dest, source);
        }
        // The order of the two calls matters: the form with the source name goes first, then the
        // one for the request itself. Swapping them would put this request ahead of the source's
        // steps.
        ws.AddToHistory(destName, sourceName);
        ws.AddToHistory(destName);
    });
}

// The commands that combine an image with one constant share this body. They differ only in the
// operation name used for errors and in the operator passed as op.
template <class Op>
void PixelValueCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Op op) {
    ForIntImage(args, reply, ws, operation, [&]<class Img>(Img& image, const std::string& name) {
        // The constant is read as a pixel of the image's own class, so which words are accepted
        // depends on the image named before it.
        const auto value = ReadPixelOf<Img>(args);
        // The test stands before the change, so a missing or malformed constant never reaches op.
        CheckInput(args, operation);
        ChangeInPlace(ws, name, [&] { op(image, value); });
    });
}

void AndCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    TwoImageCmd(args, reply, *ws, "And", "And", [](auto& dest, const auto& source) { dest &= source; });
}
void OrCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    TwoImageCmd(args, reply, *ws, "Or", "Or", [](auto& dest, const auto& source) { dest |= source; });
}
void ExOrCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // Two spellings reach the user: a bad argument is reported under "ExOr", a class mismatch
    // under "Exor".
    TwoImageCmd(args, reply, *ws, "ExOr", "Exor", [](auto& dest, const auto& source) { dest ^= source; });
}
// The command word is "modulo", but its errors carry the name "Mod"; modulopixel likewise reports
// as "ModPixel".
void ModuloCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    TwoImageCmd(args, reply, *ws, "Mod", "Mod", [](auto& dest, const auto& source) { dest %= source; });
}
void RemainderCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // Remainder is a named function instead of a compound operator, and separate from the %= that
    // ModuloCmd applies. The lambda gives it the call form that TwoImageCmd expects.
    TwoImageCmd(args, reply, *ws, "Remainder", "Remainder",
                [](auto& dest, const auto& source) { Remainder(dest, source); });
}

void AndPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PixelValueCmd(args, reply, *ws, "AndPixel", [](auto& image, auto value) { image &= value; });
}
void OrPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PixelValueCmd(args, reply, *ws, "OrPixel", [](auto& image, auto value) { image |= value; });
}
void ExOrPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PixelValueCmd(args, reply, *ws, "ExOrPixel", [](auto& image, auto value) { image ^= value; });
}
void ModuloPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    PixelValueCmd(args, reply, *ws, "ModPixel", [](auto& image, auto value) { image %= value; });
}

void NotCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // No words follow the image name, so there is nothing to read or test before the change.
    ForIntImage(args, reply, *ws, "Not",
                [&](auto& image, const std::string& name) { ChangeInPlace(*ws, name, [&] { Not(image); }); });
}

// No stream test: a failed count is noticed by the direction reader.
void ShiftPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "ShiftPixel", [&](auto& image, const std::string& name) {
        // The count starts at zero and its sign and size are passed on as read; this handler sets
        // no range for it.
        int nrshifts = 0;
        args >> nrshifts;
        ShiftDir direction{};
        args >> direction;
        ChangeInPlace(*ws, name, [&] { ShiftPixel(image, nrshifts, direction); });
    });
}

void SumIntPixelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "SumIntPixels", [&](const auto& image, const std::string& name) {
        // The image is taken as const because the command only reads it. The sum is the whole
        // reply, with no label or newline.
        reply << Measure(*ws, name, [&] { return SumIntPixels(image); });
    });
}

}  // namespace

CmdIntRows LogicCmdRows() {
    // The first column is what a script types. It need not match the operation name in the
    // handler's errors, so renaming one does not rename the other.
    static constexpr CmdIntRow kRows[] = {
        {"and", AndCmd, "<dest> <source>"},
        {"andpixel", AndPixelCmd, "<image> <pixel>"},
        {"exor", ExOrCmd, "<dest> <source>"},
        {"exorpixel", ExOrPixelCmd, "<image> <pixel>"},
        {"modulo", ModuloCmd, "<dest> <source>"},
        {"modulopixel", ModuloPixelCmd, "<image> <pixel>"},
        {"not", NotCmd, "<image>"},
        {"or", OrCmd, "<dest> <source>"},
        {"orpixel", OrPixelCmd, "<image> <pixel>"},
        {"remainder", RemainderCmd, "<dest> <source>"},
        {"shiftpixel", ShiftPixelCmd, "<image> <nrshifts> <ShiftLeft | ShiftRight"},
        {"sumintpixels", SumIntPixelsCmd, "<image>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
