/*
 * Checks closing all windows, loading class files and classifiers, the file dialogs and the log
 * entries without a real server or screen. A fake link answers requests from a table, a prompt
 * gives a fixed reply, and a string of letters stands for the open windows. Each of these records
 * what it was asked, so the tests compare the order of the steps as well as the results. Answers,
 * failures and the reply must be set before the tested function is called.
 */
#include <gtest/gtest.h>

#include <deque>

#include "frontend/core/app/file_menu.h"
#include "tests/frontend/core/app/fake_request_link.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;
using fe_test::FakeRequestLink;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;

// A prompt that gives the same reply, ok, to its questions and notes them in asked as "caption:
// text". The file dialogs and the text inputs act as if the user had cancelled.
class AnsweringPrompt : public Prompt {
public:
    void Tell(const std::string& text, const std::string& caption) override { asked.push_back(caption + ": " + text); }
    bool Confirm(const std::string& text, const std::string& caption) override {
        asked.push_back(caption + ": " + text);
        return ok;
    }
    Reply AskYesNo(const std::string& text, const std::string& caption, bool) override {
        asked.push_back(caption + ": " + text);
        return ok ? Reply::Yes : Reply::No;
    }
    bool Input(const std::string&, const std::string&, std::string&) override { return false; }
    // Leaves choice as the caller set it, so the call succeeds only when something was already
    // selected and ok is true. The offered items are kept in chosenFrom.
    bool Choose(const std::string&, const std::string&, const std::vector<std::string>& items,
                std::string& choice) override {
        chosenFrom = items;
        return !choice.empty() && ok;
    }
    std::vector<std::string> chosenFrom;
    bool Password(std::string&) override { return false; }
    std::vector<std::string> OpenFileNames(const std::vector<FileFilter>&) override { return {}; }
    std::string SaveFileName(const SaveDialog&) override { return {}; }
    bool ok = true;
    Strings asked;
};

// Windows as a list of kinds: 'i' image, 's' script, 'd' script in debug mode, 'n' notepad,
// 'r' a window that refuses to close (its saving failed), 'l' the server log. Every step is recorded.
class ChildWindows : public CloseAllViews {
public:
    // Each letter is one window, and the order of the letters is the order in which windows are
    // found.
    explicit ChildWindows(std::string kinds) : kinds_(std::move(kinds)) {}
    bool ContinuousSnapshotting() const override { return continuous; }
    int ChildWindowCount() const override { return static_cast<int>(kinds_.size()); }
    // An opening bracket in steps marks the start of closing all and a closing bracket its end, so
    // a missing reset shows up as an unbalanced string.
    void SetClosingAll(bool closing) override { steps += closing ? "[" : "]"; }
    // Looks at the leftmost window that is neither an image nor the log. A 'd' or 'r' window stays
    // in the list, so asking again gives the same result and the caller has to stop there instead
    // of looping until NoneLeft.
    Closed CloseFirstOtherWindow() override {
        const auto at = kinds_.find_first_of("sdnr");
        if (at == std::string::npos) return Closed::NoneLeft;
        if (kinds_[at] == 'd') return Closed::DebugScript;
        if (kinds_[at] == 'r') return Closed::Refused;
        steps += std::string("x") + kinds_[at];
        kinds_.erase(at, 1);
        return Closed::Closed;
    }
    // Takes one image window per call; false means no image is left and ends the caller's loop.
    bool CloseFirstImageWindowDetached() override {
        const auto at = kinds_.find('i');
        if (at == std::string::npos) return false;
        steps += "xi";
        kinds_.erase(at, 1);
        return true;
    }
    void ProcessEvents() override { steps += "."; }
    void DisableOperatorMenus() override { steps += "D"; }
    bool continuous = false;
    std::string steps;
    // The windows still open, in their old order.
    const std::string& Left() const { return kinds_; }

private:
    std::string kinds_;
};

