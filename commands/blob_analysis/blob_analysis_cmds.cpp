/*
 * Turns one text command line on a labelled integer image into a table of blob features, or
 * replaces the image's labels by a measured value. A row of the command table leads to a thin
 * handler, which picks an instance of AnalysisCmd or MeasureCmd and the names its errors carry.
 * ForNamedImageOf then calls the body with the image as its concrete class, and the body reads the
 * remaining words strictly in the order of the usage text. The operation runs only after those
 * words have passed the checks. The header command needs no image, and the retired bending-energy
 * words only raise an error.
 */
#include "commands/blob_analysis/blob_analysis_cmds.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "commands/frame/blobs/blob_modifier.h"
#include "commands/frame/ord_command_frame.h"
#include "core/coordinates.h"
#include "ops/blob_analysis/blob_measure.h"
#include "ops/ordinal/image_statistics.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// The names one command raises its errors under.
struct BlobCmd {
    const char* typeName;   // unsupported image type
    const char* inputName;  // input error, grey-image type, array reference
};

// Reads the grey image's name and returns it when it exists and has the labelled image's class.
template <class Img>
const Img& ReadGrayImage(std::istream& args, KorvsysCmdInt& ws, const char* operation, const char* message) {
    // Consumes the next word of the line, so a caller has to call it exactly where the grey name
    // stands, before reading any later argument.
    const std::string grayName = ReadNameWord(args);
    ws.CheckIsImage(grayName);
    Image* gray = ws.GetImage(grayName);
    // This test is what makes the cast below valid: the operations take both images as the same
    // Img. The result refers to the workspace's own image, not to a copy.
    if (gray->GetType() != kImageTypeOfClass<Img>) throw Error(operation, message);
    return static_cast<const Img&>(*gray);
}

// The rest of the line after the last word read; the stream fails when the line ends there.
void ReadSetText(std::istream& args, std::string& text) {
    // The test comes first because getline would accept a bare line end and return an empty text
    // without failing. Peeking consumes nothing, so the blank after the previous word stays at the
    // front of the text.
    const auto next = args.peek();
    if (next == std::char_traits<char>::eof() || next == '\n') {
        args.setstate(std::ios::failbit);
        return;
    }
    std::getline(args, text);
}

// The largest label of the image, the analysis' label count.
template <class Img>
std::int32_t LabelCount(const Img& image) {
    // This is the highest label value, not the number of labels in use: an image holding only
    // labels 1, 2 and 5 gives 5.
    return static_cast<std::int32_t>(MaxPixel<typename Img::PixelType>(image));
}

// The analysis commands: the text forms answer with the table, the array forms fill the array
// variable and answer with its last index.
template <bool Gray, bool ToArray>
void AnalysisCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, BlobCmd cmd) {
    ForNamedImageOf(IntImages{}, args, reply, ws, ImageCmd{cmd.typeName},
                    [&]<class Img>(const Img& image, const std::string& name) {
        // Without a grey image the labelled image serves as its own grey input, so both forms run
        // the same operation.
        const Img* gray = &image;
        if constexpr (Gray) gray = &ReadGrayImage<Img>(args, ws, cmd.inputName, "grayImage and binImage should be of same type");
        std::string reference;
        // The reference stands before the sort order in the line. It is only read here and judged
        // after CheckInput, so a line that is too short is reported as an input error first.
        if constexpr (ToArray) args >> reference;
        SortOrder order{};
        BlobAnalyse sortBA{};
        UseXOrY xy{};
        std::string setText;
        args >> order >> sortBA >> xy;
        if (!args.fail()) ReadSetText(args, setText);
        CheckInput(args, cmd.inputName);
        // Three characters are the minimum, the two of the prefix and at least one of the name:
        // "&$t" passes, "&$" does not.
        if (ToArray && (reference.size() < 3 || reference.compare(0, 2, "&$") != 0))
            throw Error(cmd.inputName, "array: expected a reference to a var (starts with &$)");

        BlobAnalyseModifier modifier;
        // The modifier and the feature set come from the same rest of the line, and the modifier
        // is read first.
        ReadBlobAnalyseModifier(setText, modifier, ws);
        const BlobAnalyseSet set = StrToBlobAnalyseSet(setText);
        const std::int32_t labels = LabelCount(image);
        const BlobAnalyseTab tab = Measure(ws, name, [&] {
            BlobAnalyseTab result;
            GrayScaleBlobAnalysis(image, *gray, set, labels, result, order, sortBA, static_cast<int>(xy), modifier);
            return result;
        });
        // The digits in the table follow the precision already set on the reply stream.
        const int precision = static_cast<int>(reply.precision());
        if constexpr (ToArray) {
            std::vector<std::string> lines;
            // An empty table skips the conversion, so the variable still gets set, to an empty
            // array, and no old content is left in it.
            if (!tab.empty()) BlobAnalyseTabToVectorStr(lines, set, tab, precision);
            ws.SetArray(reference.substr(2), lines);
            // The cast comes before the subtraction because size() is unsigned: an empty array
            // answers -1 instead of a huge number, and three lines answer 2.
            reply << static_cast<int>(lines.size()) - 1;
        } else {
            reply << BlobAnalyseTabToStr(set, tab, precision);
        }
    });
}

