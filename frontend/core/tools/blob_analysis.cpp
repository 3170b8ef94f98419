/*
 * Sends the blob analysis requests to the server and keeps the answers as lines of words for a
 * window to show. Start takes the image window and loads the settings that later requests are
 * built from. AnalyseClicked fills the result lines, box lines, labels and details, and SelectBlob
 * then joins them by blob label. ToFileClicked makes a separate run into lines of its own. Both
 * runs change the server's log, which a bracket object puts back.
 */
#include "frontend/core/tools/blob_analysis.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "frontend/core/app/file_menu.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

const char* const kModifierMessage = "modifier must be of type &$variable or be an empty field";

namespace {

// Restores what an analysis changed on the server's side, on every way out.
class LogBracket {
public:
    explicit LogBracket(ToolDesktop& desktop) : desktop_(desktop) {}
    LogBracket(const LogBracket&) = delete;
    LogBracket& operator=(const LogBracket&) = delete;
    // A destructor that lets an exception out ends the program, so a failure to restore is shown
    // instead.
    ~LogBracket() {
        try {
            Restore();
        } catch (const std::exception& e) {
            desktop_.GetShell().ShowError(e.what());
        }
    }
    // Called before the mode request is sent, so the mode is put back even when that request
    // fails.
    void ModeChanged() { modeChanged_ = true; }
    void SilenceLog() {
        desktop_.DisableServerLog();
        silenced_ = true;
    }
    // Each flag is cleared before its call, so after an explicit Restore the destructor repeats
    // nothing, and if enabling the log throws, it still has the log mode to put back.
    void Restore() {
        if (silenced_) {
            silenced_ = false;
            desktop_.EnableServerLog();
        }
        if (modeChanged_) {
            modeChanged_ = false;
            desktop_.SetLogModeFromIni();
        }
    }

private:
    ToolDesktop& desktop_;
    bool modeChanged_ = false;
    bool silenced_ = false;
};

int IntegerOrZero(const std::string& word) {
    const std::int64_t v = StrToIntDef(word, 0);
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int>(v);
}

// The lines written beside the file and renamed over it when complete.
void SaveLines(const std::string& fileName, const std::vector<std::string>& lines) {
    const std::string temporary = fileName + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines) file << line << '\n';
        // Flushing first brings out write errors still hidden in the buffer, so the check below
        // covers the last lines too.
        file.flush();
        if (!file) {
            std::remove(temporary.c_str());
            throw std::system_error(errno ? errno : EIO, std::generic_category(), "Cannot write file \"" + fileName + "\"");
        }
    }
    // The stream is closed by now and the target is touched only here, so a failed write leaves an
    // earlier file as it was.
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
        // Saved at once because std::remove may overwrite errno.
        const int error = errno;
        std::remove(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "Cannot write file \"" + fileName + "\"");
    }
}

}  // namespace

bool ValidBlobModifier(const std::string& modifier) {
    return modifier.empty() || (modifier.size() >= 3 && modifier.compare(0, 2, "&$") == 0);
}

SaveDialog CsvSaveDialog() {
    SaveDialog dialog;
    dialog.filters = SaveFileFilters();
    dialog.filters.push_back({"CSV file (*.csv)", "*.csv"});
    dialog.filterIndex = static_cast<int>(dialog.filters.size()) - 1;
    dialog.defaultExtension = "csv";
    dialog.fileName = "test.csv";
    return dialog;
}

bool BlobAnalysisWindow::Start(ImageWindowModel& window, bool grayScale) {
    // Set before any setting is read, since Section() chooses the settings section by it.
    grayScale_ = grayScale;
    if (!HoldImageWindow(window_, &window, *this, close_)) return false;
    imageName_ = window.GetImageName();
    const TInitFile& ini = desktop_.Ini();
    if (grayScale_) {
        caption_ = "Grayscale Blob Analysis " + window.Caption();
        // The name is taken once here, so selecting another second image later does not change
        // what this window analyses.
        grayImage_ = desktop_.SecondImageName();
    } else {
        caption_ = "Blob Analysis " + window.Caption();
        grayImage_ = "<not applicable>";
    }
    helpContext_ = IntegerOrZero(ini.ReadString(Section(), "help"));
    ini.ReadCheckListBox(analyse_, Section(), "analyse");
    ini.ReadComboBox(sort_, Section(), "sort");
    ini.ReadComboBox(sortOn_, Section(), "sorton");
    ini.ReadComboBox(xory_, Section(), "xory");
    modifier_ = ini.ReadString(Section(), "modifier");
    return true;
}

