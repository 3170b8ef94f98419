// Framing a named image into a new one: borders of one value, borders repeating the edge
// pixels, and the edge strips of a neighbourhood operation.

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/fix_edge.h"
#include "core/pixel_text.h"
#include "ops/borders_draw/borders.h"
#include "ops/borders_draw/fix_edges.h"

namespace QZ_Korvcore_V3 {

namespace {
struct FourWidths {
    int first = 0, second = 0, third = 0, fourth = 0;
};

FourWidths ReadWidths(std::istream& args) {
    FourWidths w;
    args >> w.first >> w.second >> w.third >> w.fourth;
    return w;
}

// The widths in the order top, left, right, bottom.
void AddBorderCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"AddBorder"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        const FourWidths w = ReadWidths(args);
        typename Img::PixelType value{};
        ReadPixelValue(args, value);
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            AddBorder(source, result, w.first, w.second, w.third, w.fourth, value);
        });
    });
}

void ExtendBorderCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"ExtendBorder"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        const FourWidths w = ReadWidths(args);
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            ExtendBorder(source, result, w.first, w.second, w.third, w.fourth);
        });
    });
}

// The numbers go on in the order read, which the operation takes as top, bottom, left, right.
void FixEdgesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"FixEdges"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        FixEdge edge = EdgeCopy;
        args >> edge;
        const FourWidths w = ReadWidths(args);
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            FixEdges(source, result, edge, w.first, w.second, w.third, w.fourth);
        });
    });
}
}  // namespace

CmdIntRows BorderCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"addborder", AddBorderCmd, "<source> <dest> <t><l><r><b> <value>"},
        {"extendborder", ExtendBorderCmd, "<source> <dest> <t><l><r><b>"},
        {"fixedges", FixEdgesCmd, "<source> <dest> <edge> <t><l><r><b>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