// Runs CloseAll over window lists and compares the questions, messages, requests, steps and
// remaining windows of each case.
TEST(FeCloseAll, AsksClosesAndEmptiesTheServer) {
    struct Case {
        const char* name;
        std::string windows;
        // others asks for script and notepad windows to be closed as well as images, continuous is
        // a running snapshot series, ok is the user's reply, and failDelete makes the server
        // refuse deleteall.
        bool others, continuous, ok, failDelete;
        bool done;
        Strings asked, boxes, errors, requests;
        std::string steps, left;
    };
    const Strings deleteall = {"deleteall"};
    const std::string all = "Close all forms: Are you sure you want to close all forms ?";
    const std::string images = "Close all forms: Are you sure you want to close all images ?";
    // In "everything", isin becomes "[xs.xn.].xi.xi.D": the script and the notepad go first,
    // between the brackets, then both images, with events processed after each window, and last
    // the operator menus are disabled. "images only" closes nothing between the brackets and
    // leaves the menus alone. A debug script or a refusing window ends the run before any image is
    // closed or deleteall is sent, but the closing bracket still comes. The two cases with a
    // single window expect no question.
    const Case cases[] = {
        {"everything", "isin", true, false, true, false, true, {all}, {}, {}, deleteall, "[xs.xn.].xi.xi.D", ""},
        {"images only", "isin", false, false, true, false, true, {images}, {}, {}, deleteall, "[].xi.xi.", "sn"},
        {"cancelled", "ii", true, false, false, false, false, {all}, {}, {}, {}, "", "ii"},
        {"only the log: no question", "l", true, false, true, false, true, {}, {}, {}, deleteall, "[].D", "l"},
        {"debug script stops it", "sdi", true, false, true, false, false, {all},
         {"Close all forms: Can not close script in debugmode, first abort script with control Y"}, {}, {},
         "[xs.]", "di"},
        {"a refusing window stops it", "srni", true, false, true, false, false, {all}, {}, {}, {}, "[xs.]", "rni"},
        {"continuous snapshots", "ii", true, true, true, false, false, {},
         {"Forms can not be closed: First stop snapshoting contiguously"}, {}, {}, "", "ii"},
        {"server error goes on", "i", true, false, true, true, true, {}, {}, {"[deleteall] failed"}, deleteall,
         "[].xi.D", ""},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        AnsweringPrompt prompt;
        prompt.ok = c.ok;
        FakeRequestLink link;
        // The fake link throws for a request named in failing. The case expects the error to be
        // reported while the images are still closed and the result stays true.
        if (c.failDelete) link.failing.insert("deleteall");
        ChildWindows windows(c.windows);
        windows.continuous = c.continuous;
        EXPECT_EQ(CloseAll(shell, prompt, link, windows, c.others), c.done) << c.name;
        EXPECT_EQ(prompt.asked, c.asked) << c.name;
        // Messages that only inform go through the shell as boxes, while the question goes through
        // the prompt, so the two are compared apart.
        EXPECT_EQ(shell.Of("box"), c.boxes) << c.name;
        EXPECT_EQ(shell.errors, c.errors) << c.name;
        EXPECT_EQ(link.requests, c.requests) << c.name;
        EXPECT_EQ(windows.steps, c.steps) << c.name;
        EXPECT_EQ(windows.Left(), c.left) << c.name;
    }
}

TEST(FeClassFiles, FeatureAndImageSetsAreReadIntoObjectsNamedByTheFile) {
    FakeRequestLink link;
    // The keys are first words, so one table answers for both files whatever their paths are.
    link.answers = {{"cfs_readfromfile", "FloatImage"}, {"cfs_getinfo", "12 samples"},
                    {"cfs_getscriptname", "feat.qzs"}, {"cis_readfromfile", "ByteImage"},
                    {"cis_getinfo", "3 classes"},     {"cis_getimageheight", "32"},
                    {"cis_getimagewidth", "x"}};
    const auto cfs = LoadClassFeatureSet(link, "/d/a.cfs");
    // The caption names the file without its folder.
    EXPECT_EQ(cfs.caption, "a.cfs  (Class feature set of FloatImage)");
    // The full path serves as the name of the object on the server; only the caption is shortened.
    EXPECT_EQ(cfs.name, "/d/a.cfs");
    EXPECT_EQ(cfs.info, "12 samples");
    EXPECT_EQ(cfs.scriptName, "feat.qzs");
    const auto cis = LoadClassImageSet(link, "/d/b.cis");
    EXPECT_EQ(cis.caption, "b.cis  (Class image set of ByteImage)");
    EXPECT_EQ(cis.height, 32);
    // The width was answered with "x", which is no number and is read as 0 instead of raising an
    // error.
    EXPECT_EQ(cis.width, 0);
    // The file has to be read first, because the later requests ask about the object that this
    // creates. The path appears twice there, once as the object's name and once as the file.
    EXPECT_EQ(link.requests,
              (Strings{"cfs_readfromfile /d/a.cfs /d/a.cfs", "cfs_getinfo /d/a.cfs", "cfs_getscriptname /d/a.cfs",
                       "cis_readfromfile /d/b.cis /d/b.cis", "cis_getinfo /d/b.cis", "cis_getimageheight /d/b.cis",
                       "cis_getimagewidth /d/b.cis"}));
    // A path with a blank stays one word for the server's word reader.
    link.requests.clear();
    // Both words need the quotes, since the path is used for the object's name and for the file.
    LoadClassImageSet(link, "/d/my sets/b.cis");
    EXPECT_EQ(link.requests.front(), "cis_readfromfile \"/d/my sets/b.cis\" \"/d/my sets/b.cis\"");
}