void BlobAnalysisWindow::SortChanged() {
    resultsEnabled_ = false;
    resultsCaption_ = "To see results press analyse button";
}

void BlobAnalysisWindow::FeatureChecked(std::size_t item, bool checked) {
    if (item < analyse_.checked.size()) analyse_.checked[item] = checked;
}

void BlobAnalysisWindow::SetAllClicked() { analyse_.checked.assign(analyse_.items.size(), true); }

void BlobAnalysisWindow::ClearAllClicked() { analyse_.checked.assign(analyse_.items.size(), false); }

namespace {

// Text that is not in the list gives index -1 but is kept and goes into the requests as it stands.
// With duplicates the last match wins, as the loop runs on.
void ChooseBlobSetting(ComboBoxModel& box, const std::string& text) {
    int index = -1;
    for (std::size_t i = 0; i < box.items.size(); ++i) {
        if (box.items[i] == text) index = static_cast<int>(i);
    }
    box.itemIndex = index;
    box.text = text;
}

}  // namespace

void BlobAnalysisWindow::SortChosen(const std::string& text) {
    ChooseBlobSetting(sort_, text);
    SortChanged();
}

void BlobAnalysisWindow::SortOnChosen(const std::string& text) {
    ChooseBlobSetting(sortOn_, text);
    SortChanged();
}

void BlobAnalysisWindow::XOrYChosen(const std::string& text) {
    ChooseBlobSetting(xory_, text);
    SortChanged();
}

std::string BlobAnalysisWindow::FeatureList() const {
    std::string features;
    for (std::size_t i = 0; i < analyse_.items.size(); ++i) {
        if (i < analyse_.checked.size() && analyse_.checked[i]) features += " " + analyse_.items[i];
    }
    return features;
}

std::string BlobAnalysisWindow::Ask(const std::string& request) {
    std::string answer;
    desktop_.Link().ExecCmd(request, true, answer);
    return answer;
}

// DoneClicked passes false, so a modifier typed but not analysed is not stored; AnalyseClicked
// stores it after a run with results.
void BlobAnalysisWindow::WriteSettings(bool withModifier) {
    TInitFile& ini = desktop_.Ini();
    ini.WriteCheckListBox(analyse_, Section(), "analyse");
    ini.WriteComboBox(sort_, Section(), "sort");
    ini.WriteComboBox(sortOn_, Section(), "sorton");
    ini.WriteComboBox(xory_, Section(), "xory");
    if (withModifier) ini.WriteString(Section(), "modifier", modifier_);
}

void BlobAnalysisWindow::AnalyseClicked() {
    Shell& shell = desktop_.GetShell();
    BusyBracket busy(shell, true);
    if (!ValidBlobModifier(modifier_)) {
        shell.ShowError(kModifierMessage);
        return;
    }
    const std::string features = FeatureList();
    std::string header;
    {
        LogBracket log(desktop_);
        try {
            log.ModeChanged();
            Ask("setlogmode LogNormal");
            header = Ask("blobanalysisheadertxt " + features);
            log.SilenceLog();
            // This first run has fixed settings, since the features checked may lack the box. Its
            // lines read label, height, corner, width, the order in which SelectBlob takes them
            // apart. They stay in a local until the second run has answered, so a failure there
            // leaves the earlier result and box lines paired.
            const std::vector<std::string> boxes =
                LinesToStringList(Ask("blobanalysis " + imageName_ + " NoSort Area UseX Height TopLeft Width"));
            if (boxes.empty()) {
                nrOfBlobs_ = "0";
                Changed();
                return;
            }
            const std::string settings = sort_.text + " " + sortOn_.text + " " + xory_.text + " " + features;
            const std::string request = grayScale_ ? "grayscaleblobanalysis " + imageName_ + " " + grayImage_ + " " +
                                                         settings + " " + modifier_
                                                   : "blobanalysis " + imageName_ + " " + settings + " " + modifier_;
            resultLines_ = LinesToStringList(Ask(request));
            boxLines_ = boxes;
            // Restored inside the try so that a server error here is reported by the handler
            // below.
            log.Restore();
            shell.ShowStatus("");
        } catch (const EServerInterface& e) {
            shell.ShowError(e.what());
            Changed();
            return;
        }
    }
    // The header's first word heads the label column and is dropped; the others become detail
    // names in the order of the values. A header "Label Area Height" and a line "3 120 14" give
    // Area 120 and Height 14.
    std::string rest = header;
    RemoveFirstWord(rest);
    details_.clear();
    for (const auto& word : WordsToStringList(rest)) details_.emplace_back(word, "");
    labels_.clear();
    for (const auto& line : resultLines_) labels_.push_back(GetFirstWord(line));
    SelectBlob(0);
    nrOfBlobs_ = std::to_string(resultLines_.size());
    WriteSettings(true);
    resultsEnabled_ = true;
    resultsCaption_ = "Results";
    Changed();
}

