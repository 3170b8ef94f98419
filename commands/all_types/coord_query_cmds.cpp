// Questions about positions (where the pixels of one value lie, whether four corners can define
// a warp) and about the installed bitmap fonts.

#include <string>

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/coordinates.h"
#include "core/pixel_text.h"
#include "ops/geometry/coord_tables.h"
#include "ops/geometry/warp.h"
#include "ops/text/fonts.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// The unsupported-type text names the command, its input error the operation it calls.
void XYCoordTabFromNumCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"XYCoordTabFromNum"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& image, const std::string& name) {
        typename Img::PixelType value{};
        ReadPixelValue(args, value);
        XYCoordTab tab;
        CheckInput(args, "XYCoordTabFromImage");
        ChangeInPlace(*ws, name, [&] { XYCoordTabFromImage(image, tab, value); });
        reply << tab;
    });
}

// Untimed: the answer carries the time of no operation.
void WarpCoordsValidCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    Coord2D leftTop, rightTop, leftBottom, rightBottom;
    args >> leftTop >> rightTop >> leftBottom >> rightBottom;
    CheckInput(args, "WarpCoordsValidCmd");
    reply << (WarpCoordsValid(leftTop, rightTop, leftBottom, rightBottom) ? "true" : "false");
}

// A plain word: quotes are part of the name looked up.
void FontHeightCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string fontName;
    args >> fontName;
    CheckInput(args, "FontHeight");
    int height = 0;
    {
        const TimerBracket timed(*ws);
        height = FontHeight(fontName);
    }
    reply << height << '\n';
}

// Any arguments are ignored.
void AvailableFontsCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string names;
    {
        const TimerBracket timed(*ws);
        names = AvailableFonts();
    }
    reply << names << '\n';
}
}  // namespace

CmdIntRows CoordQueryCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"availablefonts", AvailableFontsCmd, ""},
        {"fontheight", FontHeightCmd, "<fontName>"},
        {"warpcoordsvalid", WarpCoordsValidCmd, "<leftTop> <rightTop> <leftBottom> <rightBottom>"},
        {"xycoordtabfromnum", XYCoordTabFromNumCmd, "<image> <pixel>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
