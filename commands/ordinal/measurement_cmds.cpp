// Measurements of one ordinal image, answered as text.

#include "commands/ordinal/ord_command_frame.h"
#include "commands/ordinal/ord_handlers.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/min_max_pixel.h"

namespace QZ_Korvcore_V3 {

namespace {
// A measurement without further arguments whose answer is one pixel value.
#define KORV_PIXEL_MEASURE(Handler, Operation, Call)                                              \
    void Handler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {                    \
        ForNamedOrdImage(args, reply, *ws, Operation, [&](const auto& image, const std::string& name) { \
            WritePixelValue(reply, Measure(*ws, name, [&] { return Call(image); }));              \
        });                                                                                       \
    }
KORV_PIXEL_MEASURE(AveragePixelCmd, "AveragePixel", AveragePixelT)
KORV_PIXEL_MEASURE(LowestButZeroPixelCmd, "LowestButZeroPixel", LowestButZeroPixel)
KORV_PIXEL_MEASURE(MaxLabelCmd, "MaxLabel", MaxLabel)
KORV_PIXEL_MEASURE(MaxPixelCmd, "MaxPixel", MaxPixel)
#undef KORV_PIXEL_MEASURE

// The number of pixels, or of distinct values, within [low, high].
template <class Count>
void CountInRange(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Count count) {
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(const Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        CheckInput(args, operation);
        reply << Measure(ws, name, [&] { return count(image, low, high); });
    });
}

void CountLabelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CountInRange(args, reply, *ws, "CountLabels",
                 [](const auto& image, auto low, auto high) { return CountLabels(image, low, high); });
}

void CountPixelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CountInRange(args, reply, *ws, "CountPixels",
                 [](const auto& image, auto low, auto high) { return CountPixelTs(image, low, high); });
}

void MinMaxPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "MinMaxPixel", [&]<class Img>(const Img& image, const std::string& name) {
        typename Img::PixelType min{};
        typename Img::PixelType max{};
        ChangeInPlace(*ws, name, [&] { MinMaxPixel(image, min, max); });
        WritePixelValue(reply, min);
        reply << ' ';
        WritePixelValue(reply, max);
    });
}
}  // namespace

CmdIntRows MeasurementCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"averagepixel", AveragePixelCmd, "<image>"},
        {"countlabels", CountLabelsCmd, "<image> <low> <high>"},
        {"countpixels", CountPixelsCmd, "<image> <low> <high>"},
        {"lowestbutzeropixel", LowestButZeroPixelCmd, "<image>"},
        {"maxlabel", MaxLabelCmd, "<image>"},
        {"maxpixel", MaxPixelCmd, "<image>"},
        {"minmaxpixel", MinMaxPixelCmd, "<image>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
