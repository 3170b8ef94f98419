/*
 * Runs the life of one server matcher from the window: settings come in, requests are built from
 * the edit texts, and the matcher is deleted at the end. A typical handler sends its request,
 * updates the view fields after it succeeds, shows a server error in the shell and then calls
 * Changed to notify the owner. fileName_ is both the matcher's name in the requests and the path
 * Save writes to. createEnabled_, modified_ and evalSetName_ carry the state that decides what
 * closing has to ask, save or delete.
 */
#include "frontend/core/classify/blob_matcher.h"

#include "frontend/core/app/file_menu.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

// While evalSetName_ holds this text there is no set to delete at Close. The extern declaration in
// the header gives the constant external linkage, so other files can use it too.
const char* const kNoEvalSet = "<no cis defined>";

namespace {

constexpr const char* kMatcherSection = "blobmatcher";
// Scratch image on the server: ShowPattern fills it, measures it, displays it and deletes it
// again.
constexpr const char* kPatternImage = "__tmpBMimage";

}  // namespace

SaveDialog BlobMatcherSaveDialog(const std::string& name) {
    // The tenth entry: "Korvane pattern matcher (*.pm)".
    return SaveDialog{SaveFileFilters(), 9, "pm", name};
}

BlobMatcherWindow::BlobMatcherWindow(ClassDesktop& desktop, std::function<void()> changed)
    : desktop_(desktop), changed_(std::move(changed)) {
    evalSetName_ = kNoEvalSet;
    const TInitFile& ini = desktop_.Ini();
    fileName_ = ini.ReadString(kMatcherSection, "name");
    ini.ReadComboBox(imageType_, kMatcherSection, "imagetype");
    nrOfRotations_ = ini.ReadString(kMatcherSection, "nrofrotations");
    // One call for each angle is enough, because AngleEdited fills the copies of all three tabs.
    AngleEdited(Angle::Begin, AngleTab::Match, ini.ReadString(kMatcherSection, "beginangle"));
    AngleEdited(Angle::End, AngleTab::Match, ini.ReadString(kMatcherSection, "endangle"));
    fillRatio_ = ini.ReadString(kMatcherSection, "perimeterfillratio");
    fillSize_ = ini.ReadString(kMatcherSection, "fillsamplesize");
    sampleSize_ = ini.ReadString(kMatcherSection, "randomsamplesize");
    evalSetNameEdit_ = ini.ReadString(kMatcherSection, "evaluationset");
    lowConfidence_ = ini.ReadString(kMatcherSection, "lowconfidency");
    ini.ReadComboBox(evalDetails_, kMatcherSection, "evaluationdetails");
    extractImage_ = ini.ReadString(kMatcherSection, "extractpatternimage");
    extractEval_ = ini.ReadString(kMatcherSection, "extractevalimage");
    findMaxError_ = ini.ReadString(kMatcherSection, "findmaxerror");
    findMinConf_ = ini.ReadString(kMatcherSection, "findminconf");
    helpContext_ = IntOr(ini.ReadString(kMatcherSection, "help"), 0);
    fileName_ = "no_name";
    caption_ = "no_name   (Blob Matcher)";
    modified_ = false;
    tab_ = CreateTab;
    EnablePatternTable(false);
    EnableImageBox(false);
    ClearPatterns();
    ClearMatchTable();
    ClearFindTables();
}

std::string BlobMatcherWindow::Ask(const std::string& request) { return desktop_.Requests().Ask(request); }

// Requests are words joined by blanks, so the name is quoted to travel as one word even when it is
// a path with blanks.
std::string BlobMatcherWindow::Pm() const { return QuoteWord(fileName_); }

// Changes only the window's name and caption and sends nothing. ReadFromFile therefore calls it
// before loading, so that Pm() already names the new matcher, and SaveAs calls it only after
// pm_rename succeeded.
void BlobMatcherWindow::FileNameEdited(const std::string& text) {
    fileName_ = text;
    caption_ = RenamedCaption(text, "   ", caption_);
}

