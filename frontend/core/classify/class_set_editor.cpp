/*
 * Drives the editing of one class set held by the server and mirrors the result in two grids, a
 * picture and a scroll position. A user action sends its request through Ask, changes the mirrored
 * state once the answer has come, and ends in Changed so that the window redraws. Both kinds of
 * set share this code; Cmd picks the command prefix. The selected grid row names the class a
 * request is about, and scrollPos_ with imageIndex_ names the image. The class and feature counts
 * must stay in step with the grid rows, which are numbered from 1.
 */
#include "frontend/core/classify/class_set_editor.h"

#include <algorithm>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

constexpr const char* kFeatureImage = "__tmpCFSimage";
constexpr const char* kSetImage = "__tmpCISimage";
constexpr const char* kFeatureScript = "__iscriptCFS";

}  // namespace

SaveDialog ClassSetSaveDialog(ClassSetEditor::Kind kind, const std::string& name) {
    // Entries 8 and 7 of the shared dialog.
    return kind == ClassSetEditor::Kind::Image ? SaveDialog{SaveFileFilters(), 7, "cis", name}
                                               : SaveDialog{SaveFileFilters(), 6, "cfs", name};
}

ClassSetEditor::ClassSetEditor(ClassDesktop& desktop, Kind kind, std::function<void()> changed)
    : desktop_(desktop), kind_(kind), changed_(std::move(changed)) {
    const TInitFile& ini = desktop_.Ini();
    // A missing or unreadable help number becomes 0.
    helpContext_ = IntOr(ini.ReadString(kind_ == Kind::Image ? "classimageset" : "classfeatureset", "help"), 0);
    // ExecuteClicked stores this name after a run, so a new feature set starts with the script
    // last executed.
    if (kind_ == Kind::Feature) scriptName_ = ini.ReadString("createcfs", "scriptname");
    // A set counts as unsaved until Opened, a save or an answered close question clears the flag.
    modified_ = true;
    pictureBox_ = DesignedBox();
    caption_ = kind_ == Kind::Image ? "Class Image Set" : "Class Feature Set";
    classTableEnabled_ = imageTableEnabled_ = false;
    ClearTables();
}

std::string ClassSetEditor::Ask(const std::string& request) { return desktop_.Requests().Ask(request); }

std::string ClassSetEditor::Set() const { return QuoteWord(name_); }

// The result ends in a blank, so the set's name can follow directly: "getclasstab" gives
// "cis_getclasstab " for an image set.
std::string ClassSetEditor::Cmd(const char* command) const {
    return std::string(kind_ == Kind::Image ? "cis_" : "cfs_") + command + " ";
}

void ClassSetEditor::Opened(const ClassImageSetFile& set) {
    caption_ = set.caption;
    name_ = set.name;
    info_ = set.info;
    height_ = std::to_string(set.height);
    width_ = std::to_string(set.width);
    // Read from its file: unchanged, also when showing it fails.
    modified_ = false;
    // Errors of the table requests are not caught here; they pass to the caller, and Changed is
    // then not reached.
    LoadClassTable();
    Changed();
}

void ClassSetEditor::Opened(const ClassFeatureSetFile& set) {
    caption_ = set.caption;
    name_ = set.name;
    info_ = set.info;
    scriptName_ = set.scriptName;
    modified_ = false;
    LoadClassTable();
    // LoadClassTable shows features only when the first class has images. This call fills the
    // feature names also for a set without classes or with an empty first class.
    ShowImageFeatures();
    Changed();
}

// Takes over the fields only: no request is sent, the tables stay as they are, and modified_ keeps
// its value.
void ClassSetEditor::Created(const std::string& caption, const std::string& name, const std::string& info,
                             const std::string& height, const std::string& width) {
    caption_ = caption;
    name_ = name;
    info_ = info;
    height_ = height;
    width_ = width;
    Changed();
}

// Resets the view, not the server's set. The image table stays disabled until AddClassRow brings
// in a class.
void ClassSetEditor::ClearTables() {
    picture_ = Picture();
    classes_.Clear();
    features_.Clear();
    classCount_ = featureCount_ = 0;
    classTableEnabled_ = true;
    imageTableEnabled_ = false;
    if (kind_ == Kind::Image) minPixel_ = maxPixel_ = "";
}

