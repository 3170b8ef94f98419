// The Hough transforms of a named ordinal image into a new accumulator image, and the searches
// for the best circles and lines, answered as "(x,y) radius hits" and "(r,phi) hits".

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "commands/fourier/fourier_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/coordinates.h"
#include "core/display_lut.h"
#include "ops/hough/hough_find.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// The texts a command fails with: its input error and its unsupported pixel type.
struct HoughCmdNames {
    // Used when an argument cannot be read. It may differ from the type text: HTBestLineCmd passes
    // "HTBestLineCmd" here and "HTBestLine" for the type.
    const char* input;
    const char* type;
};

// Reads the source name (a missing one is an input error), checks it, and runs
// body(image as its class, name) for the ordinal classes in the table's order.
template <class Body>
void ForHoughSource(std::istream& args, KorvsysCmdInt& ws, const HoughCmdNames& names, Body&& body) {
    std::string name;
    ReadNameWord(args, name);
    CheckInput(args, names.input);
    ws.CheckIsImage(name);
    // The body is instantiated once for each ordinal class, so the handlers can read arguments
    // typed by the pixel. An image of another class reaches the second lambda, which throws
    // instead of writing to the reply.
    DispatchImageOr(
        OrdCmdImages{}, *ws.GetImage(name), [&](auto& image) { body(image, name); },
        [&](const Image&) { throw Error(UnsupportedTypeText(ws, names.type, name)); });
}

// Takes six numbers, the r triple and then the phi triple, and leaves the stream untested: the
// caller must call CheckInput before it uses the result.
HLParams ReadLineParams(std::istream& args) {
    HLParams p;
    args >> p.minR >> p.maxR >> p.deltaR >> p.minPhi >> p.maxPhi >> p.deltaPhi;
    return p;
}

struct CircleListArgs {
    // The zeros matter on bad input. An extraction from an already failed stream leaves its target
    // untouched, so without them the struct would be returned with indeterminate fields before the
    // caller's CheckInput.
    int nrCircles = 0, minDistance = 0, minHits = 0;
};
CircleListArgs ReadCircleListArgs(std::istream& args) {
    CircleListArgs a;
    args >> a.nrCircles >> a.minDistance >> a.minHits;
    return a;
}

struct LineListArgs {
    int nrLines = 0;
    double minRDistance = 0, minPhiDistance = 0;
    int minHits = 0;
};
LineListArgs ReadLineListArgs(std::istream& args) {
    LineListArgs a;
    // The order is that of the request, with the integer hit count last: "5 2.5 0.1 40" gives
    // nrLines 5, minRDistance 2.5, minPhiDistance 0.1 and minHits 40.
    args >> a.nrLines >> a.minRDistance >> a.minPhiDistance >> a.minHits;
    return a;
}

void WriteCircle(std::ostream& reply, const HTCircleResult& c) {
    reply << c.centre << ' ' << c.radius << ' ' << c.hits;
}
// Coord2D is borrowed for its output form only: r and phi take the places of x and y, which gives
// the bracketed pair.
void WriteLine(std::ostream& reply, const HTLineResult& l) { reply << Coord2D{l.r, l.phi} << ' ' << l.hits; }

// The count, a blank, then each record followed by two blanks.
template <class Result, class Write>
void WriteList(std::ostream& reply, const std::vector<Result>& results, Write write) {
    // Two circles give "2 (12,30) 8 45  (40,22) 8 31  " with the blanks kept after the last
    // record, and an empty result gives "0 ".
    reply << results.size() << ' ';
    for (const Result& r : results) {
        write(reply, r);
        reply << "  ";
    }
}

// The circle searches leave the workspace as it was: only the search is timed.
template <class Op>
auto TimedSearch(KorvsysCmdInt& ws, Op&& op) {
    // The bracket lives until op has returned its value, so the time covers the search but not the
    // writing of the reply, which the callers do afterwards.
    const TimerBracket timed(ws);
    return op();
}

