// Drawing lines and polygons whose points come from script arrays into a named image.

#include <string>

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/pixel_text.h"
#include "ops/borders_draw/lines.h"

namespace QZ_Korvcore_V3 {

namespace {
// A reference is "&$" and a variable name; plain word extraction, quotes mean nothing here.
bool IsReference(const std::string& word) { return word.size() >= 3 && word.compare(0, 2, "&$") == 0; }

// The elements of an array variable as points.
XYCoordTab PointsOf(KorvsysCmdInt& ws, const std::string& name) {
    // The size is taken once, and elements 0 to n - 1 are then parsed from their text in index
    // order; an empty array gives an empty table.
    const int n = ws.GetSizeArray(name);
    XYCoordTab points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) points.push_back(StrToXYCoord(ws.GetArrayVar(name, i)));
    return points;
}

// The ZeroOrOriginal word is read last: any missing or unreadable argument before it ends in
// its reader's error.
void DrawLinesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // Two parallel arrays describe the lines: element i of the first is the start of line i and
    // element i of the second its end.
    static constexpr AllTypeDispatch kCmd{"DrawLines"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        std::string startRef, endRef;
        args >> startRef >> endRef;
        typename Img::PixelType value{};
        ReadPixelValue(args, value);
        ZeroOrOriginal zeroOrOriginal = ZeroOrOriginal::KeepOriginal;
        args >> zeroOrOriginal;
        // Tested only after all the arguments have been read. The test also guarantees at least
        // one character behind the prefix, so substr(2) yields a name that is not empty: "&$a"
        // gives "a", while "&$" alone is refused.
        if (!IsReference(startRef) || !IsReference(endRef))
            throw Error(kCmd.operation, "expected two references to a var (starts with &$)");
        const std::string startName = startRef.substr(2), endName = endRef.substr(2);
        const int n = ws->GetSizeArray(startName);
        // Compared before any coordinate is parsed, since the loop below uses one index for both
        // arrays. Three starts with two ends raise the error instead of drawing two lines.
        if (n != ws->GetSizeArray(endName))
            throw Error(kCmd.operation, "startTab and endTab should have the same number of coordinates");
        XYLineTab lines;
        lines.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const XYCoord start = StrToXYCoord(ws->GetArrayVar(startName, i));
            lines.push_back({start, StrToXYCoord(ws->GetArrayVar(endName, i))});
        }
        // The table is complete before the image is touched, so an error raised while reading the
        // arrays leaves the image and its history as they were.
        ChangeInPlace(*ws, name, [&] { DrawLines(image, lines, value, zeroOrOriginal); });
    });
}

// Takes one array of vertices instead of two of end points, so there are no sizes to compare and
// PointsOf can read it whole.
void DrawPolygonCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"DrawPolygon"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        std::string ref;
        args >> ref;
        typename Img::PixelType value{};
        ReadPixelValue(args, value);
        ZeroOrOriginal zeroOrOriginal = ZeroOrOriginal::KeepOriginal;
        args >> zeroOrOriginal;
        if (!IsReference(ref)) throw Error(kCmd.operation, "expected a references to an array var (starts with &$)");
        // Read outside ChangeInPlace, which leaves only the drawing itself inside the in-place
        // step.
        const XYCoordTab vertices = PointsOf(*ws, ref.substr(2));
        ChangeInPlace(*ws, name, [&] { DrawPolygon(image, vertices, value, zeroOrOriginal); });
    });
}
}  // namespace

CmdIntRows DrawingCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"drawlines", DrawLinesCmd, "<image> <&startXYTab> <&endXYTab> <value> <ZeroOrOriginal>"},
        {"drawpolygon", DrawPolygonCmd, "<image> <&XYCoordTab> <value> <ZeroOrOriginal>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
