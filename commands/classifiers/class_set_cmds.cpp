// The class set commands: create, delete and rename sets, add classes, features and images, read
// and write set files, and look classes up by name and by id; with the deletion of a network.

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

#include "commands/classifiers/classifier_frame.h"
#include "commands/classifiers/classifier_rows.h"
#include "core/image_type_factory.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3::bpn_cmds {

using QZ_BPN::Error;

namespace {
// The Sets parameter of these templates selects feature sets or image sets and supplies their map,
// messages and dispatch, so one body serves both command families. The delete function is passed
// separately.
template <class Sets>
void DeleteNamedSet(std::istream& args, const char* operation, void (*deleteSet)(const std::string&)) {
    const std::string name = ReadNameArg(args);
    CheckArgs(args, operation);
    // The result is not used: the lookup is here for its error, so that deleting an unknown name
    // is reported under this operation.
    LookupSet<Sets>(name, operation);
    deleteSet(name);
}

// The record moves to the new name; the set itself is not touched.
template <class Sets>
void RenameNamedSet(std::istream& args, const char* operation) {
    const std::string oldName = ReadNameArg(args);
    const std::string newName = ReadNameArg(args);
    CheckArgs(args, operation);
    // A copy, not a reference, because the map is changed below: the new entry is added and the
    // old one erased while the record is still needed.
    const QZ_BPN::ClassSetMapRec rec = LookupSet<Sets>(oldName, operation);
    // Renaming a set to its own name fails here too, since the old entry is found. Without this
    // test, the assignment would change nothing and the erase would then drop the only record.
    if (QZ_BPN::FindClassSet(Sets::Map(), newName) != nullptr) throw Error(operation, Sets::kExists + newName);
    // The new entry is made before the old one is erased, so the set stays reachable if the
    // insertion throws.
    Sets::Map()[newName] = rec;
    Sets::Map().erase(oldName);
}

template <class Sets>
void AddClassTo(std::istream& args, std::ostream& reply, const char* operation) {
    const std::string name = ReadNameArg(args);
    const std::string className = ReadPlainArg(args);
    CheckArgs(args, operation);
    // The lambda is generic because the concrete class of the set depends on the image type in its
    // record, which OnSet resolves at run time. What AddClass returns becomes the reply.
    OnSet<Sets>(name, operation, [&](auto& set) { reply << set.AddClass(className); });
}

// The workspace image must be of the set's image type; the set keeps a copy.
template <class Sets>
void AddImageTo(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation) {
    const std::string name = ReadNameArg(args);
    const std::string imageName = ReadPlainArg(args);
    const std::string className = ReadPlainArg(args);
    CheckArgs(args, operation);
    const QZ_BPN::ClassSetMapRec& rec = LookupSet<Sets>(name, operation);
    const Image& image = *ws.GetImage(imageName);
    // The type names are compared before the dispatch, so an image of the wrong type is refused
    // without the set being touched.
    if (GetImageType(image) != rec.imageType) throw Error(operation, "image should be of type: " + rec.imageType);
    Sets::Dispatch(rec, operation, [&]<class Set>(Set& set) {
        // The name test does not prove the C++ class. The pointer cast checks it and gives null on
        // a mismatch, which yields the same message as above instead of a std::bad_cast.
        const auto* typed = dynamic_cast<const SetImage<Set>*>(&image);
        if (typed == nullptr) throw Error(operation, "image should be of type: " + rec.imageType);
        reply << set.AddImage(className, *typed);
    });
}

// The file's second word names the type of the new set that reads it; the old set of the name is
// gone first, whatever comes of the read.
template <class Sets, class Create>
void ReadSetFromFile(std::istream& args, std::ostream& reply, const char* operation,
                     const char* fileOperation, void (*deleteSet)(const std::string&), Create create) {
    const std::string name = ReadNameArg(args);
    const std::string fileName = ReadNameArg(args);
    CheckArgs(args, operation);
    // The arguments have been checked by now, so a malformed command does not cost the old set. A
    // file that cannot be opened does, because the deletion comes first.
    deleteSet(name);
    std::string typeName;
    {
        // This first pass only finds the type. The inner scope closes the file before the set
        // opens it again by name and reads it from the start.
        std::ifstream file(fileName, std::ios::in | std::ios::binary);
        // An open error carries the file operation's name, while the argument and lookup errors
        // carry the command's.
        if (!file.is_open()) throw Error(fileOperation, "unable to open file " + fileName);
        std::string word;
        // Each word read overwrites the one before, so for a file starting with "A B C" the loop
        // stores "A", then "B", and stops. `C` is never read.
        for (int i = 0; i < 2 && file >> word; ++i) typeName = word;
    }
    // The set must exist with its type before it can read, because OnSet finds it by name and
    // picks the class from its record.
    create(name, typeName);
    OnSet<Sets>(name, operation, [&](auto& set) { set.ReadFromFile(fileName); });
    // The reply is the type found in the file, written only after the read has succeeded, so a
    // client learns which images the set takes.
    reply << typeName;
}

// The set is looked up before anything is written, so an unknown name does not create or change
// the file.
template <class Sets>
void WriteSetToFile(std::istream& args, const char* operation) {
    const std::string name = ReadNameArg(args);
    const std::string fileName = ReadNameArg(args);
    CheckArgs(args, operation);
    OnSet<Sets>(name, operation, [&](auto& set) { set.WriteToFile(fileName); });
}

// Looks up an id by class name; NameOfClass is the opposite direction. Both pass the set's answer
// on as it is, so the handling of an unknown class is left to the set.
template <class Sets>
void IdOfClass(std::istream& args, std::ostream& reply, const char* operation) {
    const std::string name = ReadNameArg(args);
    const std::string className = ReadPlainArg(args);
    CheckArgs(args, operation);
    OnSet<Sets>(name, operation, [&](auto& set) { reply << set.ClassId(className); });
}

template <class Sets>
void NameOfClass(std::istream& args, std::ostream& reply, const char* operation) {
    const std::string name = ReadNameArg(args);
    // The id is read as a signed 32-bit number and passed on without a range test here.
    const std::int32_t classId = ReadIntArg(args);
    CheckArgs(args, operation);
    OnSet<Sets>(name, operation, [&](auto& set) { reply << set.ClassName(classId); });
}
void CreateCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "CreateCFSCmd";
    const std::string name = ReadNameArg(args);
    const std::string imageType = ReadPlainArg(args);
    const std::string info = ReadNameArg(args);
    CheckArgs(args, kOperation);
    // An existing set of this name is replaced rather than reported. There is no lookup test as in
    // DeleteNamedSet, and the arguments are checked first, so a malformed command leaves the old
    // set alone.
    QZ_BPN::DeleteCFS(name);
    QZ_BPN::CreateCFS(name, imageType, info);
}

void CreateCISCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "CreateCISCmd";
    const std::string name = ReadNameArg(args);
    const std::string imageType = ReadPlainArg(args);
    const std::string info = ReadNameArg(args);
    // Image sets take a height and a width in addition to what feature sets need, height first.
    // Both must be present, or the check fails before the old set is deleted.
    const std::int32_t height = ReadIntArg(args);
    const std::int32_t width = ReadIntArg(args);
    CheckArgs(args, kOperation);
    QZ_BPN::DeleteCIS(name);
    QZ_BPN::CreateCIS(name, imageType, info, height, width);
}

void DeleteCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    DeleteNamedSet<FeatureSets>(args, "DeleteCFSCmd", QZ_BPN::DeleteCFS);
}

void DeleteCISCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    DeleteNamedSet<ImageSets>(args, "DeleteCISCmd", QZ_BPN::DeleteCIS);
}

// The operation name given to errors is "CFSRenameCmd", which differs from the handler's name.
// Search for the text and not the function when tracing a message.
void RenameCFSCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) { RenameNamedSet<FeatureSets>(args, "CFSRenameCmd"); }

void RenameCISCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) { RenameNamedSet<ImageSets>(args, "CISRenameCmd"); }

void AddClassCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AddClassTo<FeatureSets>(args, reply, "AddClassCFSCmd");
}

void AddClassCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    AddClassTo<ImageSets>(args, reply, "AddClassCISCmd");
}

void AddFeatureCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kOperation = "AddFeatureCFSCmd";
    const std::string name = ReadNameArg(args);
    const std::string featureName = ReadPlainArg(args);
    CheckArgs(args, kOperation);
    // Only feature sets have this command, so the set type is fixed here instead of being a
    // template parameter.
    OnSet<FeatureSets>(name, kOperation, [&](auto& set) { reply << set.AddFeature(featureName); });
}

// The two image-adding handlers are the only ones here that use the workspace, as they fetch a
// stored image from it. The others leave that parameter unnamed.
void AddImageCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    AddImageTo<FeatureSets>(args, reply, *ws, "AddImageCFSCmd");
}

void AddImageCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    AddImageTo<ImageSets>(args, reply, *ws, "AddImageCISCmd");
}

void ReadCFSFromFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    ReadSetFromFile<FeatureSets>(args, reply, "CFSReadFromFileCmd", "ClassFeatureSet::ReadFromFile",
                                 QZ_BPN::DeleteCFS, [](const std::string& name, const std::string& typeName) {
                                     // The info text is not known when the set is created, since
                                     // only the type word has been taken from the file, so an
                                     // empty one is passed.
                                     QZ_BPN::CreateCFS(name, typeName, "");
                                 });
}

void ReadCISFromFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    ReadSetFromFile<ImageSets>(args, reply, "CISReadFromFileCmd", "ClassImageSet::ReadFromFile",
                               QZ_BPN::DeleteCIS, [](const std::string& name, const std::string& typeName) {
                                   // CreateCIS also needs a height and a width, which are not
                                   // known before the file is read. The set is therefore created
                                   // as 1 by 1 and then told to read the file.
                                   QZ_BPN::CreateCIS(name, typeName, "", 1, 1);
                               });
}

void WriteCFSToFileCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    WriteSetToFile<FeatureSets>(args, "CFSWriteToFileCmd");
}

void WriteCISToFileCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    WriteSetToFile<ImageSets>(args, "CISWriteToFileCmd");
}

void ClassIdCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    IdOfClass<FeatureSets>(args, reply, "ClassIdCFSCmd");
}

void ClassIdCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    IdOfClass<ImageSets>(args, reply, "ClassIdCISCmd");
}

void ClassNameCFSCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    NameOfClass<FeatureSets>(args, reply, "ClassNameCFSCmd");
}

void ClassNameCISCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    NameOfClass<ImageSets>(args, reply, "ClassNamCISeCmd");
}

}  // namespace

// The command words are spread over several small row functions, each listing its words in
// alphabetical order. The static storage keeps the rows alive after the return, should the result
// only refer to them.
CmdIntRows FeatureSetFillCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cfs_addclass", AddClassCFSCmd, "<cfsName> <className>"},
        {"cfs_addfeature", AddFeatureCFSCmd, "<cfsName> <featureName>"},
        {"cfs_addimage", AddImageCFSCmd, "<cfsName> <imageName> <className>"},
    };
    return kRows;
}

CmdIntRows FeatureSetClassCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cfs_classid", ClassIdCFSCmd, "<cfsName> <className>"},
        {"cfs_classname", ClassNameCFSCmd, "<cfsName> <classId>"},
        {"cfs_create", CreateCFSCmd, "<cfsName> <imageType> <info>"},
        {"cfs_delete", DeleteCFSCmd, "<cfsName> "},
    };
    return kRows;
}

CmdIntRows FeatureSetReadCmdRows() {
    static constexpr CmdIntRow kRows[] = {{"cfs_readfromfile", ReadCFSFromFileCmd, "<cfsName> <filename>"}};
    return kRows;
}

CmdIntRows FeatureSetRenameCmdRows() {
    static constexpr CmdIntRow kRows[] = {{"cfs_rename", RenameCFSCmd, "<old cfsName> <new cfsName>"}};
    return kRows;
}

CmdIntRows FeatureSetWriteCmdRows() {
    static constexpr CmdIntRow kRows[] = {{"cfs_writetofile", WriteCFSToFileCmd, "<cfsName> <filename>"}};
    return kRows;
}

// Unlike the feature sets, whose adding commands have a row function of their own, the image sets
// list adding, lookup, creation and deletion together.
CmdIntRows ImageSetClassCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cis_addclass", AddClassCISCmd, "<cisName> <className>"},
        {"cis_addimage", AddImageCISCmd, "<cisName> <imageName> <className>"},
        {"cis_classid", ClassIdCISCmd, "<cisName> <className>"},
        {"cis_classname", ClassNameCISCmd, "<cisName> <classId>"},
        {"cis_create", CreateCISCmd, "<cisName> <imageType> <info> <height> <width>"},
        {"cis_delete", DeleteCISCmd, "<cisName> "},
    };
    return kRows;
}

CmdIntRows ImageSetReadCmdRows() {
    static constexpr CmdIntRow kRows[] = {{"cis_readfromfile", ReadCISFromFileCmd, "<cisName> <filename>"}};
    return kRows;
}

CmdIntRows ImageSetRenameWriteCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cis_rename", RenameCISCmd, "<old cisName> <new cisName>"},
        {"cis_writetofile", WriteCISToFileCmd, "<cisName> <filename>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3::bpn_cmds
