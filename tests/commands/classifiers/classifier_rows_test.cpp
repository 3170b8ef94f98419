// The 98 rows of the neural-net and class-set set: every name with its usage text in the
// registration order, each bound to a handler of its own, each reached under its name in any
// letter case, help showing its usage text, and each answering a request without words with the
// error of its own handler (its operation name, or the reader of its first list).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/classifiers/classifier_cmds.h"
#include "commands/command_sets.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;

// One command as the set has to register it. The position in the table counts as well as the
// contents, so a new command needs its row here at the same place as in its family. Texts are
// compared character by character: the blank that ends the usage "<bpnName> " of bpn_delete is
// part of what is expected.
struct ExpectedRow {
    // Written in lower case throughout, so that Upper gives a really different spelling for the
    // check of letter case.
    const char* name;
    // What help prints after the name and one blank. It may be empty, as for
    // bpn_deleteimageoptimizer, whose help line then ends in that blank.
    const char* usage;
    // Where a list reader reports the failure first, its text stands here instead of the
    // operation's: bpn_classifyselectedfeatures and cfs_setselecttab both answer with the error of
    // the vector<bool> reader. Such answers cannot tell two handlers apart. The two rows with ""
    // need no words and also accept that there is no optimizer to delete.
    const char* bareAnswer;  // the answer to the name alone: an error text, or "" for no error
};

