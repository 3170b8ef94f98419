// Binary thresholds of the integer images, in place, and the axis swap into a new image.

#include <string>

#include "commands/integer/int_cmd_support.h"
#include "commands/integer/int_rows.h"
#include "core/display_lut.h"
#include "ops/integer/hysteresis_isodata.h"
#include "ops/integer/swap_axis.h"
#include "ops/integer/value_set_thresholds.h"

namespace QZ_Korvcore_V3 {

using int_cmds::ForIntImage;

namespace {
// A binary result: the operation in the timer bracket, then the display table Binary, then the
// request in the history.
template <class Op>
auto MakeBinary(KorvsysCmdInt& ws, const std::string& name, Op&& op) {
    auto result = [&] {
        const TimerBracket timed(ws);
        return op();
    }();
    ws.SetLUT(name, DisplayLUT::Binary);
    ws.AddToHistory(name);
    return result;
}

// The four values are low, high, min and max in reading order, whatever the usage calls them.
void ThresholdFastCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "ThresholdFast", [&]<class Img>(Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        const auto min = ReadPixelOf<Img>(args);
        const auto max = ReadPixelOf<Img>(args);
        CheckInput(args, "ThresholdFast");
        MakeBinary(*ws, name, [&] {
            ThresholdFast(image, low, high, min, max);
            return 0;
        });
    });
}

// A failed value is noticed by the connectivity reader.
void ThresholdHysteresisCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "ThresholdHysteresis", [&]<class Img>(Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        Connected connected{};
        args >> connected;
        CheckInput(args, "ThresholdHysteresis");
        MakeBinary(*ws, name, [&] {
            ThresholdHysteresis(image, low, high, connected);
            return 0;
        });
    });
}

void ThresholdIsoDataCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "ThresholdIsoData", [&](auto& image, const std::string& name) {
        ObjectBrightness brightness{};
        args >> brightness;
        CheckInput(args, "ThresholdIsoData");
        reply << MakeBinary(*ws, name, [&] { return ThresholdIsoData(image, brightness); }) << '\n';
    });
}

// The mask's history does not join the image's.
void ThresholdIsoDataRoiCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "ThresholdIsoDataRoi", [&]<class Img>(Img& image, const std::string& name) {
        const std::string maskName = ReadNameWord(args);
        ObjectBrightness brightness{};
        args >> brightness;
        CheckInput(args, "ThresholdIsoDataRoi");
        const Img& mask = MaskOfClass<Img>(*ws, maskName, "ThresholdIsoData");
        reply << MakeBinary(*ws, name, [&] { return ThresholdIsoData(image, mask, brightness); }) << '\n';
    });
}

void ThresholdMultiCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "ThresholdMulti", [&]<class Img>(Img& image, const std::string& name) {
        const auto selected = int_cmds::ReadSelectedValues<Img>(args);
        MakeBinary(*ws, name, [&] {
            ThresholdMulti(image, selected);
            return 0;
        });
    });
}

// A failed name or scale is noticed by the viewpoint reader or the stream test.
void SwapAxisCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "SwapAxis", [&]<class Img>(const Img& source, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        ViewPoint dir{};
        args >> dir;
        int scale = 0;
        args >> scale;
        CheckInput(args, "SwapAxis");
        StoreProduced<Img>(*ws, name, destName, [&](Img& dest) { SwapAxis(source, dest, dir, scale); });
    });
}

}  // namespace

CmdIntRows IntThresholdCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"swapaxis", SwapAxisCmd, "<source> <dest> <dir> <scale>"},
        {"thresholdfast", ThresholdFastCmd, "<image> <thres> <objectbrightness> <min> <max>"},
        {"thresholdhysteresis", ThresholdHysteresisCmd, "<image> <low> <high> <connected>"},
        {"thresholdisodata", ThresholdIsoDataCmd, "<image> <objectbrightness>"},
        {"thresholdisodataroi", ThresholdIsoDataRoiCmd, "<image> <mask> <objectbrightness>"},
        {"thresholdmulti", ThresholdMultiCmd, "<image> <selected values>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