// A circle transform of one radius stored as a new image; the plain one is shown stretched.
template <class Transform>
void CircleTransformCmd(std::istream& args, KorvsysCmdInt& ws, const char* operation, bool fast, Transform transform) {
    ForHoughSource(args, ws, {operation, operation}, [&]<class Img>(Img& src, const std::string& name) {
        using T = typename Img::PixelType;
        std::string dest;
        // For the plain transform the brightness and edgeMin keep their defaults; its lambda takes
        // them unnamed and ignores them.
        CircleBrightness brightness{};
        T edgeMin{};
        double r = 0;
        ReadNameWord(args, dest);
        // The fast form carries two more words, brightness and edgeMin, between the destination
        // and the radius; reading them for the plain form would take r as the brightness.
        if (fast) {
            args >> brightness;
            edgeMin = ReadPixelOf<Img>(args);
        }
        args >> r;
        CheckInput(args, operation);
        StoreProduced<Img>(ws, name, dest, [&](Img& result) {
            CircleAccumulatorTab<T> table;
            transform(src, brightness, edgeMin, r, table);
            // With one radius only the first accumulator is wanted. The test guards front(), which
            // must not be called on an empty table; in that case the result stays as StoreProduced
            // handed it over. The assignment goes through the NumImage base of the result.
            if (!table.empty()) static_cast<NumImage<T>&>(result) = table.front();
        });
        // The look-up table can be set only once the image is stored under dest, so this follows
        // StoreProduced.
        if (!fast) ws.SetLUT(dest, DisplayLUT::Stretch);
    });
}

void HoughCircleTCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    CircleTransformCmd(args, *ws, "HoughCircleT", false, [](const auto& src, CircleBrightness, auto, double r, auto& table) {
        // Equal lower and upper radius make a range of one value: for r = 12.5 it runs from 12.5
        // to 12.5, and the step of 1.0 reaches no second radius.
        HoughCircleT(src, r, r, 1.0, table);
    });
}

void FastHoughCircleTCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    CircleTransformCmd(args, *ws, "FastHoughCircleT", true,
                       [](const auto& src, CircleBrightness brightness, auto edgeMin, double r, auto& table) {
                           FastHoughCircleT(src, brightness, edgeMin, r, r, 1.0, table);
                       });
}

// A line transform stored as a new image, shown stretched.
void LineTransformCmd(std::istream& args, KorvsysCmdInt& ws, const char* operation, bool fast) {
    ForHoughSource(args, ws, {operation, operation}, [&]<class Img>(Img& src, const std::string& name) {
        using T = typename Img::PixelType;
        std::string dest;
        T edgeMin{};
        ReadNameWord(args, dest);
        // edgeMin stands before the line parameters in the request, so it has to be read first;
        // the plain transform has no such word and leaves it at zero.
        if (fast) edgeMin = ReadPixelOf<Img>(args);
        HLParams params = ReadLineParams(args);
        CheckInput(args, operation);
        StoreProduced<Img>(ws, name, dest, [&](Img& result) {
            if (fast) FastHoughLineT<T>(src, params, edgeMin, result);
            else HoughLineT<T>(src, params, result);
        });
        ws.SetLUT(dest, DisplayLUT::Stretch);
    });
}

void HoughLineTCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) { LineTransformCmd(args, *ws, "HoughLineT", false); }
void FastHoughLineTCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    LineTransformCmd(args, *ws, "FastHoughLineT", true);
}

// htbestcircle and htbestcircles: the source is the accumulator of the one radius r.
void HTBestCircleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"HTBestCircle", "HTBestCircle"}, [&]<class Img>(Img& src, const std::string&) {
        double r = 0;
        args >> r;
        CheckInput(args, "HTBestCircle");
        // The named image becomes the only entry of the table, so the search range below must be r
        // to r as well. The image is not asked for its radius: r comes from the request and has to
        // be the one it was accumulated with.
        const CircleAccumulatorTab<typename Img::PixelType> table{src};
        WriteCircle(reply, TimedSearch(*ws, [&] { return HTBestCircle(table, r, r, 1.0); }));
    });
}

void HTBestCirclesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"HTBestCircles", "HTBestCircles"}, [&]<class Img>(Img& src, const std::string&) {
        double r = 0;
        args >> r;
        // r comes before the three list limits: "15 4 10 30" means radius 15, nrCircles 4,
        // minDistance 10 and minHits 30.
        const CircleListArgs a = ReadCircleListArgs(args);
        CheckInput(args, "HTBestCircles");
        const CircleAccumulatorTab<typename Img::PixelType> table{src};
        WriteList(reply, TimedSearch(*ws, [&] {
                      return HTBestCircles(table, r, r, 1.0, a.nrCircles, a.minDistance, a.minHits);
                  }),
                  WriteCircle);
    });
}