// The table as the set registers it.
const ExpectedRow kExpectedRows[] = {
    {"bpn_classify", "<bpnName> <inputs>", "[BPNClassifyCmd] input error"},
    {"bpn_classifyimage", "<bpnName> <image>", "[BPNClassifyImageCmd] input error"},
    {"bpn_classifyfeatures", "<bpnName> <image> <iscript>", "[BPNClassifyFeaturesCmd] input error"},
    {"bpn_classifyselectedfeatures", "<bpnName> <image> <iscript> <selected>", "[operator>> vector<bool>] input error, reading size"},
    {"bpn_classifyimageoutputtab", "<bpnName> <image> <&$arrayname>", "[BPNClassifyImageOutputTabCmd] input error"},
    {"bpn_classifyfeaturesoutputtab", "<bpnName> <image> <iscript> <&$arrayname>", "[BPNClassifyFeaturesOutputTabCmd] input error"},
    {"bpn_classifyselectedfeaturesoutputtab", "<bpnName> <image> <iscript> <selected> <&$arrayname>", "[operator>> vector<bool>] input error, reading size"},
    {"bpn_create", "<bpnName> <func> <bias> <minMaxInputTab> <minOutput> <maxOutput> <layerdescrtab>", "[BPNCreateCmd] input error"},
    {"bpn_createclassifier", "<bpnName> <nrFeatures> <nrHiddens1> <nrHiddens2> <nrClasses> <bias> <minMaxInputTab>", "[BPNCreateClassifierCmd] input error"},
    {"bpn_createfeatureclassifier", "<bpnName> <cfs> <nrHiddens1> <nrHiddens2> <bias>", "[BPNCreatefeatureclassifierCmd] input error"},
    {"bpn_createimageclassifier", "<bpnName> <imageType> <nrPixels> <nrHiddens1> <nrHiddens2> <nrClasses> <bias> <minInput> <maxInput>", "[BPNCreateImageClassifierCmd] input error"},
    {"bpn_delete", "<bpnName> ", "[BPNDeleteCmd] input error"},
    {"bpn_evaluate", "<bpnName> <input> <target>", "[BPNEvaluateCmd] input error"},
    {"bpn_evaluateclass", "<bpnName> <input> <classExp>", "[BPNEvaluateClassCmd] input error"},
    {"bpn_evaluatecfs", "<bpnName> <cfsName> <minConfidence> <NoDetails | LowDetails | HighDetails>", "[EvaluateCFSCmd] input error"},
    {"bpn_evaluatecis", "<bpnName> <cisName> <minConfidence> <NoDetails | LowDetails | HighDetails>", "[EvaluateCISCmd] input error"},
    {"bpn_evaluateimage", "<bpnName> <imageName> <classExp>", "[BPNEvaluateImageCmd] input error"},
    {"bpn_evaluateimageset", "<bpnName> <minConfidence> <NoDetails | LowDetails | HighDetails> <images> <classes>", "[BPNEvaluateImageSetCmd] input error"},
    {"bpn_evaluateclassset", "<bpnName> <minConfidence> <NoDetails | LowDetails | HighDetails> <inputs> <classes>", "[BPNEvaluateClassSetCmd] input error"},
    {"bpn_evaluateset", "<bpnName> <inputs> <targets>", "[BPNEvaluateSetCmd] input error"},
    {"bpn_getlearnerror", "<bpnName> ", "[BPNGetLearnErrorCmd] input error"},
    {"bpn_getlearnrate", "<bpnName> ", "[BPNGetLearnRateCmdCmd] input error"},
    {"bpn_getmomentum", "<bpnName> ", "[BPNGetMomentumCmd] input error"},
    {"bpn_getnamelearnset", "<bpnName> ", "[BPNGetNameLearnSetCmd] input error"},
    {"bpn_getnrlayers", "<bpnName> ", "[BPNGetNrLayersCmd] input error"},
    {"bpn_getsizelayer", "<bpnName> <layerNr", "[BPNGetSizeLayerCmd] input error"},
    {"bpn_produce", "<bpnName> <inputs>", "[BPNProduceCmd] input error"},
    {"bpn_readfromfile", "<bpnName> <filename>", "[ReadFromFileCmd] input error"},
    {"bpn_rename", "<old bpnName> <new bpnName>", "[BPNRenameCmd] input error"},
    {"bpn_reset", "<bpnName> <minRandW> <maxRandW>", "[BPNResetCmd] input error"},
    {"bpn_setnamelearnset", "<bpnName> <name learn set>", "[BPNSetNameLearnSetCmd] input error"},
    {"bpn_train", "<bpnName> <learnRate> <momentum> <input> <target>", "[BPNTrainCmd] input error"},
    {"bpn_trainset", "<bpnName> <nrOfEpochs> <learnRate> <momentum> <inputs> <targets>", "[BPNTrainSetCmd] input error"},
    {"bpn_trainclass", "<bpnName> <learnRate> <momentum> <input> <class>", "[BPNTrainClassCmd] input error"},
    {"bpn_trainclassset", "<bpnName> <nrOfEpochs> <learnRate> <momentum> <setsize> <input class> ...", "[BPNTrainClassSetCmd] input error"},
    {"bpn_trainimage", "<bpnName> <learnRate> <momentum> <image> <class>", "[BPNTrainImageCmd] input error"},
    {"bpn_trainimageset", "<bpnName> <nrOfEpochs> <learnRate> <momentum> <setsize> <image class> ...", "[BPNTrainImageSetCmd] input error"},
    {"bpn_traincis", "<bpnName> <cisName> <nrOfEpochs> <mode> <learnRate> <momentum>", "[TrainCISCmd] input error"},
    {"bpn_traincfs", "<bpnName> <cfsName> <nrOfEpochs> <mode> <learnRate> <momentum>", "[TrainCFSCmd] input error"},
    {"bpn_writetofile", "<bpnName> <filename>", "[BPNWriteToFileCmd] input error"},
    {"bpn_createimageoptimizer", "<popSize> <nrEpochs> <lowConf> <trainCIS> <evalCIS> <hidden1Low> <hidden1High> <hidden2Low> <hidden2High> <learnRateLow> <learnRateHigh> <momentumLow> <momentumHigh>", "[CreateImageOptimizer] input error"},
    {"bpn_imageoptimize", "<nrGenerations> <minError> <deltaError> <microP>", "[ImageOptimize] input error"},
    {"bpn_deleteimageoptimizer", "", ""},
    {"bpn_createfeatureoptimizer", "<popSize> <nrEpochs> <lowConf> <trainCIS> <evalCIS> <hidden1Low> <hidden1High> <hidden2Low> <hidden2High> <learnRateLow> <learnRateHigh> <momentumLow> <momentumHigh> <selectedTab>", "[operator>> vector<bool>] input error, reading size"},
    {"bpn_featureoptimize", "<nrGenerations> <minError> <deltaError> <microP>", "[FeatureOptimize] input error"},
    {"bpn_deletefeatureoptimizer", "", ""},
    {"cfs_addclass", "<cfsName> <className>", "[AddClassCFSCmd] input error"},
    {"cfs_addfeature", "<cfsName> <featureName>", "[AddFeatureCFSCmd] input error"},
    {"cfs_addimage", "<cfsName> <imageName> <className>", "[AddImageCFSCmd] input error"},
    {"cfs_calcfeatures", "<cfsName> <internalScriptName>", "[CalcFeaturesCFSCmd] input error"},
    {"cfs_classid", "<cfsName> <className>", "[ClassIdCFSCmd] input error"},
    {"cfs_classname", "<cfsName> <classId>", "[ClassNameCFSCmd] input error"},
    {"cfs_create", "<cfsName> <imageType> <info>", "[CreateCFSCmd] input error"},
    {"cfs_delete", "<cfsName> ", "[DeleteCFSCmd] input error"},
    {"cfs_getfeaturesimage", "<cfsName> <className> <imageIndex>", "[GetFeaturesImageCmd] input error"},
    {"cfs_getnrfeatures", "<cfsName> ", "[GetNrFeaturesCFSCmd] input error"},
    {"cfs_getnrselectedfeatures", "<cfsName> ", "[GetNrSelFeaturesCFSCmd] input error"},
    {"cfs_getclasstab", "<cfsName> ", "[GetClassTabCFSCmd] input error"},
    {"cfs_getfeaturenametab", "<cfsName> ", "[GetFeatureNameTabCFSCmd] input error"},
    {"cfs_getminmaxtab", "<cfsName> ", "[GetMinMaxTabCFSCmd] input error"},
    {"cfs_getinfo", "<cfsName>", "[GetInfoCFSCmd] input error"},
    {"cfs_getimage", "<cfsName> <imageName> <className> <imageIndex>", "[GetImageCFSCmd] input error"},
    {"cfs_getscriptname", "<cfsName>", "[GetScriptNameCFSCmd] input error"},
    {"cfs_getselectedfeaturesimage", "<cfsName> <className> <imageIndex>", "[GetSelFeaturesImageCmd] input error"},
    {"cfs_getselecttab", "<cfsName> ", "[GetSelectTabCFSCmd] input error"},
    {"cfs_maxclassid", "<cfsName>", "[MaxClassIdCFSCmd] input error"},
    {"cfs_nrofimages", "<cfsName> <className>", "[NrOfImagesCFSCmd] input error"},
    {"cfs_readfromfile", "<cfsName> <filename>", "[CFSReadFromFileCmd] input error"},
    {"cfs_removeclass", "<cfsName> <className>", "[RemoveClassCFSCmd] input error"},
    {"cfs_removefeature", "<cfsName> <featureName>", "[RemoveFeatureCFSCmd] input error"},
    {"cfs_removeimage", "<cfsName> <className>  <imageIndex>", "[RemoveImageCFSCmd] input error"},
    {"cfs_rename", "<old cfsName> <new cfsName>", "[CFSRenameCmd] input error"},
    {"cfs_selectfeature", "<cfsName> <featureName> <0|1>", "[SelectFeatureCFSCmd] input error"},
    {"cfs_setminmaxtab", "<cfsName> <minmaxinputtab>", "[operator>> MinMaxInputTab] read from inputstream failed"},
    {"cfs_setscriptname", "<cfsName> <scriptName>", "[SetScriptNameCFSCmd] input error"},
    {"cfs_setfeaturesimage", "<cfsName> <className> <imageIndex> <features>", "[SetFeaturesImageCmd] input error"},
    {"cfs_setselecttab", "<cfsName> <selecttab>", "[operator>> vector<bool>] input error, reading size"},
    {"cfs_writetofile", "<cfsName> <filename>", "[CFSWriteToFileCmd] input error"},
    {"cis_addclass", "<cisName> <className>", "[AddClassCISCmd] input error"},
    {"cis_addimage", "<cisName> <imageName> <className>", "[AddImageCISCmd] input error"},
    {"cis_classid", "<cisName> <className>", "[ClassIdCISCmd] input error"},
    {"cis_classname", "<cisName> <classId>", "[ClassNamCISeCmd] input error"},
    {"cis_create", "<cisName> <imageType> <info> <height> <width>", "[CreateCISCmd] input error"},
    {"cis_delete", "<cisName> ", "[DeleteCISCmd] input error"},
    {"cis_getclasstab", "<cisName> ", "[GetClassTabCISCmd] input error"},
    {"cis_getinfo", "<cisName>", "[GetInfoCISCmd] input error"},
    {"cis_getimage", "<cisName> <imageName> <className> <imageIndex>", "[GetImageCISCmd] input error"},
    {"cis_getimageheight", "<cisName> ", "[GetImageHeightCISCmd] input error"},
    {"cis_getimagewidth", "<cisName> ", "[GetImageWidthCISCmd] input error"},
    {"cis_getmaxpixel", "<cisName> ", "[GetMaxPixelCISCmd] input error"},
    {"cis_getminpixel", "<cisName> ", "[GetMinPixelCISCmd] input error"},
    {"cis_maxclassid", "<cisName>", "[MaxClassIdCISCmd] input error"},
    {"cis_nrofimages", "<cisName> <className>", "[NrOfImagesCISCmd] input error"},
    {"cis_readfromfile", "<cisName> <filename>", "[CISReadFromFileCmd] input error"},
    {"cis_removeclass", "<cisName> <className>", "[RemoveClassCISCmd] input error"},
    {"cis_removeimage", "<cisName> <className>  <imageIndex>", "[RemoveImageCISCmd] input error"},
    {"cis_rename", "<old cisName> <new cisName>", "[CISRenameCmd] input error"},
    {"cis_writetofile", "<cisName> <filename>", "[CISWriteToFileCmd] input error"},
};