void ClassSetEditor::AddClassRow() {
    ++classCount_;
    // A cleared grid still has its empty row 1, which the first class fills; rows are added from
    // the second class on, so classCount_ is also the row of the newest class.
    if (classCount_ > 1) classes_.AddRow();
    imageTableEnabled_ = true;
}

void ClassSetEditor::LoadClassTable() {
    ClearTables();
    std::string answer = Ask(Cmd("getclasstab") + Set());
    const std::int32_t n = IntOr(RemoveFirstWord(answer), 0);
    // Stops when the answer runs out, even if n promised more. "2 bolt 0 nut 1" fills row 1 with
    // bolt and 0, row 2 with nut and 1.
    for (std::int32_t i = 0; i < n && !Trim(answer).empty(); ++i) {
        AddClassRow();
        classes_.Cell(classCount_, 0) = RemoveFirstWord(answer);
        classes_.Cell(classCount_, 1) = RemoveFirstWord(answer);
        // One more request per class. The count is trimmed because other methods compare this cell
        // with the text "0".
        classes_.Cell(classCount_, 2) = Trim(Ask(Cmd("nrofimages") + Set() + " " + classes_.Cell(classCount_, 0)));
    }
    // Selecting must come before ClassGridClick, which reads the class and its image count from
    // the selected row.
    classes_.Select(1);
    ClassGridClick();
}

void ClassSetEditor::ClassGridClick() {
    if (classCount_ == 0) return;
    const std::string count = classes_.Cell(classes_.Selected(), 2);
    // An empty class has no image to ask for, so the old picture and index are dropped without a
    // request.
    if (count == "0") {
        picture_ = Picture();
        imageIndex_.clear();
        return;
    }
    ShowImage("0");
    imageIndex_ = "0";
    // Image indexes start at 0: a count of 5 gives the maximum 4. An unreadable count is taken as
    // 1 and gives 0.
    scrollMax_ = IntOr(count, 1) - 1;
    scrollPos_ = 0;
    // Needs scrollPos_ already reset, since the feature values are asked for the image at that
    // position.
    if (kind_ == Kind::Feature) ShowImageFeatures();
}

