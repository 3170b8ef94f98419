// The commands that delete the blobs or labels for which a blob-feature expression is true. The
// expression is the text of a variable named by an "&$" reference.

#include <istream>
#include <ostream>
#include <string>

#include "base/word_reader.h"
#include "commands/blobs/blob_cmd_args.h"
#include "commands/blobs/blob_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "ops/blob_analysis/blob_removal.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// The names one command raises its errors under.
struct ExpressionCmd {
    const char* typeName;  // unsupported image type
    const char* bodyName;  // input error, grey-image class, reference
};

// The expression the reference names, its variables expanded (those of this moment). The grey
// forms unquote the text before and after the expansion.
std::string ExpressionOf(KorvsysCmdInt& ws, const std::string& reference, const char* bodyName, bool unquote) {
    if (reference.size() <= 2 || reference.compare(0, 2, "&$") != 0)
        throw Error(bodyName, "expected a reference to a var (starts with &$)");
    const std::string text = ws.GetVar(reference.substr(2));
    if (!unquote) return ws.ExpandVars(text);
    return QZ_Util::Unquote(ws.ExpandVars(QZ_Util::Unquote(text)));
}

// removeblobsexp and removegrayscaleblobsexp (Gray): label, measure, remove; the answer is the count.
template <bool Gray>
void RemoveBlobsExpCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, ExpressionCmd cmd) {
    ForNamedImageOf(IntImages{}, args, reply, ws, ImageCmd{cmd.typeName}, [&]<class Img>(Img& image, const std::string& name) {
        const Img* gray = &image;
        if constexpr (Gray)
            gray = &SecondImageOfClass<Img>(ws, ReadNameWord(args), cmd.bodyName,
                                            "binImage and grayImage should be of same type");
        Connected connected{};
        std::string reference;
        args >> connected >> reference;
        CheckInput(args, cmd.bodyName);
        const BlobAnalyseModifier modifier = ReadOptionalBlobModifier(args, ws);
        const std::string exp = ExpressionOf(ws, reference, cmd.bodyName, Gray);
        reply << Measure(ws, name, [&] { return RemoveGrayScaleBlobsExp(image, *gray, connected, exp, modifier); });
    });
}

// removelabelsexp and removegrayscallabelsexp (Gray): measure the labels, remove; the answer is the count.
template <bool Gray>
void RemoveLabelsExpCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, ExpressionCmd cmd) {
    ForNamedImageOf(IntImages{}, args, reply, ws, ImageCmd{cmd.typeName}, [&]<class Img>(Img& image, const std::string& name) {
        const Img* gray = &image;
        if constexpr (Gray)
            gray = &SecondImageOfClass<Img>(ws, ReadNameWord(args), cmd.bodyName,
                                            "binImage and grayImage should be of same type");
        std::string reference;
        args >> reference;
        CheckInput(args, cmd.bodyName);
        const BlobAnalyseModifier modifier = ReadOptionalBlobModifier(args, ws);
        const std::string exp = ExpressionOf(ws, reference, cmd.bodyName, Gray);
        reply << Measure(ws, name, [&] { return RemoveGrayScaleLabelsExp(image, *gray, exp, modifier); });
    });
}

void RemoveBlobsExpHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RemoveBlobsExpCmd<false>(args, reply, *ws, {"RemoveBlobsExp", "RemoveBlobsExpTpl"});
}
void RemoveGrayScaleBlobsExpHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RemoveBlobsExpCmd<true>(args, reply, *ws, {"RemoveGSBlobsExp", "RemoveGSBlobsExpTpl"});
}
void RemoveLabelsExpHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RemoveLabelsExpCmd<false>(args, reply, *ws, {"RemoveLabelsExp", "RemoveLabelsExpTpl"});
}
void RemoveGrayScaleLabelsExpHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RemoveLabelsExpCmd<true>(args, reply, *ws, {"RemoveGSLabelsExp", "RemoveGSLabelsExpTpl"});
}

}  // namespace

CmdIntRows ExpressionCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"removeblobsexp", RemoveBlobsExpHandler, "<image> <EightConnected|FourConnected> <exp> <baMod>"},
        {"removegrayscaleblobsexp", RemoveGrayScaleBlobsExpHandler,
         "<image> <grayImage> <EightConnected|FourConnected> <exp> <baMod>"},
        {"removelabelsexp", RemoveLabelsExpHandler, "<image> <exp> <baMod>"},
        // The command word is spelled so.
        {"removegrayscallabelsexp", RemoveGrayScaleLabelsExpHandler, "<image> <grayImage> <exp> <baMod>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
