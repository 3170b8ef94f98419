// The pm_ commands: blob matchers kept by name in PMMap, created, filled, matched, queried,
// renamed, stored and deleted. The pixel type comes from the matcher's entry; the timer bracket
// encloses only the matcher operation.

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "classifiers/text_forms.h"
#include "commands/matching/matching_args.h"
#include "commands/matching/pm_cmd_rows.h"
#include "core/display_lut.h"
#include "ops/matching/match_types.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// A new matcher of the type named by `type` under `name`; "unkown imageType: <type>" for a word
// that names none of the four integer types.
template <class Make>
void StoreNewMatcher(const std::string& name, const std::string& type, const std::string& operation, Make&& make) {
    // Built locally and put into the map only at the end, so a throw from make or an unknown type
    // leaves the map as it was.
    PMMapRec rec;
    // The factory has no parameter from which the image class could be deduced, so its call
    // operator gets the class as an explicit template argument. The comparison is exact, including
    // case.
    if (type == "ByteImage") rec.matcher = make.template operator()<ByteImage>();
    else if (type == "Int8Image") rec.matcher = make.template operator()<Int8Image>();
    else if (type == "Int16Image") rec.matcher = make.template operator()<Int16Image>();
    else if (type == "Int32Image") rec.matcher = make.template operator()<Int32Image>();
    else throw Error(operation, "unkown imageType: " + type);
    // CheckMatcherImage later compares this word with ImageTypeName of an image, and
    // pm_getimagetype prints it, so it must stay the exact type name.
    rec.imageType = type;
    // Creates the entry, or replaces the one already under this name.
    PMMap()[name] = std::move(rec);
}

// The workspace image of a checked name as the matcher's class.
template <class Img>
const Img& ImageOf(KorvsysCmdInt& ws, const std::string& name) {
    // The cast checks nothing. Callers run CheckMatcherImage with the same entry first, which
    // makes the image's class agree with the Img that WithMatcher supplies.
    return static_cast<const Img&>(*ws.GetImage(name));
}

// Adds a workspace image to a matcher under a pattern name and answers with the id that the
// matcher returns. As in the matching commands below, the words are read first, then the matcher
// is found, then the image is checked against its type.
void AddPatternCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "AddPatternCmd";
    const std::string imageName = ReadPlainWord(args);
    const std::string pmName = ReadNameWord(args);
    const std::string patternName = ReadPlainWord(args);
    CheckInput(args, kName);
    PMMapRec& rec = MatcherEntry(pmName, kName);
    CheckMatcherImage(*ws, imageName, rec, kName);
    // The lambda names its Img so that ImageOf can be given the same class as the matcher.
    const std::int32_t id = WithMatcher(rec, [&]<class Img>(BlobMatcher<Img>& matcher) {
        // Lives until the lambda returns, so lookups before it and the writing of the answer after
        // it stay outside the timing.
        const TimerBracket timed(*ws);
        return matcher.AddPattern(ImageOf<Img>(*ws, imageName), patternName);
    });
    reply << id;
}

// Gives two results: the confidence as the reply and the matches in the caller's array, one string
// per match.
void AllMatchesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "AllMatchesCmd";
    const std::string imageName = ReadPlainWord(args);
    const std::string pmName = ReadNameWord(args);
    float beginAngle = 0, endAngle = 0;
    args >> beginAngle >> endAngle;
    const std::string tabWord = ReadPlainWord(args);
    CheckInput(args, kName);
    PMMapRec& rec = MatcherEntry(pmName, kName);
    // Checked before the search, so a malformed word costs no matching and leaves the variables
    // untouched. The word "&$tab" gives the array name "tab", while "&$" alone is refused as too
    // short.
    const std::string tabName = ArrayRefName(tabWord, kName, "tabName");
    CheckMatcherImage(*ws, imageName, rec, kName);
    MatchResultTab matches;
    const float confidence = WithMatcher(rec, [&]<class Img>(BlobMatcher<Img>& matcher) {
        const TimerBracket timed(*ws);
        return matcher.AllMatches(ImageOf<Img>(*ws, imageName), beginAngle, endAngle, matches);
    });
    reply << confidence;
    // The size is set before the elements, and also when there are no matches, in which case the
    // loop writes nothing.
    ws->SetSizeArray(tabName, static_cast<int>(matches.size()));
    for (std::size_t i = 0; i < matches.size(); ++i)
        ws->SetArrayVar(tabName, static_cast<int>(i), MatchResultToStr(matches[i]));
}