void ClassSetEditor::ClassRowClicked(int row) {
    classes_.Select(row);
    try {
        // ShowImage reports its own server errors; this catch is for the feature requests that
        // ClassGridClick makes after it.
        ClassGridClick();
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

// Has the server copy the image out of the set under a temporary name, fetches that copy for
// display and deletes it. Server errors are shown here and not passed on, so callers continue with
// their own bookkeeping.
void ClassSetEditor::ShowImage(const std::string& index) {
    try {
        if (kind_ == Kind::Feature) {
            Ask(Cmd("getimage") + Set() + " " + kFeatureImage + " " + SelectedClass() + " " + index);
            picture_ = desktop_.DisplayPicture(kFeatureImage, pictureBox_.height, pictureBox_.width);
            Ask(std::string("delete ") + kFeatureImage);
            return;
        }
        Ask(Cmd("getimage") + Set() + " " + kSetImage + " " + SelectedClass() + " " + index);
        height_ = Trim(Ask(std::string("getheight ") + kSetImage));
        width_ = Trim(Ask(std::string("getwidth ") + kSetImage));
        // Fitted from the designed size each time, not from the last box, so shapes do not add up
        // over several images. An image 100 high and 50 wide gives a box 180 high and 90 wide.
        pictureBox_ = FitPictureBox(StrToInt(height_), StrToInt(width_), kImageSetBox);
        picture_ = desktop_.DisplayPicture(kSetImage, pictureBox_.height, pictureBox_.width);
        Ask(std::string("delete ") + kSetImage);
        // These two ask about the whole set, not the temporary image, so they can follow its
        // deletion.
        minPixel_ = Trim(Ask(Cmd("getminpixel") + Set()));
        maxPixel_ = Trim(Ask(Cmd("getmaxpixel") + Set()));
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
}

void ClassSetEditor::ImageSBChange() {
    imageIndex_ = std::to_string(scrollPos_);
    ShowImage(imageIndex_);
    if (kind_ == Kind::Feature) ShowImageFeatures();
}

void ClassSetEditor::ImageScrolled(int position) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With a maximum of 4, position 9 becomes 4.
    scrollPos_ = std::clamp(position, 0, std::max(0, scrollMax_));
    try {
        ImageSBChange();
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassSetEditor::AddClassClicked() {
    Shell& shell = desktop_.GetShell();
    if (classNameEdit_.empty()) return shell.ShowError("empty field for add class");
    try {
        // The server is asked first: if it refuses the class, no row is added and the typed name
        // stays in the edit.
        const std::string id = Trim(Ask(Cmd("addclass") + Set() + " " + classNameEdit_));
        AddClassRow();
        classes_.Cell(classCount_, 0) = classNameEdit_;
        classes_.Cell(classCount_, 1) = id;
        classes_.Cell(classCount_, 2) = "0";
        // The new class is the last row; its count "0" makes ClassGridClick clear the picture.
        classes_.Select(classes_.RowCount());
        classNameEdit_.clear();
        ClassGridClick();
        modified_ = true;
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void ClassSetEditor::RemoveClassClicked() {
    if (classCount_ <= 0) return;
    try {
        Ask(Cmd("removeclass") + Set() + " " + SelectedClass());
        // Reading the whole table again also moves the selection back to the first class.
        LoadClassTable();
        modified_ = true;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassSetEditor::AddImageClicked() {
    Shell& shell = desktop_.GetShell();
    const std::string image = desktop_.SecondImageName();
    if (image.empty()) return shell.ShowError("use 2nd selected to select image");
    try {
        // The answer is the new image's index, taken below as the last one of the class: "4" sets
        // the scroll maximum and position to 4 and the image count to 5.
        const std::string index = Trim(Ask(Cmd("addimage") + Set() + " " + image + " " + SelectedClass()));
        imageIndex_ = index;
        ShowImage(index);
        scrollMax_ = IntOr(index, 0);
        scrollPos_ = scrollMax_;
        // Added in 64 bits, so the largest 32-bit index cannot overflow.
        classes_.Cell(classes_.Selected(), 2) = std::to_string(std::int64_t{scrollMax_} + 1);
        modified_ = true;
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void ClassSetEditor::RemoveImageClicked() {
    if (classCount_ == 0 || classes_.Cell(classes_.Selected(), 2) == "0") return;
    try {
        // The answer is the number of images left in the class, which goes into the count column
        // as it came.
        const std::string left = Trim(Ask(Cmd("removeimage") + Set() + " " + SelectedClass() + " " + imageIndex_));
        classes_.Cell(classes_.Selected(), 2) = left;
        const std::int32_t number = IntOr(left, 0);
        if (number <= 0) {
            imageIndex_.clear();
            scrollMax_ = 1;
            scrollPos_ = 0;
            picture_ = Picture();
        } else {
            scrollMax_ = number - 1;
            // Removing the last of 4 images at position 3 leaves 3, so the position drops to 2.
            // After a removal further up the position stays, and the image now at that index is
            // shown.
            if (scrollMax_ < scrollPos_) scrollPos_ = scrollMax_;
            ImageSBChange();
        }
        modified_ = true;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassSetEditor::ExtractImageClicked() {
    Shell& shell = desktop_.GetShell();
    if (extractImage_.empty()) return shell.ShowError("empty field for extract image name");
    try {
        // The set's name always in double quotes: a path with blanks stays one word.
        Ask(Cmd("getimage") + InDoubleQuotes(name_) + " " + extractImage_ + " " + SelectedClass() + " " + imageIndex_);
        // Unlike the temporary images of ShowImage, this one stays on the server under the typed
        // name. The set itself does not change, so modified_ is left alone.
        desktop_.DisplayImage(extractImage_, true);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

// --- Features

void ClassSetEditor::LoadFeatureTable() {
    // Fills names and ids only; the value column stays empty until ShowImageFeatures writes it.
    std::string answer = Ask("cfs_getfeaturenametab " + Set());
    const std::int32_t n = IntOr(RemoveFirstWord(answer), 0);
    features_.Clear();
    featureCount_ = 0;
    for (std::int32_t i = 0; i < n && !Trim(answer).empty(); ++i) {
        ++featureCount_;
        if (featureCount_ > 1) features_.AddRow();
        features_.Cell(featureCount_, 0) = RemoveFirstWord(answer);
        features_.Cell(featureCount_, 1) = RemoveFirstWord(answer);
    }
    features_.Select(1);
}

void ClassSetEditor::ShowImageFeatures() {
    LoadFeatureTable();
    // A class without images has no values to show (the server refuses to give any).
    if (classCount_ > 0 && !SelectedClass().empty() && classes_.Cell(classes_.Selected(), 2) != "0") {
        imageIndex_ = std::to_string(scrollPos_);
        std::string values = Ask("cfs_getfeaturesimage " + Set() + " " + SelectedClass() + " " + imageIndex_);
        const std::int32_t k = IntOr(RemoveFirstWord(values), 0);
        // Values come in the order of the feature rows. With 3 values for 5 features rows 1 to 3
        // are filled; values beyond the table are ignored.
        for (int row = 1; row <= std::min(k, featureCount_); ++row) features_.Cell(row, 2) = RemoveFirstWord(values);
    }
    features_.Select(1);
}

void ClassSetEditor::AddFeatureClicked() {
    Shell& shell = desktop_.GetShell();
    if (featureNameEdit_.empty()) return shell.ShowError("empty field for add feature");
    try {
        const std::string id = Trim(Ask("cfs_addfeature " + Set() + " " + featureNameEdit_));
        ++featureCount_;
        if (featureCount_ > 1) features_.AddRow();
        features_.Cell(featureCount_, 0) = featureNameEdit_;
        features_.Cell(featureCount_, 1) = id;
        // No value is known yet; ExecuteClicked has the features computed and reads them back.
        features_.Cell(featureCount_, 2) = "";
        features_.Select(featureCount_);
        featureNameEdit_.clear();
        modified_ = true;
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void ClassSetEditor::RemoveFeatureClicked() {
    if (featureCount_ <= 0) return;
    try {
        Ask("cfs_removefeature " + Set() + " " + features_.Cell(features_.Selected(), 0));
        LoadFeatureTable();
        modified_ = true;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassSetEditor::SelectScriptClicked() {
    const auto files = desktop_.OpenFileNames(
        {{"Korvane script format (*.qzs)", "*.qzs"}, {"all files (*.*)", "*.*"}}, scriptName_);
    if (files.empty()) return;
    scriptName_ = files.front();
    try {
        // Only records the name in the set; the script is loaded and run by ExecuteClicked.
        Ask("cfs_setscriptname " + Set() + " " + QuoteWord(scriptName_));
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    modified_ = true;
    Changed();
}

void ClassSetEditor::ExecuteClicked() {
    // The script must be on the server under its temporary name before the calculation can refer
    // to it, and is removed once that has finished.
    Ask(ScriptLoadRequest(desktop_.ServerOnThisMachine(), kFeatureScript, scriptName_));
    Ask("cfs_calcfeatures " + Set() + " " + kFeatureScript);
    Ask(std::string("removescript ") + kFeatureScript);
    ShowImageFeatures();
    modified_ = true;
    // Reached only when every request above succeeded, so a script that failed is not remembered
    // for the next set.
    desktop_.Ini().WriteString("createcfs", "scriptname", scriptName_);
    Changed();
}

// --- Files and closing

bool ClassSetEditor::WriteSet(const std::string& file) {
    // Shows a failure itself and reports it as false, so that callers can keep modified_ set and
    // the window open.
    try {
        Ask(Cmd("writetofile") + Set() + " " + QuoteWord(file));
        return true;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
        return false;
    }
}

void ClassSetEditor::Save() {
    if (WriteSet(name_)) modified_ = false;
    Changed();
}

void ClassSetEditor::SaveAs() {
    const std::string file = desktop_.SaveFileName(ClassSetSaveDialog(kind_, name_));
    if (file.empty()) return;
    const bool written = WriteSet(file);
    if (written) {
        try {
            // Later requests name the set by name_, so it changes only after the server has
            // accepted the new name; if the rename fails, the old name stays in use.
            Ask(Cmd("rename") + Set() + " " + QuoteWord(file));
            name_ = file;
        } catch (const EServerInterface& e) {
            desktop_.GetShell().ShowError(e.what());
        }
    }
    caption_ = RenamedCaption(file, "   ", caption_);
    if (written) modified_ = false;
    Changed();
}

bool ClassSetEditor::CloseQuery() {
    if (!modified_) return true;
    const std::string question = (kind_ == Kind::Image ? "save class image set: " : "save class feature set: ") + name_;
    switch (desktop_.Confirm(question, true)) {
        case EditorPrompts::Answer::Cancel:
            return false;
        case EditorPrompts::Answer::Yes:
            // A failed write keeps the window open, with the changes still marked as unsaved.
            if (!WriteSet(name_)) return false;
            break;
        case EditorPrompts::Answer::No:
            break;
    }
    // Also cleared after No, so asking again while closing does not repeat the question.
    modified_ = false;
    return true;
}

}  // namespace Korvane
