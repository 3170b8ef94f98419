/*
 * Adds two commands to a workspace: one fills a 16-bit image with a value, the other demosaics a
 * raw image and white balances it. A command reads its arguments, has the stream checked before it
 * looks up any image, does the pixel work inside a timer bracket and then adds to the history. The
 * balance searches for red and blue gains on copies of a window, pass by pass, and scales the
 * whole picture once at the end.
 */
#include "server/user_cmds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "base/enum_registry.h"
#include "base/error.h"
#include "base/numeric_cast.h"
#include "ops/convert/cfa_conversion.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"
#include "interpreter/command_args.h"
#include "ops/colour/color_channels.h"
#include "ops/geometry/roi_insert.h"
#include "ops/ordinal/image_statistics.h"

namespace QZ_Korvcore_V3 {

// Works in place and walks the pixels as one run from the first pointer, so their storage must be
// contiguous.
void MultiplyChannels(RGB161616Image& image, double f1, double f2, double f3) {
    RGB161616Pixel* pixels = image.GetFirstPixelPtr();
    const std::int64_t n = image.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) {
        RGB161616Pixel& p = pixels[i];
        p.first = CastToInt<std::int16_t>(double(p.first) * f1);
        p.second = CastToInt<std::int16_t>(double(p.second) * f2);
        p.third = CastToInt<std::int16_t>(double(p.third) * f3);
    }
}

namespace {

constexpr double kMaxGain = 5.0;
constexpr double kMinGain = 0.01;
constexpr double kGainTolerance = 2.220446049250313e-16;
constexpr int kMaxPasses = 26;

// Whole-number means, so the search can test them for equality and stop.
struct ChannelMeans {
    short red, green, blue;
};

ChannelMeans MeansOf(const RGB161616Image& image) {
    Int16Image red, green, blue;
    Extract3Channels(image, red, green, blue);
    return {AveragePixelT(red), AveragePixelT(green), AveragePixelT(blue)};
}

// One gain's step toward the green mean: the step halves whenever the direction turns, and
// also at the first increase.
void MoveGain(short mean, short greenMean, bool& up, double& step, double& gain) {
    // From gain 1 and step 0.5, a mean above green gives gain 0.5. If the next mean is below
    // green, the direction turns, the step becomes 0.25 and the gain 0.75. Equal means change
    // nothing.
    if (mean < greenMean) {
        if (!up) {
            up = true;
            step /= 2;
        }
        gain = std::min(kMaxGain, gain + step);
    } else if (mean > greenMean) {
        if (up) {
            up = false;
            step /= 2;
        }
        gain = std::max(kMinGain, gain - step);
    }
}

// The clamps in MoveGain assign the bound itself, so a clamped gain matches even with so small a
// tolerance.
bool AtGain(double gain, double bound) { return std::fabs(gain - bound) <= kGainTolerance; }

// A gain held at a bound moves the other two instead.
void BalanceAtBound(double gain, double step, double& greenGain, double& otherGain, double& otherStep) {
    if (AtGain(gain, kMaxGain)) {
        greenGain -= step;
        otherGain -= step;
    } else if (AtGain(gain, kMinGain)) {
        greenGain += step;
        otherGain += step;
    } else {
        return;
    }
    // The other channel must follow the shifted green, so its step is raised to at least this one.
    otherStep = std::max(step, otherStep);
}

}  // namespace

void WhiteBalanceRawImage(const Int16Image& raw, RGB161616Image& dest, const XYCoord& topLeft,
                          const HeightWidth& size, short target, CFAType cfa) {
    // The window is cut from the demosaiced picture, so topLeft and size count pixels of dest.
    ConvertCFAToRGBImage(raw, dest, cfa);
    RGB161616Image window;
    ROI(dest, window, topLeft, size);
    RGB161616Image work(window.GetHeightWidth());

    double gainR = 1.0, gainG = 1.0, gainB = 1.0;
    double stepR = 0.5, stepB = 0.5;
    bool upR = false, upB = false;
    ChannelMeans means{};
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // Every pass starts again from the unscaled window: the gains are totals, and truncation
        // does not build up from pass to pass.
        work = window;
        MultiplyChannels(work, gainR, gainG, gainB);
        means = MeansOf(work);
        MoveGain(means.red, means.green, upR, stepR, gainR);
        MoveGain(means.blue, means.green, upB, stepB, gainB);
        BalanceAtBound(gainR, stepR, gainG, gainB, stepB);
        BalanceAtBound(gainB, stepB, gainG, gainR, stepR);
        if (means.red == means.green && means.blue == means.green) break;
    }
    // A green mean of 0 gives an infinite factor: the channels then come out as 0.
    const double k = double(target) / double(means.green);
    // The search scaled only work, so dest takes the full factors here. With target 1000, a green
    // mean of 500 and a red gain of 1.25, k is 2 and red is multiplied by 2.5.
    MultiplyChannels(dest, k * gainR, k * gainG, k * gainB);
}

namespace {

void UserSetAll(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string name;
    int value = 0;
    ReadNameWord(args, name);
    args >> value;
    CheckInput(args, "SetAll");
    Int16Image* image = ws->CheckIsInt16Image(name);
    {
        // The inner scope ends the bracket before the history is written, so only the fill is
        // timed.
        const TimerBracket timed(*ws);
        std::fill_n(image->GetFirstPixelPtr(), image->NrPixels(), static_cast<short>(value));
    }
    ws->AddToHistory(name);
    reply << "example of a result string";
}

void WhiteBalanceRaw(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string source, destination;
    int x = 0, y = 0, height = 0, width = 0, target = 0;
    CFAType cfa = CFAType::BayerGB;
    ReadNameWord(args, source);
    ReadNameWord(args, destination);
    args >> x >> y >> height >> width >> target;
    if (args) {
        // An unknown CFA word fails the stream: it is answered as the input error.
        try {
            QZ_Util::ReadEnum(args, cfa);
        } catch (const QZ_Util::Error&) {
        }
    }
    CheckInput(args, "WhiteBalanceRaw");
    const Int16Image* raw = ws->CheckIsInt16Image(source);
    // The result stays outside the workspace until it is finished: if the conversion throws, it is
    // freed and nothing is inserted.
    auto result = std::make_unique<RGB161616Image>();
    {
        const TimerBracket timed(*ws);
        WhiteBalanceRawImage(*raw, *result, XYCoord{x, y}, HeightWidth(height, width), static_cast<short>(target),
                             cfa);
    }
    // The workspace takes over the image, together with the source's LUT and history; this
    // command's own history entry follows under the new name.
    ws->InsertImage(destination, std::move(result), ws->GetLUT(source), ws->GetHistory(source), true);
    ws->AddToHistory(destination);
}

}  // namespace

void InsertUserCmds(KorvsysCmdInt& workspace) {
    // Static storage keeps the rows valid after this function returns.
    static constexpr CmdIntRow kCommands[] = {
        {"usersetall", UserSetAll, "<imageName> <pixelvalue>"},
        {"whitebalanceraw", WhiteBalanceRaw, "to do"},
    };
    RegisterCommandRows(workspace, &workspace, kCommands, false);
}

}  // namespace QZ_Korvcore_V3
