// Cutting and zooming multi-channel images with their bands kept together.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "commands/multichannel/mc_command_frame.h"
#include "commands/multichannel/mc_rows.h"
#include "core/coordinates.h"
#include "core/transform_options.h"
#include "ops/multichannel/band_extraction.h"
#include "ops/multichannel/band_zoom.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// Up to 2^63 for a corner at (-2^31, -2^31): unsigned, where it fits.
std::uint64_t SquaredLength(const XYCoord& p) {
    // Negating after the conversion to unsigned also works for -2^31, whose magnitude does not fit
    // an int32. For -3 the conversion gives 2^64 - 3, the subtraction from 0 gives 3, and the
    // square is 9.
    const auto square = [](std::int32_t v) {
        const std::uint64_t m = v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        return m * m;
    };
    return square(p.x) + square(p.y);
}

// |b - a| + 1, the extent of a span of pixels between two corners, kept a valid int.
std::int32_t Extent(std::int32_t a, std::int32_t b) {
    // One operand is widened before the subtraction, which could otherwise overflow. Both ends
    // count: corners 3 and 7 give 5, in either order.
    const std::int64_t e = std::llabs(static_cast<std::int64_t>(b) - a) + 1;
    // Corners at -2^31 and 2^31 - 1 would give 2^32, which is cut to 2^31 - 1 instead of wrapping
    // in the cast.
    return static_cast<std::int32_t>(std::min<std::int64_t>(e, std::numeric_limits<std::int32_t>::max()));
}

void MCROICmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCROI", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        XYCoord topLeft;
        HeightWidth size;
        // The corner is read x first but the size height first; swapping either pair would
        // silently change what clients' commands mean.
        args >> topLeft.x >> topLeft.y >> size.height >> size.width;
        CheckInput(args, "MCROI");
        StoreProduced<Img>(*ws, name, dest, [&](Img& part) { MCROI(image, part, topLeft, size); });
    });
}

void MCROI2PointsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCROI2Points", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        XYCoord p1, p2;
        HeightWidth size;
        args >> p1 >> p2 >> size.height >> size.width;
        CheckInput(args, "MCROI2PointsTpl");
        // The corner nearer to the origin is the top-left one; a tie keeps the given order.
        if (SquaredLength(p1) > SquaredLength(p2)) std::swap(p1, p2);
        // A height of 0 asks for the size spanned by the corners, and any width given is then
        // ignored. Corners (2,1) and (5,3) give height 3 and width 4. With another height, the
        // size is taken as given and the second corner has no further effect.
        if (size.height == 0) size = HeightWidth(Extent(p1.y, p2.y), Extent(p1.x, p2.x));
        // From here on this is the same operation as in MCROICmd, with p1 as the top-left corner.
        StoreProduced<Img>(*ws, name, dest, [&](Img& part) { MCROI(image, part, p1, size); });
    });
}

void MCZoomCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCZoom", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        HeightWidth size;
        PixelInterpolation interpolation{};
        args >> size.height >> size.width >> interpolation;
        CheckInput(args, "MCZoom");
        // The HeightWidth argument selects the overload that zooms to a target size; mczoomxy
        // passes two factors to the other one.
        StoreProduced<Img>(*ws, name, dest, [&](Img& zoomed) { MCZoom(image, zoomed, size, interpolation); });
    });
}

void MCZoomXYCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCZoomXY", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        double factorX = 0, factorY = 0;
        PixelInterpolation interpolation{};
        // The factors are read as doubles, x before y, whereas mczoom takes whole numbers with the
        // height, the y direction, first.
        args >> factorX >> factorY >> interpolation;
        CheckInput(args, "MCZoomXY");
        StoreProduced<Img>(*ws, name, dest,
                           [&](Img& zoomed) { MCZoom(image, zoomed, factorX, factorY, interpolation); });
    });
}

}  // namespace

CmdIntRows McRegionCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"mcroi", MCROICmd, "<source> <dest> <x><y><h><w>"},
        {"mcroi2Points", MCROI2PointsCmd, "<source> <dest> <leftTop><rightBottom><h><w>"},
        {"mczoomxy", MCZoomXYCmd, "<src> <dest> <factorx> <factory> <pixelinterpolation>"},
        {"mczoom", MCZoomCmd, "<src> <dest> <height> <width> <pixelinterpolation>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