TEST(FeClassFiles, ClassifiersReadTheirLayersAndTrainingSet) {
    // These requests come first for each classifier. The number of layers is asked for last, as it
    // decides whether layer 3 is asked for too.
    const Strings common = {"bpn_readfromfile c.bpn c.bpn", "bpn_getsizelayer c.bpn 0", "bpn_getsizelayer c.bpn 1",
                            "bpn_getnrlayers c.bpn"};
    const Strings learn = {"bpn_getlearnrate c.bpn", "bpn_getmomentum c.bpn", "bpn_getnamelearnset c.bpn",
                           "bpn_getlearnerror c.bpn"};
    // Joins the groups in the given order, because the comparison with the recorded requests is
    // one of order too.
    auto concat = [](std::initializer_list<Strings> parts) {
        Strings all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    {
        // Three layers (or an answer that is no number) have no second hidden layer.
        FakeRequestLink link;
        // Only layer 2 has an answer, under its whole request. As the layer count is no number,
        // layer 2 is taken as the output layer: classes becomes 5 and size2 stays 0.
        link.answers = {{"bpn_readfromfile", "ByteImage"}, {"bpn_getnrlayers", "?"},
                        {"bpn_getsizelayer c.bpn 2", "5"},  {"bpn_getnamelearnset", "learn.cis"},
                        {"cis_getminpixel", "0"},           {"cis_getmaxpixel", "255"}};
        const auto bpn = LoadClassifier(link, "c.bpn");
        EXPECT_FALSE(bpn.featureMode);
        EXPECT_EQ(bpn.caption, "c.bpn  (BPN image classifier)");
        EXPECT_EQ(bpn.classes, "5");
        EXPECT_EQ(bpn.size2, "0");
        // The training set gets a server name made from the classifier's own file name, so it
        // differs from the name of the file it is read from, learn.cis.
        EXPECT_EQ(bpn.trainingSet, "__train_cis_for_c.bpn");
        EXPECT_EQ(bpn.maxPixel, "255");
        EXPECT_EQ(link.requests,
                  concat({common, {"bpn_getsizelayer c.bpn 2"}, learn,
                          {"cis_readfromfile __train_cis_for_c.bpn learn.cis", "cis_getminpixel __train_cis_for_c.bpn",
                           "cis_getmaxpixel __train_cis_for_c.bpn"}}));
    }
    {
        FakeRequestLink link;
        // The reply to bpn_readfromfile selects the mode: BPN_Classifier means features, an image
        // type such as ByteImage means images. The mode then decides whether the training set is
        // read with the cfs or the cis commands.
        link.answers = {{"bpn_readfromfile", "BPN_Classifier"},
                        {"bpn_getnrlayers", "4"},
                        {"bpn_getsizelayer c.bpn 2", "7"},
                        {"bpn_getsizelayer c.bpn 3", "2"},
                        {"bpn_getnamelearnset", "learn.cfs"},
                        {"cfs_getfeaturenametab", "3 area 1 height 2 width 3"},
                        {"cfs_getselecttab", "101"}};
        const auto bpn = LoadClassifier(link, "c.bpn");
        EXPECT_TRUE(bpn.featureMode);
        EXPECT_EQ(bpn.caption, "c.bpn  (BPN feature classifier)");
        // With four layers, layer 2 is the second hidden layer, size 7, and layer 3 gives the 2
        // classes.
        EXPECT_EQ(bpn.size2, "7");
        EXPECT_EQ(bpn.classes, "2");
        // The answer "3 area 1 height 2 width 3" is a count followed by pairs of name and number;
        // the names are kept in that order.
        EXPECT_EQ(bpn.features, (Strings{"area", "height", "width"}));
        // Each character of "101" belongs to the feature at the same place, so area and width are
        // checked and height is not.
        EXPECT_EQ(bpn.checked, (std::vector<bool>{true, false, true}));
        EXPECT_EQ(link.requests,
                  concat({common, {"bpn_getsizelayer c.bpn 2", "bpn_getsizelayer c.bpn 3"}, learn,
                          {"cfs_readfromfile __train_cfs_for_c.bpn learn.cfs",
                           "cfs_getfeaturenametab __train_cfs_for_c.bpn", "cfs_getselecttab __train_cfs_for_c.bpn"}}));
    }
    {
        // A count larger than the names given stops at the last name.
        FakeRequestLink link;
        // The answer promises nine features but holds one pair, so reading by the count alone
        // would run past the end of the words.
        link.answers = {{"bpn_readfromfile", "BPN_Classifier"}, {"cfs_getfeaturenametab", "9 area 1"},
                        {"cfs_getselecttab", ""}};
        const auto bpn = LoadClassifier(link, "c.bpn");
        EXPECT_EQ(bpn.features, (Strings{"area"}));
        EXPECT_EQ(bpn.checked, (std::vector<bool>{false}));
    }
}

TEST(FeFileMenu, DialogFiltersAndTheDecryptRequest) {
    EXPECT_EQ(OpenFileFilters().size(), 17u);
    EXPECT_EQ(OpenFileFilters().front(), (FileFilter{"Korvane images and scripts (*.qz,*.qzs)", "*.qz;*.qzs"}));
    EXPECT_EQ(OpenFileFilters().back(), (FileFilter{"Korvane class image set (*.cis)", "*.cis"}));
    // The specified fifteen entries keep their places; PNG comes after them.
    EXPECT_EQ(SaveFileFilters().size(), 16u);
    // These places matter because a save dialog names its filter by index, so an entry put in the
    // middle would shift the ones behind it.
    EXPECT_EQ(SaveFileFilters()[13], (FileFilter{"NumPy(*.npy)", "*.npy"}));
    EXPECT_EQ(SaveFileFilters()[15], (FileFilter{"PNG(*.png)", "*.png"}));
    EXPECT_EQ(OpenFileFilters()[12], (FileFilter{"PNG(*.png)", "*.png"}));
    // What the Save As of each window selects and proposes.
    const SaveDialog image = ImageSaveDialog(" \"my pic\" ");
    // filterIndex counts from 0 here, as it is used directly as an index into filters.
    EXPECT_EQ(image.filters[static_cast<std::size_t>(image.filterIndex)].second, "*.qz");
    EXPECT_EQ(image.defaultExtension, "qz");
    EXPECT_EQ(image.fileName, "my pic");
    const SaveDialog script = ScriptSaveDialog("script3");
    EXPECT_EQ(script.filters[static_cast<std::size_t>(script.filterIndex)].second, "*.qzs");
    EXPECT_EQ(script.defaultExtension, "qzs");
    EXPECT_EQ(script.fileName, "script3");
    // The selected filter is the Python one although the default extension is txt, so the two are
    // set independently.
    const SaveDialog notes = NotepadSaveDialog("notepad_1.txt");
    EXPECT_EQ(notes.filters[static_cast<std::size_t>(notes.filterIndex)].first, "Python (*.py)");
    EXPECT_EQ(notes.defaultExtension, "txt");
    EXPECT_EQ(DecryptScriptRequest("pw", "0a1b 2c3d"), "decryptscript pw 0a1b 2c3d");
}

}  // namespace

