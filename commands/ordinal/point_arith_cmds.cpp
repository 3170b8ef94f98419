// Point and arithmetic commands over the ordinal images: each changes its first image in place,
// from its own pixels or pixel by pixel with a second image of the same class.

#include <cmath>
#include <set>
#include <string>
#include <type_traits>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "ops/ordinal/noise.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/powers.h"
#include "ops/ordinal/select_replace.h"
#include "ops/ordinal/two_image_operations.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// The first image, found and dispatched over the ordinal classes; body(image as its class, name).
template <class Body>
void InPlace(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Body body) {
    // The wrapper fixes the parameter as a non-const Img&, so every body gets an image it may
    // write. A body that needs the pixel type repeats the template parameter in its own lambda;
    // one that does not can take auto&.
    ForNamedOrdImage(args, reply, ws, operation,
                     [&]<class Img>(Img& image, const std::string& name) { body(image, name); });
}

void AbsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlace(args, reply, *ws, "Abs", [&](auto& image, const std::string& name) {
        // No argument is read in this body, so the test sees only the state that reading the image
        // name left in the stream.
        CheckInput(args, "Abs");
        ChangeInPlace(*ws, name, [&] { Abs(image); });
    });
}

void InvertCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlace(args, reply, *ws, "Invert",
            [&](auto& image, const std::string& name) { ChangeInPlace(*ws, name, [&] { Invert(image); }); });
}

void GammaCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlace(args, reply, *ws, "Gamma", [&](auto& image, const std::string& name) {
        double gamma = 0;
        // The exponent is a double for every image class, unlike the value of PowerPixelCmd, which
        // is read in the image's own pixel type.
        args >> gamma;
        CheckInput(args, "Gamma");
        ChangeInPlace(*ws, name, [&] { Gamma(image, gamma); });
    });
}

// The commands that take a low and a high pixel value.
template <class Op>
void LowHigh(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Op op) {
    // Both limits have the image's pixel type, so op is instantiated with matching types and needs
    // no conversion. The order low, high is taken as typed; nothing here compares or swaps the
    // two.
    InPlace(args, reply, ws, operation, [&]<class Img>(Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        CheckInput(args, operation);
        ChangeInPlace(ws, name, [&] { op(image, low, high); });
    });
}

void ClipPixelValueCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    LowHigh(args, reply, *ws, "ClipPixelValue", [](auto& image, auto low, auto high) { ClipPixelValue(image, low, high); });
}

void ContrastStretchCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    LowHigh(args, reply, *ws, "ContrastStretch", [](auto& image, auto low, auto high) { ContrastStretch(image, low, high); });
}

void RemoveSelectedLabelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    LowHigh(args, reply, *ws, "RemoveSelectedLabels",
            [](auto& image, auto low, auto high) { RemoveSelectedLabels(image, low, high); });
}

void SetSelectedToValueCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlace(args, reply, *ws, "SetSelectedToValue", [&]<class Img>(Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        // The replacement value follows the band, while SetMultiToValueCmd takes it first; the two
        // argument orders are not interchangeable.
        const auto value = ReadPixelOf<Img>(args);
        CheckInput(args, "SetSelectedToValue");
        ChangeInPlace(*ws, name, [&] { SetSelectedToValue(image, low, high, value); });
    });
}

void NoiseCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlace(args, reply, *ws, "Noise", [&]<class Img>(Img& image, const std::string& name) {
        double prop = 0;
        // prop is a plain double whatever the image class, so it must not go through ReadPixelOf
        // as low and high do.
        args >> prop;
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        CheckInput(args, "Noise");
        ChangeInPlace(*ws, name, [&] { Noise(image, prop, low, high); });
    });
}

void PowerPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlace(args, reply, *ws, "PowerPixel", [&]<class Img>(Img& image, const std::string& name) {
        const auto value = ReadPixelOf<Img>(args);
        CheckInput(args, "PowerPixel");
        ChangeInPlace(*ws, name, [&] { PowPixel(image, value); });
    });
}

// The selected values run to the end of the line or to the first word that is not a pixel value;
// no input test. A NaN is left out: it matches no pixel and has no place in the set's order.
void SetMultiToValueCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlace(args, reply, *ws, "SetMultiToValue", [&]<class Img>(Img& image, const std::string& name) {
        using P = typename Img::PixelType;
        // The new value has to come first because the list after it has no fixed length. If this
        // read fails, the loop below never starts and the selection stays empty.
        const P value = ReadPixelOf<Img>(args);
        std::set<P> selected;
        while (!args.fail()) {
            const P v = ReadPixelOf<Img>(args);
            // The end of the list shows only when a read fails, so v must be tested before it is
            // used. For "7 1 2 2" the value is 7, three reads succeed, the fourth fails and leaves
            // the loop, and the selection is {1, 2}.
            if (args.fail()) break;
            if constexpr (std::is_floating_point_v<P>) {
                // NaN compares false against everything in both directions, so the set would take
                // it as equivalent to any element already there and its ordering would break. The
                // constexpr branch drops the test for integer pixels, which have no NaN.
                if (std::isnan(v)) continue;
            }
            // Repeated values collapse in the set, so the order and number of repeats in the input
            // make no difference.
            selected.insert(v);
        }
        ChangeInPlace(*ws, name, [&] { SetMultiToValue(image, selected, value); });
    });
}

