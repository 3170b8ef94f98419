// Measurements of one ordinal image, answered as text.

#include <utility>

#include "base/word_reader.h"
#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/pixel_extremes.h"
#include "ops/ordinal/pixel_sums.h"
#include "ops/ordinal/two_image_operations.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// A measurement without further arguments: a pixel value written as its type writes it, or a
// double in the reply's notation.
void WriteMeasured(std::ostream& reply, double value) { reply << value; }
// A double result takes the plain overload above, because a non-template wins over a template on
// an equal match. Any other type, float included, matches this template exactly and so is not
// widened to double on the way. A new measurement therefore picks its notation by its return type
// alone.
template <class T>
void WriteMeasured(std::ostream& reply, T value) {
    WritePixelValue(reply, value);
}

// Call is pasted in as text, so it can be the bare name of a function template or an overload set;
// the image's class settles the instance inside the generic lambda. Measure runs as an argument of
// WriteMeasured, so the value is complete before that function writes it, and a measurement that
// raises leaves no partial value behind.
#define KORV_MEASURE(Handler, Operation, Call)                                                         \
    void Handler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {                         \
        ForNamedOrdImage(args, reply, *ws, Operation, [&](const auto& image, const std::string& name) { \
            WriteMeasured(reply, Measure(*ws, name, [&] { return Call(image); }));                     \
        });                                                                                            \
    }
// The operation text and the function called are separate macro arguments and may differ, as here,
// where "AveragePixel" runs AveragePixelT.
KORV_MEASURE(AveragePixelCmd, "AveragePixel", AveragePixelT)
KORV_MEASURE(LowestButZeroPixelCmd, "LowestButZeroPixel", LowestButZeroPixel)
KORV_MEASURE(MaxLabelCmd, "MaxLabel", MaxLabel)
KORV_MEASURE(MaxPixelCmd, "MaxPixel", MaxPixel)
KORV_MEASURE(MinLabelCmd, "MinLabel", MinLabel)
KORV_MEASURE(MinPixelCmd, "MinPixel", MinPixelT)
KORV_MEASURE(StandardDeviationCmd, "StandardDeviation", StandardDeviation)
KORV_MEASURE(SumFloatPixelsCmd, "SumFloatPixels", SumFloatPixels)
#undef KORV_MEASURE

// The number of pixels, or of distinct values, within [low, high].
template <class Count>
void CountInRange(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Count count) {
    // The limits can be read only inside this lambda: their type follows from Img, which is known
    // once the image has been found and dispatched.
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(const Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        // One test covers both limits, since a stream that has failed stays failed and the read of
        // high cannot clear an error from low. It has to come before the count, which would
        // otherwise run on limits that were never read.
        CheckInput(args, operation);
        reply << Measure(ws, name, [&] { return count(image, low, high); });
    });
}

// The lambda is needed because the name of a function template cannot itself be passed as the
// Count argument; the wrapper defers the choice until image and limits have their types.
void CountLabelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CountInRange(args, reply, *ws, "CountLabels",
                 [](const auto& image, auto low, auto high) { return CountLabels(image, low, high); });
}

void CountPixelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CountInRange(args, reply, *ws, "CountPixels",
                 [](const auto& image, auto low, auto high) { return CountPixelTs(image, low, high); });
}

// The smallest and the largest value, one blank between.
template <class Extremes>
void MinMax(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Extremes extremes) {
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(const Img& image, const std::string& name) {
        // The extremes come back through two reference parameters while Measure hands on a return
        // value, so the pair bridges the two. Both members start at zero, and the copy returned is
        // what min and max are bound to.
        const auto [min, max] = Measure(ws, name, [&] {
            std::pair<typename Img::PixelType, typename Img::PixelType> found;
            extremes(image, found.first, found.second);
            return found;
        });
        // Both values go through the pixel writer, not the stream directly, so they read as they
        // would from MinPixel and MaxPixel; values written as 3 and 250 give "3 250".
        WritePixelValue(reply, min);
        reply << ' ';
        WritePixelValue(reply, max);
    });
}

void MinMaxLabelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    MinMax(args, reply, *ws, "MinMaxLabel", [](const auto& image, auto& min, auto& max) { MinMaxLabel(image, min, max); });
}

void MinMaxPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    MinMax(args, reply, *ws, "MinMaxPixel", [](const auto& image, auto& min, auto& max) { MinMaxPixel(image, min, max); });
}

// Compares the image with a second one of its class within diff and hands the result to answer;
// the second image's history joins the first's before the request does, also when answer then
// raises.
template <class Answer>
void CompareWithin(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Answer answer) {
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(const Img& image, const std::string& name) {
        std::string secondName;
        QZ_Util::ReadWord(args, secondName);
        // Tested before the lookup, so that a missing word counts as an input error and not as an
        // unknown image. The lookup in turn precedes the read of diff, so a bad second name is
        // reported ahead of a bad diff.
        CheckInput(args, operation);
        const Img& second = SecondImageOfClass<Img>(ws, secondName, operation);
        const auto diff = ReadPixelOf<Img>(args);
        CheckInput(args, operation);
        bool same = false;
        {
            // The inner braces end the bracket right after the comparison; history and answer stay
            // outside the timed span. That is why same is declared before the block.
            const TimerBracket timed(ws);
            same = IsTheSame(image, second, diff);
        }
        ws.AddToHistory(name, secondName);
        ws.AddToHistory(name);
        answer(same);
    });
}

void IsTheSameCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CompareWithin(args, reply, *ws, "IsTheSame", [&](bool same) { WriteTruth(reply, same); });
}

// Equal images add nothing to the reply; a difference is reported only through the raised Error,
// whereas IsTheSameCmd writes the truth value in both cases.
void TestTheSameCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CompareWithin(args, reply, *ws, "TestTheSame", [](bool same) {
        if (!same) throw Error("TestTheSame", "image are not the same");
    });
}
}  // namespace

CmdIntRows MeasurementCmdRows() {
    // The usage text does not drive the parsing: each handler reads its arguments itself, so a
    // change to its reads has to be repeated here by hand. The table is static, so it outlives the
    // call that hands it out.
    static constexpr CmdIntRow kRows[] = {
        {"averagepixel", AveragePixelCmd, "<image>"},
        {"countlabels", CountLabelsCmd, "<image> <low> <high>"},
        {"countpixels", CountPixelsCmd, "<image> <low> <high>"},
        {"isthesame", IsTheSameCmd, "<image1> <image2> <diff>"},
        {"lowestbutzeropixel", LowestButZeroPixelCmd, "<image>"},
        {"maxlabel", MaxLabelCmd, "<image>"},
        {"maxpixel", MaxPixelCmd, "<image>"},
        {"minlabel", MinLabelCmd, "<image>"},
        {"minpixel", MinPixelCmd, "<image>"},
        {"minmaxlabel", MinMaxLabelCmd, "<image>"},
        {"minmaxpixel", MinMaxPixelCmd, "<image>"},
        {"standarddeviation", StandardDeviationCmd, "<image>"},
        {"sumfloatpixels", SumFloatPixelsCmd, "<image>"},
        {"testthesame", TestTheSameCmd, "<image1> <image2> <diff>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