// Joins the families into one list, in the order BPNCmdFamilies gives them and with each family's
// own row order kept. Only the joined sequence is compared with the table, so moving a boundary
// between two neighbouring families changes nothing here, while swapping two families does. No
// workspace is needed, so the tests using it look at the tables themselves and not at what
// registration made of them.
std::vector<CmdIntRow> RegisteredRows() {
    std::vector<CmdIntRow> rows;
    // Each family is a function that returns its rows. They are copied into the result, which
    // therefore does not depend on how long the returned container lives.
    for (const CmdIntFamily family : BPNCmdFamilies())
        for (const CmdIntRow& row : family()) rows.push_back(row);
    return rows;
}

// The answer without its elapsed time, or the error text.
std::string Answer(KorvsysCmdInt& ws, const std::string& request) {
    // Being a local object, the capture ends on both ways out, after a normal answer as well as
    // after an exception.
    korv_test::ConsoleCapture quiet;
    try {
        // The elapsed time differs from run to run, so it has to go before the answer can be
        // compared as a whole text.
        return StripElapsedTime(ws.ExecRequest(request));
    } catch (const std::exception& e) {
        // The text is copied into the returned string before the exception object is destroyed. An
        // error and a normal answer look the same to the caller, which is why the table can hold
        // either in one field.
        return e.what();
    }
}