// Answers with five values on one line: id, confidence, error, scale and angle. Scripts that split
// the reply depend on this order.
void BestMatchCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "BestMatchCmd";
    const std::string imageName = ReadPlainWord(args);
    const std::string pmName = ReadNameWord(args);
    float beginAngle = 0, endAngle = 0;
    args >> beginAngle >> endAngle;
    CheckInput(args, kName);
    PMMapRec& rec = MatcherEntry(pmName, kName);
    CheckMatcherImage(*ws, imageName, rec, kName);
    // Output parameters of BestMatch. They are declared outside the lambda because only the id
    // comes back as its return value.
    float confidence = 0, error = 0, scale = 0, angle = 0;
    const std::int32_t id = WithMatcher(rec, [&]<class Img>(BlobMatcher<Img>& matcher) {
        const TimerBracket timed(*ws);
        return matcher.BestMatch(ImageOf<Img>(*ws, imageName), beginAngle, endAngle, confidence, error, scale, angle);
    });
    reply << id << ' ' << confidence << ' ' << error << ' ' << scale << ' ' << angle;
}

// Like AllMatchesCmd, but with two result arrays and limits on error and confidence. The reply is
// the number that FindPatterns returns, not the size of either array.
void FindPatternsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "FindPatternsCmd";
    const std::string imageName = ReadPlainWord(args);
    const std::string pmName = ReadNameWord(args);
    float maxError = 0, minConfidence = 0, beginAngle = 0, endAngle = 0;
    args >> maxError >> minConfidence >> beginAngle >> endAngle;
    const std::string labelWord = ReadPlainWord(args);
    const std::string patWord = ReadPlainWord(args);
    CheckInput(args, kName);
    PMMapRec& rec = MatcherEntry(pmName, kName);
    // Both references are checked before the search starts, so neither array is written if one of
    // the words is malformed.
    const std::string labelTabName = ArrayRefName(labelWord, kName, "labelTabName");
    const std::string patTabName = ArrayRefName(patWord, kName, "patTabName");
    CheckMatcherImage(*ws, imageName, rec, kName);
    MatchResultTab labelTab;
    PatTab patTab;
    const std::int32_t accepted = WithMatcher(rec, [&]<class Img>(BlobMatcher<Img>& matcher) {
        const TimerBracket timed(*ws);
        return matcher.FindPatterns(ImageOf<Img>(*ws, imageName), maxError, minConfidence, beginAngle, endAngle,
                                    labelTab, patTab);
    });
    reply << accepted;
    ws->SetSizeArray(labelTabName, static_cast<int>(labelTab.size()));
    for (std::size_t i = 0; i < labelTab.size(); ++i)
        ws->SetArrayVar(labelTabName, static_cast<int>(i), MatchResultToStr(labelTab[i]));
    // This table is set in one call from a single string, whereas the label table above is filled
    // element by element.
    ws->SetArrayStr(patTabName, PatTabToStr(patTab));
}

