// normalisehue: the hue-similarity map of an HSV image as a new FloatImage or DoubleImage.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "commands/spectral/produced_index.h"
#include "commands/spectral/spectral_rows.h"
#include "core/image_dispatch.h"
#include "interpreter/command_args.h"
#include "ops/spectral/hue_normalisation.h"
#include "workspace/command_rows.h"
#include "workspace/image_command_frame.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "NormaliseHue";

// Reads three names and then four numbers, and picks the instance of NormaliseHue from two
// classes: the source's, found by the dispatch, and the result's, given as a word.
void NormaliseHueCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string sourceName = ReadNameWord(args);
    const std::string destName = ReadNameWord(args);
    const std::string destType = ReadNameWord(args);
    int hue = 0, minValue = 0, minSaturation = 0;
    float value = 0;
    args >> hue >> minValue >> minSaturation >> value;
    CheckInput(args, kName);
    ws->CheckIsImage(sourceName);
    DispatchImageOr(
        ImageList<HSV888Image, HSV161616Image>{}, *ws->GetImage(sourceName),
        [&]<class P>(ColorImage<P>& source) {
            // The parameters keep the low bits of the source's channel width.
            using C = typename P::Channel;
            // One generic callable serves both result classes, with R deduced from the image that
            // StoreWithOwnLUT creates. The casts do no range check: with an unsigned 8-bit channel
            // a hue of 300 becomes 300 - 256 = 44.
            auto run = [&]<class R>(RealImage<R>& result) {
                NormaliseHue<P, R>(source, static_cast<C>(hue), static_cast<C>(minValue),
                                   static_cast<C>(minSaturation), result, value);
            };
            // The class word must match exactly. It is compared only after the source class has
            // been accepted, so with both unsupported the source is the one reported.
            if (destType == "DoubleImage") {
                StoreWithOwnLUT<DoubleImage>(*ws, sourceName, destName, run);
            } else if (destType == "FloatImage") {
                StoreWithOwnLUT<FloatImage>(*ws, sourceName, destName, run);
            } else {
                // Thrown before a result is created, so an image already stored under the
                // destination name stays.
                throw Error("NormaliseHue does not support destination image type " + destType);
            }
        },
        [&](const Image&) {
            throw Error("NormaliseHue does not support source image type " + GetImageTypeByName(*ws, sourceName));
        });
}

}  // namespace

CmdIntRows HueNormalisationCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"normalisehue", NormaliseHueCmd, "<source> <dest> <hue>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