// The measure commands: every label becomes the value of one feature.
template <bool Gray>
void MeasureCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, BlobCmd cmd) {
    ForNamedImageOf(IntImages{}, args, reply, ws, ImageCmd{cmd.typeName},
                    [&]<class Img>(Img& image, const std::string& name) {
        // In the plain form this pointer names the very image that is being changed, so
        // GrayScaleBlobMeasure gets one object as both its grey input and its output.
        const Img* gray = &image;
        if constexpr (Gray) gray = &ReadGrayImage<Img>(args, ws, cmd.inputName, "binImage and grayImage should be of same type");
        BlobAnalyse feature{};
        UseXOrY xy{};
        args >> feature;
        // The scale is read as a pixel of the image's class, which is why it can be read only
        // inside the body, where Img is known.
        const auto scale = ReadPixelOf<Img>(args);
        args >> xy;
        CheckInput(args, cmd.inputName);
        BlobAnalyseModifier modifier;
        std::string word;
        // Read after CheckInput because the word is optional: when it is missing the stream fails,
        // nobody checks that any more, and the modifier keeps its defaults.
        if (args >> word) ReadBlobAnalyseModifier(word, modifier, ws);
        ChangeInPlace(ws, name, [&] {
            GrayScaleBlobMeasure(image, *gray, feature, scale, static_cast<int>(xy), modifier);
        });
    });
}

void BlobAnalysisHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    AnalysisCmd<false, false>(args, reply, *ws, {"BlobAnalysis", "BlobAnalyseTpl"});
}
void BlobAnalysisArrayHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    AnalysisCmd<false, true>(args, reply, *ws, {"BlobAnalysisArray", "BlobAnalyseArrayTpl"});
}
void GrayScaleBlobAnalysisHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    AnalysisCmd<true, false>(args, reply, *ws, {"GSBlobAnalysis", "GSBlobAnalyseTpl"});
}
void GrayScaleBlobAnalysisArrayHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    AnalysisCmd<true, true>(args, reply, *ws, {"GSBlobAnalysisArray", "GSBlobAnalyseArrayTpl"});
}
void BlobMeasureHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    MeasureCmd<false>(args, reply, *ws, {"BlobMeasure", "BlobMeasureTpl"});
}
void GrayScaleBlobMeasureHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    MeasureCmd<true>(args, reply, *ws, {"GSBlobMeasure", "GSBlobMeasureTpl"});
}

// Unlike the table replies above, this one adds its own line end. The log mode decides between the
// CSV form of the header and the other one.
void HeaderTextHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string setText;
    ReadSetText(args, setText);
    CheckInput(args, "BlobAnalyseHeaderText");
    reply << BlobAnalyseHeaderText(StrToBlobAnalyseSet(setText), ws->logMode == LogMode::LogCSV) << "\n";
}

// Both the get and the set word end here, whatever their arguments, and raise the same error under
// the get name.
void DeprecatedHandler(std::istream&, std::ostream&, KorvsysCmdInt*) {
    throw Error("GetBendingEnergyMaxEdgeDiff", "function is depricated, use BlobAnalyseModifier parameter of BlobAnalysis");
}

CmdIntRows BlobAnalysisCmdRows() {
    // Static storage keeps the rows alive after the return, so a result that refers to them stays
    // valid.
    static constexpr CmdIntRow kRows[] = {
        {"blobanalysisheadertxt", HeaderTextHandler, "<BlobAnalyseSet>"},
        {"blobanalysis", BlobAnalysisHandler, "<image> <sortorder> <sortba> <xory> <BlobAnalyseSet>"},
        {"blobanalysisarray", BlobAnalysisArrayHandler,
         "<image> <&$varname> <sortorder> <sortba> <xory> <BlobAnalyseSet>"},
        {"blobmeasure", BlobMeasureHandler, "<image> <BlobAnalyse> <scale> <xory> [<&$baMod>]"},
        {"grayscaleblobanalysis", GrayScaleBlobAnalysisHandler,
         "<image> <graysImage> <sortorder> <sortba> <xory> <BlobAnalyseSet>"},
        {"grayscaleblobanalysisarray", GrayScaleBlobAnalysisArrayHandler,
         "<image> <graysImage> <&$varname> <sortorder> <sortba> <xory> <BlobAnalyseSet>"},
        {"grayscaleblobmeasure", GrayScaleBlobMeasureHandler,
         "<image> <grayImage> <BlobAnalyse> <scale> <xory> [<&$baMod>]"},
        {"getbendingenergymaxedgediff", DeprecatedHandler, ""},
        {"setbendingenergymaxedgediff", DeprecatedHandler, "<maxEdgeDiff>"},
    };
    return kRows;
}

constexpr CmdIntFamily kFamilies[] = {BlobAnalysisCmdRows};

}  // namespace

void InsertBlobAnalysisCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
