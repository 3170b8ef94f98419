// Rearranging the bands or the pixels of multi-channel images into a new image: merging two,
// reordering, selecting bands by list or range, tiling the bands and transposing.

#include <string>
#include <vector>

#include "commands/multichannel/mc_command_frame.h"
#include "commands/multichannel/mc_rows.h"
#include "ops/multichannel/band_extraction.h"
#include "ops/multichannel/band_writing.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

void MCMergeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCMerge", [&]<class Img>(const Img& src1, const std::string& name) {
        const std::string src2Name = ReadNameWord(args);
        // With two sources the destination is the third word here, not the second as in the other
        // commands of this set.
        const std::string dest = ReadNameWord(args);
        CheckInput(args, "MCMerge");
        // The workspace's own error names an unknown src2; both sources must be of one class.
        const Image* src2 = ws->GetImage(src2Name);
        // This test has to stay ahead of the cast in the lambda below, which relies on src2 being
        // an Img.
        if (src2->GetType() != kImageTypeOfClass<Img>) throw Error("MCMerge", "imageType of src images not the same");
        StoreProduced<Img>(*ws, name, dest,
                           [&](Img& merged) { MCMerge(src1, static_cast<const Img&>(*src2), merged); });
    });
}

void MCReorderCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCReorder", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        // The word ends at the first blank, so the list must be written without spaces: (2,0,1) is
        // read whole, while (2, 0, 1) would give only "(2,".
        const std::string orderText = ReadVectorWord(args);
        CheckInput(args, "MCReorder");
        // The list is parsed outside the lambda, so the parsing is not part of the work
        // StoreProduced runs, and the lambda only borrows the finished vector.
        const std::vector<int> order = McIntVector(orderText);
        StoreProduced<Img>(*ws, name, dest, [&](Img& reordered) { MCReorder(image, reordered, order); });
    });
}

void MCSelectChansCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCSelectChans", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        // As in MCReorderCmd, the list must be a single word without blanks, although the usage
        // text shows one after the comma.
        const std::string chansText = ReadVectorWord(args);
        CheckInput(args, "MCSelectChans");
        // The conversion follows the stream test, so a missing list is reported as an input error
        // and never parsed as an empty text.
        const std::vector<int> chans = McIntVector(chansText);
        StoreProduced<Img>(*ws, name, dest, [&](Img& selected) { MCSelectChans(image, selected, chans); });
    });
}

void MCSelectRangeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCSelectRange", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        int first = 0, last = 0;
        args >> first >> last;
        CheckInput(args, "MCSelectRange");
        // Both limits are passed on as read; this handler does not reorder them or compare them
        // with the band count.
        StoreProduced<Img>(*ws, name, dest, [&](Img& selected) { MCSelectRange(image, selected, first, last); });
    });
}

void MCTileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCTile", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        int nrH = 0, nrV = 0;
        args >> nrH >> nrV;
        // The stream test must precede the range test below: a word that is not a number leaves 0
        // in its variable and would otherwise be reported as a count below 1.
        CheckInput(args, "MCTile");
        // No tile would leave an image without pixels under dest.
        if (nrH < 1 || nrV < 1) throw Error("MCTile", "nrH or nrV < 1");
        // At this point both counts are at least 1, so the tiling has at least one cell.
        StoreProduced<Img>(*ws, name, dest, [&](Img& tiled) { MCTile(image, tiled, nrH, nrV); });
    });
}

void MCTransposeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCTranspose", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        // Only the destination name has been read, as the operation takes no parameters of its
        // own.
        CheckInput(args, "MCTranspose");
        StoreProduced<Img>(*ws, name, dest, [&](Img& transposed) { MCTranspose(image, transposed); });
    });
}

}  // namespace

// A new handler becomes a command only through a row here; the family list in mc_cmds.cpp already
// names this function. The array is static, so it outlives the call that hands it out.
CmdIntRows McReshapeCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"mcmerge", MCMergeCmd, "<src1> <src2> <dest>"},
        {"mcreorder", MCReorderCmd, "<src> <dest> <(order)>"},
        {"mcselectrange", MCSelectRangeCmd, "<source> <dest> <first> <last>"},
        {"mcselectchans", MCSelectChansCmd, "<source> <dest> <(c1, .. cn)>"},
        {"mctile", MCTileCmd, "<src> <desr> <nrH> <nrV>"},
        {"mctranspose", MCTransposeCmd, "<src> <desr>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
