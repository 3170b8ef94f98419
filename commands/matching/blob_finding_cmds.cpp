// findblob and findoccludedblob: the blob searches on named images of the four integer types,
// their result stored as a new image with the source's display table and history.

#include <istream>
#include <ostream>
#include <string>

#include "commands/matching/matching_args.h"
#include "commands/matching/pm_cmd_rows.h"
#include "core/image_dispatch.h"
#include "ops/matching/find_blob.h"
#include "workspace/image_command_frame.h"

namespace QZ_Korvcore_V3 {

namespace {
// The pixel types in the order the handlers try them.
using BlobFindingImages = ImageList<ByteImage, Int16Image, Int32Image, Int8Image>;

// Reads the source name, checks it and runs body(source as its class, name); another type is
// "[<operation>] does not support image type <type>".
template <class Body>
void ForSourceImage(std::istream& args, KorvsysCmdInt& ws, const char* operation, Body&& body) {
    // The source name is the first word of both commands. The stream is left at the next word, so
    // body goes on reading its own arguments from the same args.
    const std::string sourceName = ReadNameWord(args);
    ws.CheckIsImage(sourceName);
    // The source reaches the handler as its concrete class, so each command body is compiled once
    // for every listed type. A source of another class goes to the last callback, which throws
    // before the remaining words are read.
    DispatchImageOr(
        BlobFindingImages{}, *ws.GetImage(sourceName), [&](auto& source) { body(source, sourceName); },
        [&](const Image&) { throw Error(UnsupportedTypeText(ws, operation, sourceName)); });
}

// The pattern and destination names are read inside the dispatch, because the pattern must have
// the same class as the source, which is known only there.
void FindBlob(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForSourceImage(args, *ws, "FindBlob", [&]<class Img>(Img& source, const std::string& sourceName) {
        static constexpr const char* kName = "FindBlobCmd";
        const std::string patternName = ReadNameWord(args);
        const std::string destName = ReadNameWord(args);
        Connected connected{};
        // A failed read makes the extractions after it fail as well, so the one CheckInput after
        // the last number covers this word too.
        args >> connected;
        float maxError = 0, beginAngle = 0, endAngle = 0, fillRatio = 0;
        std::int32_t rotations = 0, fillSamples = 0, randomSamples = 0;
        args >> maxError >> beginAngle >> endAngle >> rotations >> fillRatio >> fillSamples >> randomSamples;
        CheckInput(args, kName);
        // Fetched before StoreProduced, so a pattern of another class ends the command before the
        // search runs.
        const Img& pattern = SecondImageOfClass<Img>(*ws, patternName, kName, "imageType of pattern incompatible with src image");
        // Set from inside the callback and written to reply only after StoreProduced has returned,
        // so an exception on the way leaves the reply without a count.
        std::int32_t kept = 0;
        StoreProduced<Img>(*ws, sourceName, destName, [&](Img& dest) {
            kept = FindMatchingBlobs(source, pattern, dest, connected, maxError, beginAngle, endAngle, rotations,
                                     fillRatio, fillSamples, randomSamples);
        });
        reply << kept;
    });
}

// Works in the same steps as FindBlob, but the image is its only result: the reply stream is not
// even named.
void FindOccludedBlobCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    ForSourceImage(args, *ws, "FindOccludedBlob", [&]<class Img>(Img& source, const std::string& sourceName) {
        static constexpr const char* kName = "FindOccludedBlobCmd";
        const std::string patternName = ReadNameWord(args);
        const std::string destName = ReadNameWord(args);
        float occlusion = 0, margin = 0;
        std::int32_t maxDistance = 0;
        // The middle value is an integer: "0.2 5 1.5" gives occlusion 0.2, maxDistance 5 and
        // margin 1.5. Extraction of an integer stops at a decimal point, so the distance has to be
        // a whole number.
        args >> occlusion >> maxDistance >> margin;
        CheckInput(args, kName);
        const Img& pattern = SecondImageOfClass<Img>(*ws, patternName, kName, "imageType of pattern incompatible with image");
        StoreProduced<Img>(*ws, sourceName, destName,
                           [&](Img& dest) { FindOccludedBlob(source, pattern, dest, occlusion, maxDistance, margin); });
    });
}
}  // namespace

CmdIntRows BlobFindingCmdRows() {
    // Static storage keeps the rows alive after the return, whatever the returned CmdIntRows
    // refers to.
    static constexpr CmdIntRow kRows[] = {
        {"findoccludedblob", FindOccludedBlobCmd, "<source> <pattern> <dest> <occlusion> <maxDistance> <margin>"},
        {"findblob", FindBlob,
         "<source> <pattern> <maxError> <beginAngle> <endAngle> <nrOfRotations> <perimeterFillRatio> "
         "<fillSampleSize> <randomSampleSize> <&$array>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