// Works on its own copy of the text, so the caller's name is still in lower case for the messages
// that print it.
std::string Upper(std::string text) {
    // The parameter is unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold. Digits and underscores pass unchanged, so
    // bpn_trainclass becomes BPN_TRAINCLASS.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Compares the two tables position by position. A row that is swapped, renamed or given another
// usage text shows up under its own number, and one that is added or left out already fails the
// size check.
TEST(ClassifierRows, NamesAndUsageTextsInTheirOrder) {
    const std::vector<CmdIntRow> rows = RegisteredRows();
    // Has to stop the test rather than just report: with more registered rows than expected ones,
    // the loop below would read past the end of kExpectedRows.
    ASSERT_EQ(rows.size(), std::size(kExpectedRows));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // STREQ compares the characters; EQ on two char pointers would compare addresses. The
        // number in the message counts from 1, so row 1 is bpn_classify.
        EXPECT_STREQ(rows[i].name, kExpectedRows[i].name) << "row " << i + 1;
        EXPECT_STREQ(rows[i].usage, kExpectedRows[i].usage) << "row " << i + 1;
    }
}

// Finds a row that was copied for a new command and still points to the old handler. The answers
// alone would not always show this, since several rows share the error text of the same list
// reader.
TEST(ClassifierRows, EveryRowHasAHandlerOfItsOwn) {
    std::set<CmdIntHandler> handlers;
    for (const CmdIntRow& row : RegisteredRows()) {
        // A missing handler does not end the loop, so one run reports every bad row. A second null
        // handler would also be reported as shared, because null is already in the set by then.
        EXPECT_NE(row.handler, nullptr) << row.name;
        // insert gives false in second when the handler is already in the set, so the row named in
        // the message is the later one of the pair.
        EXPECT_TRUE(handlers.insert(row.handler).second) << row.name << " shares its handler";
    }
}

// Goes through a real workspace with all built-in sets, so it also covers the registration and the
// lookup by name, which the tests above leave out. One workspace serves all rows, so a bare
// request must not leave anything behind that changes a later answer. The two optimizer deletions,
// for instance, run twice each and have to answer with nothing both times.
TEST(ClassifierRows, TheWorkspaceAnswersEveryNameInAnyCase) {
    auto ws = korv_test::MakeWorkspace(0, EchoMode::EchoOff, false, BuiltInCommandSets());
    for (const ExpectedRow& row : kExpectedRows) {
        const std::string name = row.name;
        // For bpn_rename the whole expected answer is "bpn_rename <old bpnName> <new bpnName>" and
        // a line end. The name is held as a std::string so that the parts can be joined with +.
        EXPECT_EQ(Answer(*ws, "help " + name), name + " " + row.usage + "\n") << name;
        EXPECT_EQ(Answer(*ws, name), row.bareAnswer) << name;
        // The answer keeps its spelling whatever the case of the request, as it comes from the
        // handler: BPN_TRAIN still gives "[BPNTrainCmd] input error". A lookup that minded the
        // case would not reach that handler, and the texts would differ.
        EXPECT_EQ(Answer(*ws, Upper(name)), row.bareAnswer) << name;
    }
}

}  // namespace
