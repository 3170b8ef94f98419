// Commands that overwrite an ordinal image in place with a synthetic window, shape or pattern;
// the numbers are read as int and double for every class.

#include <string>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "ops/ordinal/synthetic_shapes.h"
#include "ops/ordinal/test_patterns.h"

namespace QZ_Korvcore_V3 {

namespace {
// The image parameter is a non-const reference here, unlike in the measurements, because the
// window is written into the named image itself.
void CosineWindowCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "CosineWindow", [&](auto& image, const std::string& name) {
        double multiplier = 0;
        args >> multiplier;
        CheckInput(args, "CosineWindow");
        ChangeInPlace(*ws, name, [&] { CosineWindow(image, multiplier); });
    });
}

// x y <width> max: the centre, then the Gaussian's width as sigma or as half-value radius.
template <class Op>
void Gaussian(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Op op) {
    ForNamedOrdImage(args, reply, ws, operation, [&](auto& image, const std::string& name) {
        XYCoord centre;
        double widthParam = 0, max = 0;
        // A failed read sets its variable to zero and the later ones are skipped: "10 20 abc 200"
        // leaves widthParam and max at 0. The single test after the chain is enough to catch a
        // failure at any position.
        args >> centre.x >> centre.y >> widthParam >> max;
        CheckInput(args, operation);
        // The fill is wrapped in a lambda so that ChangeInPlace decides when it runs; this is the
        // only step here that touches pixels, and it comes after the input test.
        ChangeInPlace(ws, name, [&] { op(image, centre, widthParam, max); });
    });
}

// Gaussian passes the third number on unconverted, so sigma and radius differ only in which
// operation receives it; swapping the two calls would still compile.
void GaussianShapeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Gaussian(args, reply, *ws, "GaussianShape",
             [](auto& image, const XYCoord& c, double sigma, double max) { GaussianShape(image, c, sigma, max); });
}

void GaussianShapeRCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Gaussian(args, reply, *ws, "GaussianShapeR",
             [](auto& image, const XYCoord& c, double r, double max) { GaussianShapeR(image, c, r, max); });
}

// px py v.
template <class Op>
void Pattern(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Op op) {
    ForNamedOrdImage(args, reply, ws, operation, [&](auto& image, const std::string& name) {
        int px = 0, py = 0;
        double v = 0;
        // px and py are read as int, so a fraction is not rounded: from "8.5 4 1" px takes 8, and
        // py then fails on ".5".
        args >> px >> py >> v;
        CheckInput(args, operation);
        ChangeInPlace(ws, name, [&] { op(image, px, py, v); });
    });
}

void RampPatternCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Pattern(args, reply, *ws, "RampPattern", [](auto& image, int px, int py, double v) { RampPattern(image, px, py, v); });
}

void SinusPatternCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Pattern(args, reply, *ws, "SinusPattern", [](auto& image, int px, int py, double v) { SinusPattern(image, px, py, v); });
}
}  // namespace

CmdIntRows PatternCmdRows() {
    // The argument order in each usage text must follow the read order of the shared reader,
    // Gaussian or Pattern, which serves two commands at once.
    static constexpr CmdIntRow kRows[] = {
        {"cosinewindow", CosineWindowCmd, "<image> <multiplier>"},
        {"gaussianshape", GaussianShapeCmd, "<image> <x> <y> <sigma> <max>"},
        {"gaussianshaper", GaussianShapeRCmd, "<image> <x> <y> <r> <max>"},
        {"ramppattern", RampPatternCmd, "<image> <px> <py> <v>"},
        {"sinuspattern", SinusPatternCmd, "<image> <px> <py> <v>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