// dest changes from itself and a source image of its own class; the source's history joins
// dest's before the request does.
template <class Op>
void CombineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Op op) {
    InPlace(args, reply, ws, operation, [&]<class Img>(Img& dest, const std::string& destName) {
        // ReadNameWord is used for the source, whereas PowerCmd extracts a plain word; a quoted
        // name is therefore treated differently by the two.
        const std::string sourceName = ReadNameWord(args);
        CheckInput(args, operation);
        // The lookup by Img ties the source to dest's class, which is what lets op take both with
        // one pixel type. It stands outside the timer block, so only the arithmetic is timed.
        const Img& source = SecondImageOfClass<Img>(ws, sourceName, operation);
        {
            const TimerBracket timed(ws);
            op(dest, source);
        }
        // Reached only when op returned: an operation that raises leaves both history entries
        // unwritten.
        ws.AddToHistory(destName, sourceName);
        ws.AddToHistory(destName);
    });
}

// The result goes into the first operand, so argument order matters: "difference a b" changes a
// and only reads b, which op receives as const.
void DifferenceCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CombineCmd(args, reply, *ws, "Difference", [](auto& dest, const auto& source) { Difference(dest, source); });
}
void MaxCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CombineCmd(args, reply, *ws, "Max", [](auto& dest, const auto& source) { Max(dest, source); });
}
void MeanCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CombineCmd(args, reply, *ws, "Mean", [](auto& dest, const auto& source) { Mean(dest, source); });
}
void MinCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CombineCmd(args, reply, *ws, "Min", [](auto& dest, const auto& source) { Min(dest, source); });
}

// imageY is one plain word: quotes and backslashes are part of the name.
void PowerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlace(args, reply, *ws, "Power", [&]<class Img>(Img& imageX, const std::string& nameX) {
        std::string nameY;
        args >> nameY;
        CheckInput(args, "Power");
        // Must come before GetImage, because the pointer it returns is dereferenced below without
        // a null test.
        ws->CheckIsImage(nameY);
        Image* other = ws->GetImage(nameY);
        // The static_cast on the next line checks nothing at run time, so this comparison is what
        // ensures that the image really is an Img. Without it, another class's pixels would be
        // read as Img's type.
        if (other->GetType() != kImageTypeOfClass<Img>) throw Error("Power", "imageType of imageY incompatible with imageX");
        const Img& imageY = static_cast<const Img&>(*other);
        {
            // Starts after the lookup and type test, so that only the pixel work falls inside the
            // bracket.
            const TimerBracket timed(*ws);
            Pow(imageX, imageY);
        }
        ws->AddToHistory(nameX, nameY);
        ws->AddToHistory(nameX);
    });
}
}  // namespace

CmdIntRows PointArithmeticCmdRows() {
    // Each command word maps to one handler, and the handlers that share a reader, LowHigh or
    // CombineCmd, also share their usage pattern. A new command of either kind needs just a
    // forwarding handler and a row.
    static constexpr CmdIntRow kRows[] = {
        {"abs", AbsCmd, "<image>"},
        {"clippixelvalue", ClipPixelValueCmd, "<image> <low> <high>"},
        {"contraststretch", ContrastStretchCmd, "<image> <low> <high>"},
        {"difference", DifferenceCmd, "<dest> <source>"},
        {"gamma", GammaCmd, "<image> <gamma>"},
        {"invert", InvertCmd, "<image>"},
        {"max", MaxCmd, "<dest> <source>"},
        {"mean", MeanCmd, "<dest> <source>"},
        {"min", MinCmd, "<dest> <source>"},
        {"noise", NoiseCmd, "<image> <prop> <low> <high>"},
        {"power", PowerCmd, "<imageX> <imageY>"},
        {"powerpixel", PowerPixelCmd, "<image> <value>"},
        {"removeselectedlabels", RemoveSelectedLabelsCmd, "<image> <low> <high>"},
        {"setmultitovalue", SetMultiToValueCmd, "<image> <value> <selected values>"},
        {"setselectedtovalue", SetSelectedToValueCmd, "<image> <low> <high> <value>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