struct RadiusRange {
    // Zeroed for the same reason as the list arguments: a failed stream would otherwise leave them
    // unset when the struct is returned.
    double minR = 0, maxR = 0, deltaR = 0;
};
RadiusRange ReadRadiusRange(std::istream& args) {
    RadiusRange r;
    args >> r.minR >> r.maxR >> r.deltaR;
    return r;
}

void FindBestCircleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // No accumulator table is built here, unlike in HTBestCircleCmd: the source goes straight to
    // the search together with a full radius range.
    ForHoughSource(args, *ws, {"FastBestCircle", "FindBestCircle"}, [&](auto& src, const std::string&) {
        const RadiusRange r = ReadRadiusRange(args);
        CheckInput(args, "FastBestCircle");
        WriteCircle(reply, TimedSearch(*ws, [&] { return FindBestCircle(src, r.minR, r.maxR, r.deltaR); }));
    });
}

void FindBestCirclesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"FastBestCircles", "FindBestCircles"}, [&](auto& src, const std::string&) {
        const RadiusRange r = ReadRadiusRange(args);
        const CircleListArgs a = ReadCircleListArgs(args);
        CheckInput(args, "FastBestCircles");
        // The search has finished before WriteList is entered, so a search that throws leaves
        // nothing of the list in the reply.
        WriteList(reply, TimedSearch(*ws, [&] {
                      return FindBestCircles(src, r.minR, r.maxR, r.deltaR, a.nrCircles, a.minDistance, a.minHits);
                  }),
                  WriteCircle);
    });
}

void FindFastBestCircleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"FindFastBestCircle", "FindFastBestCircle"}, [&]<class Img>(Img& src, const std::string&) {
        CircleBrightness brightness{};
        args >> brightness;
        // This lambda names its image class because edgeMin has to be read as a pixel of it;
        // FindBestCircleCmd needs no such type and takes auto.
        const auto edgeMin = ReadPixelOf<Img>(args);
        const RadiusRange r = ReadRadiusRange(args);
        CheckInput(args, "FindFastBestCircle");
        WriteCircle(reply, TimedSearch(*ws, [&] {
                        return FindFastBestCircle(src, brightness, edgeMin, r.minR, r.maxR, r.deltaR);
                    }));
    });
}

void FindFastBestCirclesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"FindFastBestCircles", "FindFastBestCircles"}, [&]<class Img>(Img& src, const std::string&) {
        CircleBrightness brightness{};
        // The reads follow the order of the usage text: brightness, edgeMin, radius range, list
        // limits. One CheckInput after the last of them covers the lot.
        args >> brightness;
        const auto edgeMin = ReadPixelOf<Img>(args);
        const RadiusRange r = ReadRadiusRange(args);
        const CircleListArgs a = ReadCircleListArgs(args);
        CheckInput(args, "FindFastBestCircles");
        WriteList(reply, TimedSearch(*ws, [&] {
                      return FindFastBestCircles(src, brightness, edgeMin, r.minR, r.maxR, r.deltaR, a.nrCircles,
                                                 a.minDistance, a.minHits);
                  }),
                  WriteCircle);
    });
}

// The line searches add the request to the source's history once they succeeded.
void HTBestLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"HTBestLineCmd", "HTBestLine"}, [&](auto& src, const std::string& name) {
        const HLParams params = ReadLineParams(args);
        CheckInput(args, "HTBestLineCmd");
        // Measure is given the source name as well as the search, unlike TimedSearch, because
        // these commands record the request on that image; the result goes to the reply only
        // afterwards.
        WriteLine(reply, Measure(*ws, name, [&] { return HTBestLine(src, params); }));
    });
}

void FindBestLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"FindBestLineCmd", "FindBestLine"}, [&](auto& src, const std::string& name) {
        HLParams params = ReadLineParams(args);
        CheckInput(args, "FindBestLineCmd");
        WriteLine(reply, Measure(*ws, name, [&] { return FindBestLine(src, params); }));
    });
}

void FindBestLinesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"FindBestLines", "FindBestLines"}, [&](auto& src, const std::string& name) {
        HLParams params = ReadLineParams(args);
        const LineListArgs a = ReadLineListArgs(args);
        CheckInput(args, "FindBestLines");
        WriteList(reply, Measure(*ws, name, [&] {
                      return FindBestLines(src, params, a.nrLines, a.minRDistance, a.minPhiDistance, a.minHits);
                  }),
                  WriteLine);
    });
}

void FindFastBestLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"FindFastBestLineCmd", "FindFastBestLine"}, [&]<class Img>(Img& src, const std::string& name) {
        const auto edgeMin = ReadPixelOf<Img>(args);
        HLParams params = ReadLineParams(args);
        CheckInput(args, "FindFastBestLineCmd");
        // edgeMin is read before the parameters but passed after them; swapping the reads to match
        // the call would misparse the request.
        WriteLine(reply, Measure(*ws, name, [&] { return FindFastBestLine(src, params, edgeMin); }));
    });
}

void FindFastBestLinesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForHoughSource(args, *ws, {"FindFastBestLinesCmd", "FindFastBestLines"}, [&]<class Img>(Img& src, const std::string& name) {
        const auto edgeMin = ReadPixelOf<Img>(args);
        HLParams params = ReadLineParams(args);
        const LineListArgs a = ReadLineListArgs(args);
        CheckInput(args, "FindFastBestLinesCmd");
        WriteList(reply, Measure(*ws, name, [&] {
                      return FindFastBestLines(src, params, edgeMin, a.nrLines, a.minRDistance, a.minPhiDistance,
                                               a.minHits);
                  }),
                  WriteLine);
    });
}

}  // namespace

CmdIntRows HoughCmdRows() {
    // Each row ties a command word to its handler and usage text. The usage text is written by
    // hand, so a change to a handler's reads has to be repeated here.
    static constexpr CmdIntRow kRows[] = {
        {"houghcirclet", HoughCircleTCmd, "<srcName> <destName> <r>"},
        {"fasthoughcirclet", FastHoughCircleTCmd, "<srcName> <destName> <brightness> <edgeMin> <r>"},
        {"htbestcircle", HTBestCircleCmd, "<srcName> <r>"},
        {"htbestcircles", HTBestCirclesCmd, "<srcName> <r> <nrCircles><minDistance><minHits>"},
        {"findbestcircle", FindBestCircleCmd, "<srcName> <minR><maxR><deltaR>"},
        {"findbestcircles", FindBestCirclesCmd, "<srcName> <minR><maxR><deltaR> <nrCircles><minDistance><minHits>"},
        {"findfastbestcircle", FindFastBestCircleCmd, "<srcName> <brightness> <edgeMin> <minR><maxR><deltaR>"},
        {"findfastbestcircles", FindFastBestCirclesCmd,
         "<srcName> <brightness> <edgeMin> <minR><maxR><deltaR> <nrCircles><minDistance><minHits>"},
        {"houghlinet", HoughLineTCmd, "<srcName> <destName> <minR><maxR><deltaR><minPhi><maxPhi><deltaPhi>"},
        {"fasthoughlinet", FastHoughLineTCmd, "<srcName> <destName> <edgeMin> <minR><maxR><deltaR><minPhi><maxPhi><deltaPhi>"},
        {"htbestline", HTBestLineCmd, "<srcName> <minR><maxR><deltaR><minPhi><maxPhi><deltaPhi>"},
        {"findbestline", FindBestLineCmd, "<srcName> <minR><maxR><deltaR><minPhi><maxPhi><deltaPhi>"},
        {"findbestlines", FindBestLinesCmd,
         "<srcName> <minR><maxR><deltaR><minPhi><maxPhi><deltaPhi> <nrLines><minRDistance><minPhiDistance><minHits>"},
        {"findfastbestline", FindFastBestLineCmd, "<srcName> <edgeMin> <minR><maxR><deltaR><minPhi><maxPhi><deltaPhi>"},
        {"findfastbestlines", FindFastBestLinesCmd,
         "<srcName> <edgeMin> <minR><maxR><deltaR><minPhi><maxPhi><deltaPhi> "
         "<nrLines><minRDistance><minPhiDistance><minHits>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