namespace {

// For Text the words are file, text and terminator; the other kinds give only file and terminator
// and take their text from the last answer or the last time passed in. Quotes keep a file name or
// text with blanks together as one word.
TEST(FeFileMenu, LogEntriesTakeTheirWordsAndTerminator) {
    struct Case {
        Korvane::LogEntryKind kind;
        const char* words;
        const char* file;
        const char* entry;
        const char* error;
    };
    using K = Korvane::LogEntryKind;
    // The last case shows that an unknown terminator reports an error but still returns the file
    // and the entry, simply with nothing added at its end.
    const Case cases[] = {
        {K::Text, "log.txt hello <tab>", "log.txt", "hello\t", ""},
        {K::Text, "\"my log.txt\" \"two words\" <cr/lf>", "my log.txt", "two words\r\n", ""},
        {K::LastAnswer, "a.txt <comma>", "a.txt", "answer,", ""},
        {K::LastTime, "a.txt <nothing>", "a.txt", "12 us", ""},
        {K::LastTime, "a.txt <lf>", "a.txt", "12 us", "unknown terminator for log file entry"},
    };
    for (const auto& c : cases) {
        fe_test::RecordingShell shell;
        std::string entry;
        EXPECT_EQ(Korvane::LogFileEntry(shell, c.kind, c.words, "answer", "12 us", entry), c.file) << c.words;
        EXPECT_EQ(entry, c.entry) << c.words;
        // An empty error list is compared as an empty text, so the cases without an error also
        // check that none was reported.
        EXPECT_EQ(shell.errors.empty() ? "" : shell.errors[0], std::string(c.error)) << c.words;
    }
}

}  // namespace
