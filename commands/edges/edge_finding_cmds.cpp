// Edges found along lines, scan lines and circles: answers, and for two commands array
// variables holding coordinates; the image itself never changes, only its history.

#include <string>
#include <vector>

#include "base/word_text.h"
#include "commands/edges/edge_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/coordinates.h"
#include "ops/edges/corner_refinement.h"
#include "ops/edges/edge_fitting.h"
#include "ops/edges/edges_on_lines.h"

namespace QZ_Korvcore_V3 {

namespace {
// A reference is "&$" and a variable name; plain word extraction, quotes mean nothing here.
bool IsReference(const std::string& word) { return word.size() >= 3 && word.compare(0, 2, "&$") == 0; }

// Fixes the class list and the answer for unsupported images in one place for the handlers below.
// The body is a generic lambda, instantiated for the image's class, and receives the image as
// const.
template <class Body>
void EdgeFindingCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Body&& body) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, ws, ImageCmd{operation, UnsupportedAnswer::Reply}, body);
}

void FindEdgeCircleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "FindEdgeCircle";
    EdgeFindingCmd(args, reply, *ws, kOp, [&]<class Img>(const Img& image, const std::string& name) {
        Coord2D middle;
        int nrSamples = 0, nrIterations = 0;
        double minR = 0, maxR = 0, outlierDistance = 0;
        // Reads the whole line in one chain. After a first failure the later extractions do
        // nothing, so the single check that follows is enough.
        args >> middle >> nrSamples >> minR >> maxR >> outlierDistance >> nrIterations;
        CheckInput(args, kOp);
        Coord2D centre;
        double radius = 0;
        // Measure hands back what the callable returns, here n. The centre and radius come out
        // through the reference arguments.
        const int n = Measure(*ws, name, [&] {
            return FindEdgeCircle(image, middle, nrSamples, minR, maxR, outlierDistance, nrIterations, centre, radius);
        });
        // The reply is sent whatever n is, so a caller has to look at the last word before relying
        // on the circle.
        reply << centre << ' ' << radius << ' ' << n;
    });
}

void FindEdgeLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "FindEdgeLine";
    EdgeFindingCmd(args, reply, *ws, kOp, [&]<class Img>(const Img& image, const std::string& name) {
        XYCoord middle, endLine, endBox;
        int lineDistance = 0, nrIterations = 0;
        double outlierDistance = 0;
        args >> middle >> endLine >> endBox >> lineDistance >> outlierDistance >> nrIterations;
        CheckInput(args, kOp);
        Line2D line;
        const int n = Measure(*ws, name, [&] {
            return FindEdgeLine(image, middle, endLine, endBox, lineDistance, outlierDistance, nrIterations, line);
        });
        // The order is start, end, then the operation's count, matching the circle command in
        // putting the number last.
        reply << line.start << ' ' << line.end << ' ' << n;
    });
}

// The answer is the point the operation leaves, whether or not it found an edge.
void FindSubEdgeOnLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "FindSubEdgeOnLine";
    EdgeFindingCmd(args, reply, *ws, kOp, [&]<class Img>(const Img& image, const std::string& name) {
        // The edge point is passed by reference and filled by the operation, whose return value is
        // dropped below.
        Coord2D start, end, edge;
        args >> start >> end;
        CheckInput(args, kOp);
        Measure(*ws, name, [&] { return FindEdgeOnLine(image, start, end, edge); });
        reply << edge;
    });
}

void FindSubEdgesOnLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "FindSubEdgesOnLine";
    EdgeFindingCmd(args, reply, *ws, kOp, [&]<class Img>(const Img& image, const std::string& name) {
        Coord2D start, end;
        args >> start >> end;
        // Needs the pixel type, so it stands between the coordinates and the reference in the body
        // rather than in a chain of extractions.
        const auto minEdge = ReadPixelOf<Img>(args);
        std::string reference;
        args >> reference;
        CheckInput(args, kOp);
        // Checked before the search, so a bad word leaves no array behind. The shortest accepted
        // reference has three characters, such as &$e; a bare &$ is refused.
        if (!IsReference(reference)) throw Error(kOp, "array: expected a reference to a var (starts with &$)");
        Coord2DTab edges;
        int n = 0;
        {
            const TimerBracket timed(*ws);
            n = FindEdgesOnLine(image, start, end, minEdge, edges);
        }
        // The table's text is its count and its coordinates; the elements are the coordinates.
        std::string text = Coord2DTabToStr(edges);
        // Drops the leading count. A table of three edges gives a count and three coordinates, and
        // the three coordinates become the array elements.
        QZ_Util::PopFirstWord(text);
        std::vector<std::string> elements;
        QZ_Util::SplitWords(text, elements);
        // Skips the two marker characters, so &$edges sets the variable edges.
        ws->SetArray(reference.substr(2), elements);
        ws->AddToHistory(name);
        reply << n;
    });
}

// Elements after the fourth corner are passed on unchanged.
void RefineCornersRectangleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "RefineCornersRectangle";
    EdgeFindingCmd(args, reply, *ws, kOp, [&]<class Img>(const Img& image, const std::string& name) {
        std::string cornerRef, newCornerRef;
        int margin = 0;
        args >> cornerRef >> margin >> newCornerRef;
        CheckInput(args, kOp);
        // The two references are tested separately so that the message can say which one is wrong.
        if (!IsReference(cornerRef)) throw Error(kOp, "expected a reference to a var cornerTab (starts with &$)");
        if (!IsReference(newCornerRef))
            throw Error(kOp, "expected a reference to a var newCornerTab (starts with &$)");
        std::vector<std::string> elements;
        // The array is read into a local vector and written back at the end, so naming the same
        // variable twice refines it in place.
        ws->GetArray(cornerRef.substr(2), elements);
        // Guards the indexing of the first four elements below. More than four are accepted.
        if (elements.size() < 4)
            throw Error(kOp, "2nd argument need to be an array of 4 points (topLeft, topRight, botLeft, botRight)");
        Coord2DTab corners;
        // The order of the corners matters: topLeft, topRight, botLeft, botRight, as the message
        // above lists them.
        for (int i = 0; i < 4; ++i) corners.push_back(StrToCoord2D(elements[static_cast<std::size_t>(i)]));
        Coord2DTab refined;
        const int n = Measure(*ws, name, [&] { return RefineCornersRectangle(image, corners, margin, refined); });
        // Relies on the operation leaving at least four points in refined, whatever n is. With six
        // elements, 0 to 3 are overwritten while 4 and 5 keep their text.
        for (std::size_t i = 0; i < 4; ++i) elements[i] = Coord2DToStr(refined[i]);
        ws->SetArray(newCornerRef.substr(2), elements);
        reply << n;
    });
}

}  // namespace

CmdIntRows EdgeFindingCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"findedgecircle", FindEdgeCircleCmd,
         "<image> <middle> <nrSamples> <minR> <maxR> <outlierDistance> <nrIterations>"},
        {"findedgeline", FindEdgeLineCmd,
         "<image> <middle> <endpoint1> <endpoint2> <lineDistance> <outlierDistance> <nrIterations>"},
        {"findsubedgeonline", FindSubEdgeOnLineCmd, "<image> <start> <end>"},
        {"findsubedgesonline", FindSubEdgesOnLineCmd, "<image> <start> <end> <minEdge> <&$edgeArray>"},
        {"refinecornersrectangle", RefineCornersRectangleCmd, "<image> <&$cornerTab> <margin> <&$newCornerTab>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
