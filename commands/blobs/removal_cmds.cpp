// The commands that delete blobs or labels: by contact with the image border, or by the range of
// one measured feature.

#include <istream>
#include <ostream>
#include <string>

#include "commands/blobs/blob_cmd_args.h"
#include "commands/blobs/blob_rows.h"
#include "commands/frame/blobs/blob_modifier.h"
#include "commands/frame/ord_command_frame.h"
#include "core/coordinates.h"
#include "core/transform_options.h"
#include "ops/blob_analysis/blob_removal.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// The names one command raises its errors under.
struct RemovalCmd {
    // In the plain commands both names are the same; in the grey ones the second carries the
    // ending "Tpl", so the error name tells an unsupported class from bad input.
    const char* typeName;   // unsupported image type
    const char* inputName;  // input error, grey-image class
};

// removeblobs and removegrayscaleblobs (Gray): label, measure, remove; the answer is the count.
template <bool Gray>
void RemoveBlobsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, RemovalCmd cmd) {
    ForNamedImageOf(IntImages{}, args, reply, ws, ImageCmd{cmd.typeName}, [&]<class Img>(Img& image, const std::string& name) {
        // The plain form measures the image on itself: the same grey operation gets one object
        // both as the image to change and as the grey input.
        const Img* gray = &image;
        // The grey name stands directly after the image name, so it has to be read before the
        // connectivity. Reading it later would take a wrong word as the name.
        if constexpr (Gray)
            gray = &SecondImageOfClass<Img>(ws, ReadNameWord(args), cmd.inputName,
                                            "binImage and grayImage should be of same type");
        Connected connected{};
        BlobFeatureRange range;
        // The range reads feature, low, high and the coordinate part as one argument. After a bad
        // number it does not try the coordinate part, and the failed stream goes to CheckInput.
        args >> connected >> range;
        CheckInput(args, cmd.inputName);
        // Must stay after CheckInput: a line without a modifier makes this read fail the stream,
        // which is allowed here but would be an input error there.
        const BlobAnalyseModifier modifier = ReadOptionalBlobModifier(args, ws);
        // The count reaches the reply only when the operation has returned, so an error leaves no
        // partial answer behind.
        reply << Measure(ws, name, [&] {
            return RemoveGrayScaleBlobs(image, *gray, connected, range.feature, range.low, range.high, range.xy,
                                        modifier);
        });
    });
}

// removelabels and removegrayscalelabels (Gray): measure the labels, remove; the answer is the count.
template <bool Gray>
void RemoveLabelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, RemovalCmd cmd) {
    // Follows the same steps as RemoveBlobsCmd but reads no connectivity, since the pixel values
    // already say which label each pixel belongs to.
    ForNamedImageOf(IntImages{}, args, reply, ws, ImageCmd{cmd.typeName}, [&]<class Img>(Img& image, const std::string& name) {
        const Img* gray = &image;
        if constexpr (Gray)
            gray = &SecondImageOfClass<Img>(ws, ReadNameWord(args), cmd.inputName,
                                            "binImage and grayImage should be of same type");
        // The range starts right after the image name, or after the grey name in the grey form. In
        // "removelabels img F 10 50 X" low becomes 10 and high 50, and with no further word the
        // modifier keeps its defaults.
        BlobFeatureRange range;
        args >> range;
        CheckInput(args, cmd.inputName);
        const BlobAnalyseModifier modifier = ReadOptionalBlobModifier(args, ws);
        reply << Measure(ws, name, [&] {
            return RemoveGrayScaleLabels(image, *gray, range.feature, range.low, range.high, range.xy, modifier);
        });
    });
}

// The handlers give the table plain functions of one signature; the template flag alone decides
// whether a second image name is expected in the line.
void RemoveBlobsHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RemoveBlobsCmd<false>(args, reply, *ws, {"RemoveBlobs", "RemoveBlobs"});
}
void RemoveGrayScaleBlobsHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RemoveBlobsCmd<true>(args, reply, *ws, {"RemoveGSBlobs", "RemoveGSBlobsTpl"});
}
void RemoveLabelsHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RemoveLabelsCmd<false>(args, reply, *ws, {"RemoveLabels", "RemoveLabels"});
}
void RemoveGrayScaleLabelsHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RemoveLabelsCmd<true>(args, reply, *ws, {"RemoveGSLabels", "RemoveGSLabelsTpl"});
}

// Measures no feature, so it needs neither range nor modifier, and it writes no count to the
// reply, unlike the removals by range.
void RemoveBorderBlobsHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(IntImages{}, args, reply, *ws, ImageCmd{"RemoveBorderBlobs"},
                    [&]<class Img>(Img& image, const std::string& name) {
        Connected connected{};
        Border border{};
        args >> connected >> border;
        CheckInput(args, "RemoveBorderBlobs");
        ChangeInPlace(*ws, name, [&] { RemoveBorderBlobs(image, connected, border); });
    });
}

// Works on labels that are already there, so the border is the only argument; removeborderblobs
// also needs the connectivity to find its blobs.
void RemoveBorderLabelsHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(IntImages{}, args, reply, *ws, ImageCmd{"RemoveBorderLabels"},
                    [&]<class Img>(Img& image, const std::string& name) {
        Border border{};
        args >> border;
        CheckInput(args, "RemoveBorderLabels");
        ChangeInPlace(*ws, name, [&] { RemoveBorderLabels(image, border); });
    });
}

}  // namespace

// The rows sit between nrofneighbours and setconnected of the blob command table.
CmdIntRows RemovalCmdRows() {
    // The usage texts list the modifier as the last word, yet the handlers also accept a line that
    // ends after the coordinate part. The static array outlives the call, so the returned rows
    // stay valid.
    static constexpr CmdIntRow kRows[] = {
        {"removeblobs", RemoveBlobsHandler,
         "<image> <EightConnected|FourConnected> <BlobAnalyse> <low> <high> <UseXOrY> <baMod>"},
        {"removegrayscaleblobs", RemoveGrayScaleBlobsHandler,
         "<image> <grayImage> <EightConnected|FourConnected> <BlobAnalyse> <low> <high> <UseXOrY> <baMod>"},
        {"removeborderblobs", RemoveBorderBlobsHandler, "<image> <EightConnected|FourConnected> <border>"},
        {"removeborderlabels", RemoveBorderLabelsHandler, "<image> <border>"},
        {"removelabels", RemoveLabelsHandler, "<image> <BlobAnalyse> <low> <high> <UseXOrY> <baMod>"},
        {"removegrayscalelabels", RemoveGrayScaleLabelsHandler,
         "<image> <grayImage> <BlobAnalyse> <low> <high> <UseXOrY> <baMod>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
