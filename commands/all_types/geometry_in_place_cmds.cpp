// Geometry that keeps the image's name: mirror, resample and deinterlace change the named image
// in place; MapAxis writes the image turned or mirrored under a new name.

#include <string>

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/transform_options.h"
#include "ops/geometry/mirror_axis.h"
#include "ops/geometry/resample_deinterlace.h"

namespace QZ_Korvcore_V3 {

namespace {
void DeInterlaceCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"DeInterlace"};
    ForNamedImage(args, reply, *ws, kCmd, [&](auto& image, const std::string& name) {
        ChangeInPlace(*ws, name, [&] { DeInterlace(image); });
    });
}

// The destination name is a plain word (quotes belong to it), and the command has an input
// error text of its own, which the mapping word's reader always pre-empts.
void MapAxisCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"MapAxis"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& image, const std::string& name) {
        std::string destName;
        AxisMapping mapping{};
        args >> destName >> mapping;
        if (args.fail()) throw Error("[MapAxisCmd] Input Error");
        StoreProduced<Img>(*ws, name, destName, [&](Img& result) { MapAxis(image, result, mapping); });
    });
}

void MirrorCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"Mirror"};
    ForNamedImage(args, reply, *ws, kCmd, [&](auto& image, const std::string& name) {
        MirrorOperation operation{};
        args >> operation;
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name, [&] { Mirror(image, operation); });
    });
}

void ResampleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"Resample"};
    ForNamedImage(args, reply, *ws, kCmd, [&](auto& image, const std::string& name) {
        int rate = 0;
        args >> rate;
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name, [&] { Resample(image, rate); });
    });
}
}  // namespace

CmdIntRows GeometryInPlaceCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"deinterlace", DeInterlaceCmd, "<image>"},
        {"MapAxis", MapAxisCmd, "<InputImage> <OutputImage> <AxisMapping"},
        {"mirror", MirrorCmd, "<image> <mirroroperation"},
        {"resample", ResampleCmd, "<image> <rate>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
