// Binary thresholds of an ordinal image, in place: by a band, by one value, against a threshold
// image, and on the image's extreme values.

#include <string>
#include <type_traits>

#include "commands/ordinal/ord_command_frame.h"
#include "commands/ordinal/ord_handlers.h"
#include "core/display/display_lut.h"
#include "ops/ordinal/ordinal_options.h"
#include "ops/ordinal/thresholds.h"

namespace QZ_Korvcore_V3 {

namespace {
// op() inside the timer bracket; then an integer image is shown as Binary (a real image keeps
// its display table), the mask's history joins when there is one, and the request joins.
template <class Img, class Op>
auto MakeBinary(KorvsysCmdInt& ws, const std::string& name, Op&& op, const std::string* maskName = nullptr) {
    auto result = [&] {
        const TimerBracket timed(ws);
        return op();
    }();
    if constexpr (std::is_integral_v<typename Img::PixelType>) ws.SetLUT(name, DisplayLUT::Binary);
    if (maskName != nullptr) ws.AddToHistory(name, *maskName);
    ws.AddToHistory(name);
    return result;
}

// The second image of a two-image command: it must exist and be of exactly the image's class.
template <class Img>
const Img& MaskOfClass(KorvsysCmdInt& ws, const std::string& maskName, const char* operation) {
    ws.CheckIsImage(maskName);
    const Image* mask = ws.GetImage(maskName);
    if (mask->GetType() != kImageTypeOfClass<Img>) throw Error(operation, "imageType of mask incompatible with image");
    return static_cast<const Img&>(*mask);
}

void ThresholdCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "Threshold", [&]<class Img>(Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        CheckInput(args, "Threshold");
        MakeBinary<Img>(*ws, name, [&] {
            Threshold(image, low, high);
            return 0;
        });
    });
}

// The brightness word, read last, answers every argument error itself.
void ThresholdSimpleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "ThresholdSimple", [&]<class Img>(Img& image, const std::string& name) {
        const auto threshold = ReadPixelOf<Img>(args);
        ObjectBrightness brightness{};
        args >> brightness;
        MakeBinary<Img>(*ws, name, [&] {
            ThresholdSimple(image, threshold, brightness);
            return 0;
        });
    });
}

void ThresholdLocalCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "ThresholdLocal", [&]<class Img>(Img& image, const std::string& name) {
        const std::string maskName = ReadNameWord(args);
        ObjectBrightness brightness{};
        args >> brightness;
        const Img& mask = MaskOfClass<Img>(*ws, maskName, "ThresholdLocal");
        MakeBinary<Img>(
            *ws, name,
            [&] {
                ThresholdLocal(image, mask, brightness);
                return 0;
            },
            &maskName);
    });
}

// The extreme-value thresholds answer the value they selected.
template <class Find>
void OnFound(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Find find) {
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(Img& image, const std::string& name) {
        WritePixelValue(reply, MakeBinary<Img>(ws, name, [&] { return find(image); }));
    });
}

void ThresholdOnHighestCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    OnFound(args, reply, *ws, "ThresholdOnHighest", [](auto& image) { return ThresholdOnHighest(image); });
}

void ThresholdOnLowestCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    OnFound(args, reply, *ws, "ThresholdOnLowest", [](auto& image) { return ThresholdOnLowest(image); });
}

void ThresholdOnLowestButZeroCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    OnFound(args, reply, *ws, "ThresholdOnLowestButZero", [](auto& image) { return ThresholdOnLowestButZero(image); });
}
}  // namespace

CmdIntRows ThresholdCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"threshold", ThresholdCmd, "<image> <low> <high>"},
        {"thresholdlocal", ThresholdLocalCmd, "<image> <mask> <objectbrightness>"},
        {"thresholdonhighest", ThresholdOnHighestCmd, "<image>"},
        {"thresholdonlowest", ThresholdOnLowestCmd, "<image>"},
        {"thresholdonlowestbutzero", ThresholdOnLowestButZeroCmd, "<image>"},
        {"thresholdsimple", ThresholdSimpleCmd, "<image> <thres> <objectbrightness>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