void BlobAnalysisWindow::SelectBlob(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= resultLines_.size()) return;
    selectedRow_ = index + 1;
    std::string rest = resultLines_[static_cast<std::size_t>(index)];
    const std::string label = RemoveFirstWord(rest);
    for (auto& detail : details_) detail.second = RemoveFirstWord(rest);
    Changed();
    // Going through a number gives the label plain digits, so "007" looks for "7".
    const std::string key = std::to_string(IntegerOrZero(label));
    // Searched by label and not by index, because the boxes were asked for unsorted while the
    // result lines follow the chosen sort. A blob without a box line still has its details shown.
    for (const auto& box : boxLines_) {
        std::string fields = box;
        if (RemoveFirstWord(fields) != key) continue;
        const int height = IntegerOrZero(RemoveFirstWord(fields));
        std::string corner = RemoveFirstWord(fields), xText, yText;
        ParseCoordStrings(corner, xText, yText);
        const int width = IntegerOrZero(RemoveFirstWord(fields));
        if (window_ != nullptr) window_->DrawRectangle(IntegerOrZero(xText), IntegerOrZero(yText), height, width);
        return;
    }
}

// The pixel value in the labelled image is the blob's label. Zero, negative or non-numeric answers
// select nothing; 7 selects the row labelled "7", wherever sorting has put it.
void BlobAnalysisWindow::MouseAt(std::int32_t x, std::int32_t y) {
    const std::string answer = Trim(Ask("getpixel " + imageName_ + " " + std::to_string(x) + " " + std::to_string(y)));
    if (IntegerOrZero(answer) <= 0) return;
    for (std::size_t r = 0; r < labels_.size(); ++r) {
        if (labels_[r] == answer) {
            SelectBlob(static_cast<int>(r));
            return;
        }
    }
}

void BlobAnalysisWindow::LabelRowClicked(int row) {
    if (row >= 1) SelectBlob(row - 1);
}

void BlobAnalysisWindow::UpPressed(int row) {
    if (row >= 2) SelectBlob(row - 2);
}

// Rows count from 1 and indexes from 0, so a row's number is the index of the next row: with 5
// labels, row 4 selects index 4 and row 5 stays.
void BlobAnalysisWindow::DownPressed(int row) {
    if (row >= 1 && static_cast<std::size_t>(row) < labels_.size()) SelectBlob(row);
}

// Makes a fresh run in CSV log mode without the modifier; the results on show are not replaced.
void BlobAnalysisWindow::ToFileClicked() {
    Shell& shell = desktop_.GetShell();
    {
        BusyBracket busy(shell, true);
        fileLines_.clear();
        const std::string features = FeatureList();
        LogBracket log(desktop_);
        try {
            log.ModeChanged();
            Ask("setlogmode LogCSV");
            fileLines_.push_back(Trim(Ask("blobanalysisheadertxt " + features)));
            log.SilenceLog();
            const std::string settings = sort_.text + " " + sortOn_.text + " " + xory_.text + " " + features;
            const std::string request = grayScale_
                                            ? "grayscaleblobanalysis " + imageName_ + " " + grayImage_ + " " + settings
                                            : "blobanalysis " + imageName_ + " " + settings;
            for (const auto& line : LinesToStringList(Ask(request))) fileLines_.push_back(line);
            log.Restore();
            shell.ShowStatus("");
        } catch (const EServerInterface& e) {
            shell.ShowError(e.what());
            return;
        }
    }
    // The busy and log brackets have ended before the dialog opens.
    const std::string file = desktop_.SaveFileName(CsvSaveDialog());
    if (file.empty()) return;
    caption_ = file;
    SaveLines(file, fileLines_);
    Changed();
}

void BlobAnalysisWindow::DoneClicked() {
    WriteSettings(false);
    close_();
}

void BlobAnalysisWindow::Close() {
    // Clearing the pointer after the unlock makes a second call do nothing and stops SelectBlob
    // from drawing.
    if (window_ != nullptr) window_->Unlock(*this);
    window_ = nullptr;
}

}  // namespace Korvane