// Changes the parameters of an existing matcher in place; its entry and image type stay as they
// are.
void ChangeBlobMatcherCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "ChangeBlobMatcherCmd";
    const std::string bmName = ReadNameWord(args);
    CheckInput(args, kName);
    // Looked up before the numbers are read, so an unknown name is reported even when the numbers
    // are bad too.
    PMMapRec& rec = MatcherEntry(bmName, kName);
    std::int32_t rotations = 0, fillSamples = 0, randomSamples = 0;
    float fillRatio = 0;
    args >> rotations >> fillRatio >> fillSamples >> randomSamples;
    // One test after four reads is enough, since a failed extraction makes the following ones
    // fail. The matcher is not touched until all four values are there.
    if (args.fail()) throw Error(kName, "invalid input param");
    WithMatcher(rec, [&](auto& matcher) { matcher.ChangeParameters(rotations, fillRatio, fillSamples, randomSamples); });
}

// Creates an empty matcher of the given image type from the same four parameters, in the same
// order, that pm_changeblobmatcher takes.
void CreateBlobMatcherCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "CreateBlobMatcherCmd";
    const std::string bmName = ReadNameWord(args);
    const std::string type = ReadPlainWord(args);
    CheckInput(args, kName);
    std::int32_t rotations = 0, fillSamples = 0, randomSamples = 0;
    float fillRatio = 0;
    args >> rotations >> fillRatio >> fillSamples >> randomSamples;
    if (args.fail()) throw Error(kName, "invalid input param");
    // Comes after the number check, so a bad number leaves an existing matcher of this name in
    // place. The name may also be new, as no entry is required here.
    DeletePM(bmName);
    StoreNewMatcher(bmName, type, kName, [&]<class Img>() {
        return std::make_unique<BlobMatcher<Img>>(rotations, fillRatio, fillSamples, randomSamples);
    });
}

void DeletePatternMatcherCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "DeletePatternMatcherCmd";
    const std::string pmName = ReadNameWord(args);
    CheckInput(args, kName);
    // Called only for its exception on an unknown name; the returned entry is not used. Create and
    // read call DeletePM without this step because their name need not exist yet.
    MatcherEntry(pmName, kName);
    DeletePM(pmName);
}

void RemovePatternCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "RemovePatternCmd";
    const std::string pmName = ReadNameWord(args);
    const std::string name = ReadPlainWord(args);
    CheckInput(args, kName);
    // The pixel type plays no part in removing by name, so a plain auto parameter is enough.
    WithMatcher(MatcherEntry(pmName, kName), [&](auto& matcher) { matcher.RemovePattern(name); });
}

// The commands that only name a matcher: fn(entry, reply).
template <class Fn>
void QueryCmd(std::istream& args, std::ostream& reply, const char* operation, Fn&& fn) {
    // The name is read, checked and looked up before fn runs, so fn gets an existing entry and
    // nothing is written to reply on an error.
    const std::string pmName = ReadNameWord(args);
    CheckInput(args, operation);
    fn(MatcherEntry(pmName, operation), reply);
}

void GetImageTypeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    QueryCmd(args, reply, "GetImageTypeCmd", [](PMMapRec& rec, std::ostream& out) { out << rec.imageType; });
}

// Prints the four parameters in the order in which pm_createblobmatcher and pm_changeblobmatcher
// take them, so the answer can be passed on to either.
void GetParamsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    QueryCmd(args, reply, "GetParamsCmd", [](PMMapRec& rec, std::ostream& out) {
        WithMatcher(rec, [&](auto& m) {
            out << m.GetNrOfRotations() << ' ' << m.GetPerimeterFillRatio() << ' ' << m.GetFillSampleSize() << ' '
                << m.GetRandomSampleSize();
        });
    });
}

void GetPatternNamesTabCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    QueryCmd(args, reply, "GetPatternNamesTabCmd", [](PMMapRec& rec, std::ostream& out) {
        // Named in full to choose the text form that QZ_BPN gives this table, without relying on
        // argument-dependent lookup to find it.
        WithMatcher(rec, [&](auto& m) { QZ_BPN::operator<<(out, m.GetPatternNamesTab()); });
    });
}

void NumberOfPatternsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    QueryCmd(args, reply, "NumberOfPatternsCmd",
             [](PMMapRec& rec, std::ostream& out) { WithMatcher(rec, [&](auto& m) { out << m.NrOfPatterns(); }); });
}

// Takes an id after the matcher name, so it cannot go through QueryCmd, which reads a single word.
// PatternIdCmd is the lookup in the other direction.
void PatternNameCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kName = "PatternNameCmd";
    const std::string pmName = ReadNameWord(args);
    std::int32_t id = 0;
    args >> id;
    CheckInput(args, kName);
    WithMatcher(MatcherEntry(pmName, kName), [&](auto& m) { reply << m.PatternIdToName(id); });
}

void PatternIdCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kName = "PatternIdCmd";
    const std::string pmName = ReadNameWord(args);
    const std::string name = ReadPlainWord(args);
    CheckInput(args, kName);
    WithMatcher(MatcherEntry(pmName, kName), [&](auto& m) { reply << m.PatternId(name); });
}

// A copy of a pattern image stored as a workspace image, with its own history.
template <class Img>
void StorePatternImage(KorvsysCmdInt& ws, const std::string& nameImage, const Img& pattern) {
    // The workspace gets an image of its own, so the matcher's pattern is neither handed over nor
    // shared by the stored object.
    auto image = std::make_unique<Img>();
    *image = pattern;
    // Must be computed before the insertion: the move there leaves image null, and it could no
    // longer be dereferenced.
    const DisplayLUT lut = DefaultLUTForImage(*image);
    ws.InsertImage(nameImage, std::move(image), lut, "from pattern matcher", true);
    // Addresses the image by name, so it has to follow InsertImage.
    ws.AddToHistory(nameImage);
}

// Fetches the pattern by its name; PatternIdImageCmd does the same by id. The image name comes
// before the pattern in both.
void PatternNameImageCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "PatternNameImageCmd";
    const std::string pmName = ReadNameWord(args);
    const std::string nameImage = ReadPlainWord(args);
    const std::string patternName = ReadPlainWord(args);
    CheckInput(args, kName);
    WithMatcher(MatcherEntry(pmName, kName),
                [&](auto& m) { StorePatternImage(*ws, nameImage, m.PatternImage(patternName)); });
}

void PatternIdImageCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "PatternIdImageCmd";
    const std::string pmName = ReadNameWord(args);
    const std::string nameImage = ReadPlainWord(args);
    std::int32_t id = 0;
    args >> id;
    CheckInput(args, kName);
    // The integer argument selects the PatternImage call by id, where the command above passes a
    // string.
    WithMatcher(MatcherEntry(pmName, kName), [&](auto& m) { StorePatternImage(*ws, nameImage, m.PatternImage(id)); });
}

void RenameCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "RenameCmd";
    const std::string oldName = ReadNameWord(args);
    const std::string newName = ReadNameWord(args);
    CheckInput(args, kName);
    auto& map = PMMap();
    const auto it = map.find(oldName);
    if (it == map.end()) throw Error(kName, "unknown pattern matcher name: " + oldName);
    // The old entry is still in the map at this point, so renaming a matcher to its own name is
    // refused as well. Both checks come before any change.
    if (map.contains(newName)) throw Error(kName, "pmName already exists: " + newName);
    // Moved out first, because erasing destroys the element and invalidates the iterator. The
    // image type travels with the matcher, as the whole record is moved.
    PMMapRec rec = std::move(it->second);
    map.erase(it);
    map[newName] = std::move(rec);
}

