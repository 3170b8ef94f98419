// What a class set holds: its tables, counts, texts, ranges and feature vectors, and copies of
// its images placed in the workspace. None changes a set; none is timed.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "classifiers/text_forms.h"
#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"
#include "base/word_reader.h"
#include "core/display_lut.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::operator<<;

namespace {
// The commands that name only their set: f(set) writes the answer.
template <class Sets, class F>
void AnswerOfSet(std::istream& args, const char* operation, F&& f) {
    // The set name is the whole request here, so f receives only the set and has to carry whatever
    // else it needs, such as the reply stream, in its captures.
    const std::string name = ReadNameArg(args);
    CheckArgs(args, operation);
    // Sets picks the kind of set that is looked up, feature or image. f is passed on as a named
    // object, not forwarded, and the callers give it an auto& parameter so that one body fits
    // whichever set type arrives.
    OnSet<Sets>(name, operation, f);
}

// One body serves both kinds of set: cfs_nrofimages comes in with FeatureSets and cis_nrofimages
// with ImageSets. The operation text is passed down so that the checks here work under the
// command's own name.
template <class Sets>
void NrOfImagesOfClass(std::istream& args, std::ostream& reply, const char* operation) {
    const std::string name = ReadNameArg(args);
    const std::string className = ReadPlainArg(args);
    CheckArgs(args, operation);
    // The class is asked for by name, exactly as it was read, and the count goes straight into the
    // reply. If the call throws, nothing has been written by this command yet.
    OnSet<Sets>(name, operation, [&](auto& set) { reply << set.NrOfImages(className); });
}

// A copy of the stored image, of the set's image class (an integer image keeps its
// connectivity), goes into the workspace under imageName with its default display table; the
// history holds this request alone.
template <class Sets>
void CopyImageOut(std::istream& args, KorvsysCmdInt& ws, const char* operation) {
    // The words are taken in the order of the usage text: set, new image name, class, index. The
    // reads consume the stream, so swapping two of them would change what a request means.
    const std::string name = ReadNameArg(args);
    const std::string imageName = ReadNameArg(args);
    const std::string className = ReadPlainArg(args);
    const std::int32_t imageIndex = ReadIntArg(args);
    CheckArgs(args, operation);
    // The lambda names its parameter type because SetImage<Set> needs it: the image class to
    // allocate follows from the set type that OnSet hands in.
    OnSet<Sets>(name, operation, [&]<class Set>(Set& set) {
        // A new image is allocated and assigned from the stored one, since the workspace takes
        // over ownership through the unique_ptr and the set has to keep its own image.
        auto copy = std::make_unique<SetImage<Set>>();
        *copy = set.GetImage(className, imageIndex);
        // The display table has to be made before the next statement, because std::move leaves
        // copy empty and *copy could no longer be read.
        const DisplayLUT lut = DefaultLUTForImage(*copy);
        ws.InsertImage(imageName, std::move(copy), lut, "", true);
        // The history entry goes by name, not through the pointer, which has already been given
        // away. It follows the insertion, so the name already stands for the new image.
        ws.AddToHistory(imageName);
    });
}

// The feature vector of one image, whole or its selected values.
template <class F>
void FeatureVectorOfImage(std::istream& args, std::ostream& reply, const char* operation, F&& take) {
    // The order is set, class, index, one word fewer than CopyImageOut reads, as no workspace
    // image is named. Both feature vector commands share this reading and differ only in take.
    const std::string name = ReadNameArg(args);
    const std::string className = ReadPlainArg(args);
    const std::int32_t imageIndex = ReadIntArg(args);
    CheckArgs(args, operation);
    // take runs inside the generic lambda, so it too must accept each set type OnSet may pass. Its
    // result is streamed with the vector operator<< that the using declaration at the top makes
    // visible.
    OnSet<FeatureSets>(name, operation, [&](auto& set) { reply << take(set, className, imageIndex); });
}
void MaxClassIdCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<FeatureSets>(args, "MaxClassIdCFSCmd", [&](auto& set) { reply << set.MaxClassId(); });
}

// This answer and the one for feature sets differ only in the Sets argument and the operation
// text; the set itself works out the highest id.
void MaxClassIdCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<ImageSets>(args, "MaxClassIdCISCmd", [&](auto& set) { reply << set.MaxClassId(); });
}

void NrOfImagesCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    NrOfImagesOfClass<FeatureSets>(args, reply, "NrOfImagesCFSCmd");
}

void NrOfImagesCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    NrOfImagesOfClass<ImageSets>(args, reply, "NrOfImagesCISCmd");
}

void GetClassTabCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<FeatureSets>(args, "GetClassTabCFSCmd", [&](auto& set) { reply << set.GetClassTab(); });
}

void GetClassTabCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<ImageSets>(args, "GetClassTabCISCmd", [&](auto& set) { reply << set.GetClassTab(); });
}

void GetFeatureNameTabCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<FeatureSets>(args, "GetFeatureNameTabCFSCmd", [&](auto& set) { reply << set.GetFeatureNameTab(); });
}

void GetNrFeaturesCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<FeatureSets>(args, "GetNrFeaturesCFSCmd", [&](auto& set) { reply << set.GetNrFeatures(); });
}

// This asks for the size of the selection, while GetNrFeaturesCFSCmd asks for the number of
// features without regard to it. The two getters are easily confused when one of these commands is
// changed.
void GetNrSelFeaturesCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<FeatureSets>(args, "GetNrSelFeaturesCFSCmd", [&](auto& set) { reply << set.GetNrSelectedFeatures(); });
}

void GetSelectTabCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<FeatureSets>(args, "GetSelectTabCFSCmd", [&](auto& set) { reply << set.GetSelectTab(); });
}

void GetMinMaxTabCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<FeatureSets>(args, "GetMinMaxTabCFSCmd", [&](auto& set) { reply << set.GetMinMaxTab(); });
}

void GetInfoCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<FeatureSets>(args, "GetInfoCFSCmd", [&](auto& set) { reply << set.GetInfo(); });
}

void GetInfoCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<ImageSets>(args, "GetInfoCISCmd", [&](auto& set) { reply << set.GetInfo(); });
}

void GetScriptNameCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    // The script name goes through WriteQuoted and not through a plain <<, unlike the text of
    // GetInfo, which is streamed as it comes. A client reading this answer therefore has to expect
    // the quoted form.
    AnswerOfSet<FeatureSets>(args, "GetScriptNameCFSCmd",
                             [&](auto& set) { QZ_Util::WriteQuoted(reply, set.GetScriptName()); });
}

void GetFeaturesImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    // The lambda has no declared return type, so it returns by value, and the vector streamed by
    // FeatureVectorOfImage is a temporary of its own even if the getter gives a reference.
    FeatureVectorOfImage(args, reply, "GetFeaturesImageCmd", [](auto& set, const std::string& className, int index) {
        return set.GetFeaturesImage(className, index);
    });
}

void GetSelFeaturesImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    // The only change from the whole vector is the getter called: the set applies its own
    // selection, and the request carries no selection word.
    FeatureVectorOfImage(args, reply, "GetSelFeaturesImageCmd", [](auto& set, const std::string& className, int index) {
        return set.GetSelectedFeaturesImage(className, index);
    });
}

// The reply parameter is unnamed because the result is the image in the workspace and no answer is
// written. These two commands are the ones in this group that use ws, which must not be null.
void GetImageCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    CopyImageOut<FeatureSets>(args, *ws, "GetImageCFSCmd");
}

void GetImageCISCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    CopyImageOut<ImageSets>(args, *ws, "GetImageCISCmd");
}

void GetImageHeightCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<ImageSets>(args, "GetImageHeightCISCmd", [&](auto& set) { reply << set.GetImageHeight(); });
}

void GetImageWidthCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<ImageSets>(args, "GetImageWidthCISCmd", [&](auto& set) { reply << set.GetImageWidth(); });
}

void GetMinPixelCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<ImageSets>(args, "GetMinPixelCISCmd", [&](auto& set) { reply << set.GetMinPixel(); });
}

void GetMaxPixelCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AnswerOfSet<ImageSets>(args, "GetMaxPixelCISCmd", [&](auto& set) { reply << set.GetMaxPixel(); });
}

}  // namespace

// A row ties the command word to its handler and usage text. The usage is a plain string that
// nothing here compares with the handler's reads, so both must be changed together: cfs_getimage
// lists set, image, class, index, as CopyImageOut reads them.
CmdIntRows FeatureSetQueryCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cfs_getfeaturesimage", GetFeaturesImageCmd, "<cfsName> <className> <imageIndex>"},
        {"cfs_getnrfeatures", GetNrFeaturesCFSCmd, "<cfsName> "},
        {"cfs_getnrselectedfeatures", GetNrSelFeaturesCFSCmd, "<cfsName> "},
        {"cfs_getclasstab", GetClassTabCFSCmd, "<cfsName> "},
        {"cfs_getfeaturenametab", GetFeatureNameTabCFSCmd, "<cfsName> "},
        {"cfs_getminmaxtab", GetMinMaxTabCFSCmd, "<cfsName> "},
        {"cfs_getinfo", GetInfoCFSCmd, "<cfsName>"},
        {"cfs_getimage", GetImageCFSCmd, "<cfsName> <imageName> <className> <imageIndex>"},
        {"cfs_getscriptname", GetScriptNameCFSCmd, "<cfsName>"},
        {"cfs_getselectedfeaturesimage", GetSelFeaturesImageCmd, "<cfsName> <className> <imageIndex>"},
        {"cfs_getselecttab", GetSelectTabCFSCmd, "<cfsName> "},
        {"cfs_maxclassid", MaxClassIdCFSCmd, "<cfsName>"},
        {"cfs_nrofimages", NrOfImagesCFSCmd, "<cfsName> <className>"},
    };
    // kRows is static, so the rows stay valid after the function has returned.
    return kRows;
}

// Image sets have size and pixel range queries here, but no rows for features, selection or script
// name, which exist only on the feature set side.
CmdIntRows ImageSetQueryCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cis_getclasstab", GetClassTabCISCmd, "<cisName> "},
        {"cis_getinfo", GetInfoCISCmd, "<cisName>"},
        {"cis_getimage", GetImageCISCmd, "<cisName> <imageName> <className> <imageIndex>"},
        {"cis_getimageheight", GetImageHeightCISCmd, "<cisName> "},
        {"cis_getimagewidth", GetImageWidthCISCmd, "<cisName> "},
        {"cis_getmaxpixel", GetMaxPixelCISCmd, "<cisName> "},
        {"cis_getminpixel", GetMinPixelCISCmd, "<cisName> "},
        {"cis_maxclassid", MaxClassIdCISCmd, "<cisName>"},
        {"cis_nrofimages", NrOfImagesCISCmd, "<cisName> <className>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
