// Removing classes, features and images from class sets. The ids above a removed class or
// feature move down by one; after an image the answer is the number left in its class.

#include <istream>
#include <ostream>
#include <string>

#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"

namespace QZ_Korvcore_V3::bpn_cmds {

namespace {
// Sets decides whether a feature set or an image set is changed. The class is given by name, so
// the request does not depend on ids that an earlier removal has moved.
template <class Sets>
void RemoveNamedClass(std::istream& args, const char* operation) {
    const std::string name = ReadNameArg(args);
    const std::string className = ReadPlainArg(args);
    // The arguments are checked before OnSet is called, so a request refused here leaves the set
    // as it was.
    CheckArgs(args, operation);
    OnSet<Sets>(name, operation, [&](auto& set) { set.RemoveClass(className); });
}

template <class Sets>
void RemoveIndexedImage(std::istream& args, std::ostream& reply, const char* operation) {
    const std::string name = ReadNameArg(args);
    const std::string className = ReadPlainArg(args);
    const std::int32_t imageIndex = ReadIntArg(args);
    CheckArgs(args, operation);
    OnSet<Sets>(name, operation, [&](auto& set) {
        // The removal has to come before the count: with five images in the class, the answer is
        // 4. If RemoveImage throws, the count is skipped and no answer is written.
        set.RemoveImage(className, imageIndex);
        reply << set.NrOfImages(className);
    });
}
void RemoveClassCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    RemoveNamedClass<FeatureSets>(args, "RemoveClassCFSCmd");
}

void RemoveClassCISCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    RemoveNamedClass<ImageSets>(args, "RemoveClassCISCmd");
}

// Only feature sets have features to remove, so this command reads its own words and needs no
// template shared with the image sets.
void RemoveFeatureCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "RemoveFeatureCFSCmd";
    const std::string name = ReadNameArg(args);
    const std::string featureName = ReadPlainArg(args);
    CheckArgs(args, kOperation);
    OnSet<FeatureSets>(name, kOperation, [&](auto& set) { set.RemoveFeature(featureName); });
}

void RemoveImageCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    RemoveIndexedImage<FeatureSets>(args, reply, "RemoveImageCFSCmd");
}

// The class name and index address the image. Indices read from the set before a removal should be
// fetched again before the next one.
void RemoveImageCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    RemoveIndexedImage<ImageSets>(args, reply, "RemoveImageCISCmd");
}

}  // namespace

CmdIntRows FeatureSetRemovalCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cfs_removeclass", RemoveClassCFSCmd, "<cfsName> <className>"},
        {"cfs_removefeature", RemoveFeatureCFSCmd, "<cfsName> <featureName>"},
        {"cfs_removeimage", RemoveImageCFSCmd, "<cfsName> <className>  <imageIndex>"},
    };
    return kRows;
}

// There is no counterpart to cfs_removefeature here; the two rows lead to the same templates as
// the feature set commands, with ImageSets in place of FeatureSets.
CmdIntRows ImageSetRemovalCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cis_removeclass", RemoveClassCISCmd, "<cisName> <className>"},
        {"cis_removeimage", RemoveImageCISCmd, "<cisName> <className>  <imageIndex>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
