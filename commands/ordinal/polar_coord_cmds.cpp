// Ordinal geometry queries and products: the polar unrolling around a centre point and the
// positions of the pixels within a value band.

#include <string>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "core/coordinates.h"
#include "core/transform_options.h"
#include "ops/geometry/ordinal_coord_table.h"
#include "ops/geometry/polar_stretch.h"

namespace QZ_Korvcore_V3 {

namespace {
// The interpolation word, read last, turns any earlier failed argument into its own error.
void PolarStretchCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "PolarStretch", [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        Coord2D centre;
        double beginAngle = 0.0, endAngle = 0.0;
        int angleSteps = 0, maxRadius = 0;
        args >> centre.x >> centre.y >> beginAngle >> endAngle >> angleSteps >> maxRadius;
        const auto border = ReadPixelOf<Img>(args);
        PixelInterpolation interpolation{};
        args >> interpolation;
        CheckInput(args, "PolarStretch");
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            PolarStretch(source, result, centre, beginAngle, endAngle, angleSteps, maxRadius, border, interpolation);
        });
    });
}

// The unsupported-type text names the command, its input error the operation.
void XYCoordTabFromOrdCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "XYCoordTabFromOrd", [&]<class Img>(const Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        CheckInput(args, "XYCoordTabFromImage");
        XYCoordTab tab;
        Measure(*ws, name, [&] { return XYCoordTabFromImage(image, tab, low, high); });
        reply << tab;
    });
}
}  // namespace

CmdIntRows PolarCoordCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"polarstretch", PolarStretchCmd,
         "<source> <dest> <centerX> <centerY> <beginAngle> <endAngle> <angleSteps> <maxRadius> <borderValue> "
         "<pixelInterpolation>"},
        {"xycoordtabfromord", XYCoordTabFromOrdCmd, "<image> <low> <high>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
