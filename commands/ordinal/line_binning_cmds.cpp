// Commands that reduce an ordinal image to a smaller one of its own class: block binning, a line
// profile, and the column and row sums.

#include <memory>
#include <string>
#include <type_traits>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "core/coordinates.h"
#include "ops/geometry/line_resampling.h"
#include "ops/ordinal/block_binning.h"
#include "ops/ordinal/row_column_sums.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
void BinningCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "Binning", [&]<class Img>(const Img& image, const std::string& name) {
        using P = typename Img::PixelType;
        const std::string dest = ReadNameWord(args);
        // The type of the sizes depends on the pixel type, so they can be read only here, where
        // the image class is known.
        BinningSize<P> height{}, width{};
        args >> height >> width;
        BinningMode mode{};
        args >> mode;
        CheckInput(args, "Binning");
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) { Binning(image, result, height, width, mode); });
    });
}

// Two results: both are inserted only after the operation succeeded, bin first.
void BinAboveCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // Stores its results by hand, because StoreProduced as used by the neighbouring commands takes
    // one destination and this operation fills two images in one pass.
    ForNamedOrdImage(args, reply, *ws, "BinAbove", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string binName = ReadNameWord(args);
        const std::string hitsName = ReadNameWord(args);
        int height = 0, width = 0;
        args >> height >> width;
        // Read in the pixel type of the source, so the threshold can be compared with its pixels
        // directly.
        const auto threshold = ReadPixelOf<Img>(args);
        CheckInput(args, "BinAbove");
        auto bin = std::make_unique<Img>();
        auto hits = std::make_unique<Img>();
        {
            // The block limits the timer to the operation; the inserts below are not measured.
            const TimerBracket timed(*ws);
            BinAbove(image, *bin, *hits, height, width, threshold);
        }
        // Display table and history are looked up by name again for the second insert. If binName
        // is the source's own name, the second lookup finds the bin image, which has just received
        // the same table and history.
        ws->InsertImage(binName, std::move(bin), ws->GetLUT(name), ws->GetHistory(name), true);
        ws->InsertImage(hitsName, std::move(hits), ws->GetLUT(name), ws->GetHistory(name), true);
        // Added after both inserts: an earlier entry would reach the history of hits as well when
        // binName equals the source's name.
        ws->AddToHistory(binName);
        ws->AddToHistory(hitsName);
    });
}

void ResampleLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "ResampleLine", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        // The end points are read as whole coordinates, start first, and the number of pixels sets
        // how finely the line between them is sampled.
        Coord2D start, end;
        args >> start >> end;
        int nrOfPixels = 0;
        args >> nrOfPixels;
        CheckInput(args, "ResampleLine");
        StoreProduced<Img>(*ws, name, dest,
                           [&](Img& result) { ResampleLineToImage(image, result, start, end, nrOfPixels); });
    });
}

// A column or row sum, shown stretched whatever the source's display table.
template <class Op>
void Sums(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Op op) {
    // The shared body reads the names and stores the result, while op supplies the sum; operation
    // is the name used in error messages.
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        CheckInput(args, operation);
        StoreProduced<Img>(ws, name, dest, [&](Img& result) { op(image, result); });
        // Must follow StoreProduced, since dest may not exist before it and the table set here has
        // to be the last one.
        ws.SetLUT(dest, DisplayLUT::Stretch);
    });
}

void SumColumnsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // Wrapped in a generic lambda because Sums calls op with different image classes, which a
    // single function pointer could not serve.
    Sums(args, reply, *ws, "SumColumns", [](const auto& src, auto& dest) { SumColumns(src, dest); });
}

void SumRowsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Sums(args, reply, *ws, "SumRows", [](const auto& src, auto& dest) { SumRows(src, dest); });
}
}  // namespace

CmdIntRows LineBinningCmdRows() {
    // The usage texts list the words in the order in which the handlers read them, so the two have
    // to change together.
    static constexpr CmdIntRow kRows[] = {
        {"binning", BinningCmd, "<src> <dest> <height> <width> <mode>"},
        {"binabove", BinAboveCmd, "<src> <bin> <nrHits> <height> <width> <threshold>"},
        {"resampleline", ResampleLineCmd, "<src> <dest> <start> <end> <nrOfPixels>"},
        {"sumcolumns", SumColumnsCmd, "<source> <dest>"},
        {"sumrows", SumRowsCmd, "<source> <dest>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