void BlobMatcherWindow::ImageTypeChosen(const std::string& text) {
    imageType_.text = text;
    // Stays -1 when the text is not among the items. The loop runs to the end, so of two equal
    // items the later one is chosen.
    imageType_.itemIndex = -1;
    for (std::size_t i = 0; i < imageType_.items.size(); ++i) {
        if (imageType_.items[i] == text) imageType_.itemIndex = static_cast<int>(i);
    }
}

// Switches the window from creating to changing. The image type is locked because the change
// request does not carry it, and Destroyed reads createEnabled_ to learn whether the server holds
// a matcher.
void BlobMatcherWindow::MatcherExists() {
    changeEnabled_ = matchEnabled_ = findEnabled_ = true;
    createEnabled_ = imageTypeEnabled_ = false;
}

void BlobMatcherWindow::ReadFromFile(const std::string& file) {
    FileNameEdited(file);
    allTabs_ = true;
    try {
        // The path goes twice, as the name of the matcher and as the file to read. The answer is
        // the image type.
        ImageTypeChosen(Trim(Ask("pm_readfromfile " + QuoteWord(file) + " " + QuoteWord(file))));
        // Each RemoveFirstWord cuts one word off the front, so the order of these lines is the
        // order of the answer: "8 0.5 20 30" means 8 rotations, fill ratio 0.5, fill size 20 and
        // sample size 30.
        std::string params = Ask("pm_getparams " + Pm());
        nrOfRotations_ = RemoveFirstWord(params);
        fillRatio_ = RemoveFirstWord(params);
        fillSize_ = RemoveFirstWord(params);
        sampleSize_ = RemoveFirstWord(params);
        ClearPatterns();
        RefreshPatterns();
        // Reached only when all requests went through. The freshly read matcher equals its file,
        // so there is nothing to save yet.
        modified_ = false;
        MatcherExists();
        tab_ = CreateTab;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::CreateClicked() {
    try {
        Ask("PM_CreateBlobMatcher " + Pm() + " " + imageType_.text + " " + nrOfRotations_ + " " + fillRatio_ + " " +
            fillSize_ + " " + sampleSize_);
        // Follows the request, so a refused creation leaves Create enabled for another try.
        MatcherExists();
        allTabs_ = true;
        tab_ = PatternsTab;
        modified_ = true;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::ChangeClicked() {
    try {
        Ask("PM_ChangeBlobMatcher " + Pm() + " " + nrOfRotations_ + " " + fillRatio_ + " " + fillSize_ + " " +
            sampleSize_);
        modified_ = true;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

// Shows the error itself and reports it as false, so callers only decide what happens to modified_
// or to the window.
bool BlobMatcherWindow::WriteMatcher(const std::string& file) {
    try {
        Ask("pm_writetofile " + Pm() + " " + QuoteWord(file));
        return true;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
        return false;
    }
}

void BlobMatcherWindow::Save() {
    // After a failed write the flag stays as it was, and a modified matcher still makes CloseQuery
    // ask.
    if (WriteMatcher(fileName_)) modified_ = false;
    Changed();
}

void BlobMatcherWindow::SaveAs() {
    const std::string path = desktop_.SaveFileName(BlobMatcherSaveDialog(fileName_));
    if (path.empty()) return;
    if (!WriteMatcher(path)) return Changed();
    // The contents are in the file by now, so the flag drops even when the rename below is
    // refused.
    modified_ = false;
    try {
        // The server's matcher takes the file's name; a refused rename keeps the old one.
        Ask("pm_rename " + Pm() + " " + QuoteWord(path));
        FileNameEdited(path);
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

// --- Patterns tab

void BlobMatcherWindow::EnablePatternTable(bool enabled) { patternTableEnabled_ = enabled; }

void BlobMatcherWindow::EnableImageBox(bool enabled) { imageBoxEnabled_ = enabled; }

// Resets the table, the picture and the size texts together. The cleared grid still has one blank
// row, so patternCount_, not the row count, tells whether there are patterns.
void BlobMatcherWindow::ClearPatterns() {
    picture_ = Picture();
    patterns_.Clear();
    patternCount_ = 0;
    EnablePatternTable(true);
    EnableImageBox(false);
    patternHeight_.clear();
    patternWidth_.clear();
}

void BlobMatcherWindow::RefreshPatterns() {
    ClearPatterns();
    std::string answer = Ask("pm_getpatternsnametab " + Pm());
    const std::int32_t n = IntOr(RemoveFirstWord(answer), 0);
    // The answer is a count followed by name and id pairs: "2 cross 0 ring 1" fills rows 1 and 2.
    // The loop also ends when the text runs out, so too large a count adds no blank rows.
    for (std::int32_t i = 0; i < n && !Trim(answer).empty(); ++i) {
        ++patternCount_;
        // The first pattern uses the blank row that Clear leaves; only later ones need a new row.
        if (patternCount_ > 1) patterns_.AddRow();
        EnableImageBox(true);
        patterns_.Cell(patternCount_, 0) = RemoveFirstWord(answer);
        patterns_.Cell(patternCount_, 1) = RemoveFirstWord(answer);
    }
    patterns_.Select(1);
}

// Does not catch server errors; the click handlers that call it do.
void BlobMatcherWindow::ShowPattern(const std::string& pattern) {
    Ask("pm_patternnameimage " + Pm() + " " + kPatternImage + " " + pattern);
    patternHeight_ = Trim(Ask(std::string("getheight ") + kPatternImage));
    patternWidth_ = Trim(Ask(std::string("getwidth ") + kPatternImage));
    const std::int32_t height = StrToInt(patternHeight_);
    const std::int32_t width = StrToInt(patternWidth_);
    pictureBox_ = FitPictureBox(height, width, kImageBox);
    picture_ = desktop_.DisplayPicture(kPatternImage, pictureBox_.height, pictureBox_.width);
    // Must come after DisplayPicture, which gets the image by its name.
    Ask(std::string("delete ") + kPatternImage);
}

std::string BlobMatcherWindow::SelectedPattern() const { return patterns_.Cell(patterns_.Selected(), 0); }

// Takes the id as a position: id 0 is row 1, id 2 is row 3. The id column is not read, so this
// relies on the server listing patterns in id order. Ids outside the table, such as the -1 callers
// pass for unreadable text, give an empty name.
std::string BlobMatcherWindow::PatternNameOf(std::int64_t id) const {
    if (id < 0 || id >= patternCount_) return "";
    return patterns_.Cell(static_cast<int>(id) + 1, 0);
}

void BlobMatcherWindow::PatternRowClicked(int row) {
    patterns_.Select(row);
    try {
        // With no patterns the selected row is blank, and a request without a pattern name would
        // go out.
        if (patternCount_ > 0) ShowPattern(SelectedPattern());
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::AddPatternClicked() {
    Shell& shell = desktop_.GetShell();
    if (patternName_.empty()) return shell.ShowError("empty field for pattern name");
    const std::string second = desktop_.SecondImageName();
    if (second.empty()) return shell.ShowError("no 2nd selected image");
    try {
        Ask("PM_AddPattern " + second + " " + Pm() + " " + patternName_);
        // The refresh and the picture send requests of their own. The time shown for the add is
        // kept here and put back at the end, so that theirs does not replace it.
        const std::string kept = desktop_.ShownExecTime();
        RefreshPatterns();
        ShowPattern(patternName_);
        // RefreshPatterns selected row 1; the new pattern is taken to be the last row.
        patterns_.Select(patterns_.RowCount());
        // Cleared only now, because ShowPattern above still needs the name and a failed add should
        // leave it for another try.
        patternName_.clear();
        modified_ = true;
        shell.ShowExecTime(kept);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::RemovePatternClicked() {
    if (patternCount_ <= 0) return;
    try {
        Ask("pm_removepattern " + Pm() + " " + SelectedPattern());
        // Rebuilds the table from the server, which also clears the picture of the removed pattern
        // and moves the selection to row 1.
        RefreshPatterns();
        modified_ = true;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::ExtractImageClicked() {
    if (extractImage_.empty()) return desktop_.GetShell().ShowError("empty field for extract image name");
    try {
        // The same request as in ShowPattern, but into an image the user named, which is not
        // deleted afterwards.
        Ask("pm_patternnameimage " + Pm() + " " + extractImage_ + " " + SelectedPattern());
        desktop_.DisplayImage(extractImage_, true);
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

// --- Closing

void BlobMatcherWindow::WriteSettings() {
    // The keys must stay equal to those the constructor reads, or a setting is lost between
    // sessions. The Match copy of each angle stands for all three tabs.
    TInitFile& ini = desktop_.Ini();
    ini.WriteString(kMatcherSection, "name", fileName_);
    ini.WriteComboBox(imageType_, kMatcherSection, "imagetype");
    ini.WriteString(kMatcherSection, "nrofrotations", nrOfRotations_);
    ini.WriteString(kMatcherSection, "beginangle", AngleText(Angle::Begin, AngleTab::Match));
    ini.WriteString(kMatcherSection, "endangle", AngleText(Angle::End, AngleTab::Match));
    ini.WriteString(kMatcherSection, "perimeterfillratio", fillRatio_);
    ini.WriteString(kMatcherSection, "fillsamplesize", fillSize_);
    ini.WriteString(kMatcherSection, "randomsamplesize", sampleSize_);
    ini.WriteString(kMatcherSection, "evaluationset", evalSetNameEdit_);
    ini.WriteString(kMatcherSection, "lowconfidency", lowConfidence_);
    ini.WriteComboBox(evalDetails_, kMatcherSection, "evaluationdetails");
    ini.WriteString(kMatcherSection, "extractpatternimage", extractImage_);
    ini.WriteString(kMatcherSection, "extractevalimage", extractEval_);
    ini.WriteString(kMatcherSection, "findmaxerror", findMaxError_);
    ini.WriteString(kMatcherSection, "findminconf", findMinConf_);
}

bool BlobMatcherWindow::CloseClicked() {
    // Written first, so the settings are kept even when deleting the set fails and the window
    // stays.
    WriteSettings();
    if (evalSetName_ != kNoEvalSet) {
        try {
            Ask("cis_delete " + QuoteWord(evalSetName_));
            // Gone: a second Close does not ask for it again.
            evalSetName_ = kNoEvalSet;
        } catch (const EServerInterface& e) {
            desktop_.GetShell().ShowError(e.what());
            Changed();
            return false;
        }
    }
    return true;
}

bool BlobMatcherWindow::CloseQuery() {
    if (!modified_) return true;
    switch (desktop_.Confirm("save blob matcher: " + fileName_, true)) {
        case EditorPrompts::Answer::Cancel:
            return false;
        case EditorPrompts::Answer::Yes:
            // A write that failed keeps the window, so the matcher is not lost with it.
            if (!WriteMatcher(fileName_)) return false;
            break;
        case EditorPrompts::Answer::No:
            break;
    }
    // Reached for both Yes and No, so a second query before the window goes does not ask again.
    modified_ = false;
    return true;
}

void BlobMatcherWindow::Destroyed() {
    // Create still enabled means no matcher was made or read here, so there is nothing to delete.
    if (createEnabled_) return;
    try {
        Ask("pm_delete " + Pm());
    } catch (const std::exception& e) {
        desktop_.GetShell().ShowError(e.what());
    }
}

}  // namespace Korvane
