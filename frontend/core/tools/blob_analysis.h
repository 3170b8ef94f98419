#pragma once
// The blob analysis window without widgets. It holds a labelled image window, runs the server's
// blob analysis (binary, or grey-scale with the second selected image giving the grey values)
// on the features checked, lists one row per blob, shows the chosen features of the selected
// blob with its bounding box drawn on the image, selects the blob clicked in the image, and
// writes the results to a CSV file. The server log stays silent and the log mode is put back
// on every path of an analysis.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

// "modifier must be of type &$variable or be an empty field"
extern const char* const kModifierMessage;
// An empty modifier, or a reference of at least three characters beginning with "&$".
bool ValidBlobModifier(const std::string& modifier);

class BlobAnalysisWindow : public LockHolder {
public:
    BlobAnalysisWindow(ToolDesktop& desktop, std::function<void()> close, std::function<void()> changed)
        : desktop_(desktop), close_(std::move(close)), changed_(std::move(changed)) {}

    bool Start(ImageWindowModel& window, bool grayScale);
    // A sort setting changed (also when shown): the results wait for the next analysis.
    void SortChanged();
    void SetAllClicked();
    void ClearAllClicked();
    void AnalyseClicked();
    // The results of the last analysis selected: row index + 1 of the label grid.
    void SelectBlob(int index);
    // A press in the image window, in image pixels: the blob under it is selected.
    void MouseAt(std::int32_t x, std::int32_t y);
    // The label grid's row r (from 1) was clicked.
    void LabelRowClicked(int row);
    // The arrow keys on the label grid's row r: the details follow the cursor.
    void UpPressed(int row);
    void DownPressed(int row);
    void ToFileClicked();
    void DoneClicked();
    void Close();

    void FeatureChecked(std::size_t item, bool checked);
    void SortChosen(const std::string& text);
    void SortOnChosen(const std::string& text);
    void XOrYChosen(const std::string& text);
    void ModifierEdited(const std::string& text) { modifier_ = text; }

    void CloseHolder() override { close_(); }
    void PressAt(std::int32_t x, std::int32_t y) override { MouseAt(x, y); }

    const std::string& Caption() const { return caption_; }
    int HelpContext() const { return helpContext_; }
    bool GrayScale() const { return grayScale_; }
    const std::string& GrayImageName() const { return grayImage_; }
    const CheckListBoxModel& Features() const { return analyse_; }
    const ComboBoxModel& Sort() const { return sort_; }
    const ComboBoxModel& SortOn() const { return sortOn_; }
    const ComboBoxModel& XOrY() const { return xory_; }
    const std::string& Modifier() const { return modifier_; }
    bool ResultsEnabled() const { return resultsEnabled_; }
    const std::string& ResultsCaption() const { return resultsCaption_; }
    const std::string& NrOfBlobs() const { return nrOfBlobs_; }
    // The label grid below its heading "Label", and the selected row (from 1, 0 for none).
    const std::vector<std::string>& Labels() const { return labels_; }
    int SelectedRow() const { return selectedRow_; }
    // The details grid below its heading: feature names and the selected blob's values.
    const std::vector<std::pair<std::string, std::string>>& Details() const { return details_; }
    const std::vector<std::string>& FileLines() const { return fileLines_; }
    const std::vector<std::string>& ResultLines() const { return resultLines_; }
    const std::vector<std::string>& BoxLines() const { return boxLines_; }

private:
    // The checked features, each after one blank.
    std::string FeatureList() const;
    std::string Ask(const std::string& request);
    const char* Section() const { return grayScale_ ? "grayscaleblobanalysisform" : "blobanalysisform"; }
    void WriteSettings(bool withModifier);
    void Changed() {
        if (changed_) changed_();
    }

    ToolDesktop& desktop_;
    std::function<void()> close_, changed_;
    ImageWindowModel* window_ = nullptr;
    std::string imageName_;
    bool grayScale_ = false;
    std::string caption_;
    int helpContext_ = 0;
    std::string grayImage_;
    CheckListBoxModel analyse_;
    ComboBoxModel sort_, sortOn_, xory_;
    std::string modifier_;
    bool resultsEnabled_ = false;
    std::string resultsCaption_ = "Results";
    std::string nrOfBlobs_;
    std::vector<std::string> resultLines_, boxLines_, fileLines_;
    std::vector<std::string> labels_;
    int selectedRow_ = 0;
    std::vector<std::pair<std::string, std::string>> details_;
};

// The CSV file dialog of the export: the shared dialog's filters with a CSV entry, selected.
SaveDialog CsvSaveDialog();

}  // namespace Korvane