// Reads the file in two passes: here for the type word, which decides the class of the matcher,
// and then in full by the matcher itself. The reply is the type.
void ReadFromFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kName = "ReadFromFileCmd";
    const std::string pmName = ReadNameWord(args);
    const std::string fileName = ReadNameWord(args);
    CheckInput(args, kName);
    DeletePM(pmName);
    std::string mark, type;
    {
        // The scope closes this stream before ReadFromFile is given the same file name.
        std::ifstream file(fileName, std::ios::binary);
        if (!file) throw Error(kName, "unable to open file " + fileName);
        // The first word is read only to get to the type behind it. If the file has fewer than two
        // words, type stays empty and StoreNewMatcher throws its image type error.
        file >> mark >> type;
    }
    StoreNewMatcher(pmName, type, kName, [&]<class Img>() {
        // ReadFromFile is a member, so the object must exist first. The arguments follow the order
        // used in pm_createblobmatcher: 3 rotations, then zero for the fill ratio and both sample
        // sizes.
        auto matcher = std::make_unique<BlobMatcher<Img>>(3, 0.0f, 0, 0);
        // Runs before the entry is stored, so if reading throws, the half-read matcher is
        // destroyed with its unique_ptr and never gets a name.
        matcher->ReadFromFile(fileName);
        return matcher;
    });
    // Reached only once the matcher is stored, so a type in the reply means that the name is
    // registered.
    reply << type;
}

void WriteToFileCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    static constexpr const char* kName = "WriteToFileCmd";
    const std::string pmName = ReadNameWord(args);
    const std::string fileName = ReadNameWord(args);
    CheckInput(args, kName);
    // The matcher is looked up first, so an unknown name throws before WriteToFile is called with
    // the file name.
    WithMatcher(MatcherEntry(pmName, kName), [&](auto& m) { m.WriteToFile(fileName); });
}

}  // namespace

// The pm_ commands are split into two lists because pm_evaluatecis is registered between them. A
// row moved from one list to the other changes the order of registration.
CmdIntRows PatternMatcherCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"pm_addpattern", AddPatternCmd, "<imageName> <pmName> "},
        {"pm_allmatches", AllMatchesCmd, "<imageName> <pmName> <beginAngle> <endAngle> <&$array>"},
        {"pm_bestmatch", BestMatchCmd, "<imageName> <pmName> <beginAngle> <endAngle>"},
        {"pm_findpatterns", FindPatternsCmd,
         "<imageName> <pmName> <maxError> <minConfindence> <beginAngle> <endAngle> <&$labelTab> <&$patTab>"},
        {"pm_changeblobmatcher", ChangeBlobMatcherCmd,
         "<bmName> <nrOfRotations> <perimeterFillRatio> <fillSampleSize> <randomSampleSize>"},
        {"pm_createblobmatcher", CreateBlobMatcherCmd,
         "<bmName> <imagetype> <nrOfRotations> <perimeterFillRatio> <fillSampleSize> <randomSampleSize>"},
        {"pm_delete", DeletePatternMatcherCmd, "<pmName>"},
    };
    return kRows;
}

// The second part, registered after pm_evaluatecis. Its rows, like those above, are static and
// outlive the call.
CmdIntRows PatternMatcherQueryCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"pm_removepattern", RemovePatternCmd, "<pmName> <name>"},
        {"pm_getimagetype", GetImageTypeCmd, "<pmName>"},
        {"pm_getparams", GetParamsCmd, "<pmName>"},
        {"pm_getpatternsnametab", GetPatternNamesTabCmd, "<pmName>"},
        {"pm_numberofpatterns", NumberOfPatternsCmd, "<pmName>"},
        {"pm_patternname", PatternNameCmd, "<pmName> <id>"},
        {"pm_patternid", PatternIdCmd, "<pmName> <name>"},
        {"pm_patternnameimage", PatternNameImageCmd, "<pmName> <nameImage> <patternName>"},
        {"pm_patternidimage", PatternIdImageCmd, "<pmName> <nameImage> <id>"},
        {"pm_rename", RenameCmd, "<pmNameOld> <pmNameNew>"},
        {"pm_readfromfile", ReadFromFileCmd, "<pmName> <fileName>"},
        {"pm_writetofile", WriteToFileCmd, "<pmName> <fileName>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
