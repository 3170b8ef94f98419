// Commands that measure an ordinal image line by line into a one-row or one-column image of its
// class: the first object pixel or edge seen from one side, and the threshold crossings.

#include <string>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "ops/ordinal/line_transitions.h"

namespace QZ_Korvcore_V3 {

namespace {
// The result name of the first-edge commands is a plain word: quotes are part of it.
std::string PlainWord(std::istream& args) {
    std::string word;
    args >> word;
    return word;
}

void FindFirstTransitionsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "FindFirstTransitions", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = PlainWord(args);
        const auto threshold = ReadPixelOf<Img>(args);
        ViewPoint viewPoint{};
        ObjectBrightness brightness{};
        args >> viewPoint >> brightness;
        CheckInput(args, "FindFirstTransitions");
        StoreProduced<Img>(*ws, name, dest,
                           [&](Img& result) { FindFirstTransitions(image, result, threshold, viewPoint, brightness); });
    });
}

void FindFirstEdgesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "FindFirstEdges", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = PlainWord(args);
        const auto minEdge = ReadPixelOf<Img>(args);
        ViewPoint viewPoint{};
        args >> viewPoint;
        CheckInput(args, "FindFirstEdges");
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) { FindFirstEdges(image, result, minEdge, viewPoint); });
    });
}

// The crossing counts are shown stretched whatever the source's display table. The row form's
// input error carries a name of its own.
template <class Op>
void Transitions(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation,
                 const char* inputError, Op op) {
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        const auto threshold = ReadPixelOf<Img>(args);
        CheckInput(args, inputError);
        StoreProduced<Img>(ws, name, dest, [&](Img& result) { op(image, result, threshold); });
        ws.SetLUT(dest, DisplayLUT::Stretch);
    });
}

void TransitionsColumnsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Transitions(args, reply, *ws, "TransitionsColumns", "TransitionsColumns",
                [](const auto& src, auto& dest, auto t) { TransitionsColumns(src, dest, t); });
}

void TransitionsRowsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Transitions(args, reply, *ws, "TransitionsRows", "TransitionsRowsTpl",
                [](const auto& src, auto& dest, auto t) { TransitionsRows(src, dest, t); });
}
}  // namespace

CmdIntRows TransitionCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"findfirsttransitions", FindFirstTransitionsCmd, "<src> <dest> <threshold> <viewPoint> <objectBrightness>"},
        {"findfirstedges", FindFirstEdgesCmd, "<src> <dest> <minEdge> <viewPoint>"},
        {"transitionscolumns", TransitionsColumnsCmd, "<source> <dest> <thres>"},
        {"transitionsrows", TransitionsRowsCmd, "<source> <dest> <thres>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
