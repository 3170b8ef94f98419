#pragma once
// The blob matcher window without widgets: the editor of one blob matcher the server holds,
// named by its file path (or a typed name). Create makes or changes the matcher, Patterns adds
// patterns from the image selected as second image, removes and shows them; Evaluate measures
// it on a class image set read from a file, Match matches its patterns against the second
// image, Find looks for them among the blobs of a labelled second image. The window keeps only
// a view and its modified flag; every edit is a request at once.

#include <cstdint>
#include <functional>
#include <string>

#include "frontend/core/classify/class_desktop.h"
#include "frontend/core/classify/class_rules.h"
#include "frontend/core/classify/text_grid.h"
#include "frontend/core/config/controls.h"
#include "frontend/core/image/display_picture.h"

namespace Korvane {

// "<no cis defined>": no evaluation set is loaded.
extern const char* const kNoEvalSet;

class BlobMatcherWindow {
public:
    enum Tab { CreateTab, PatternsTab, EvaluateTab, MatchTab, FindTab };
    enum class Angle { Begin, End };
    // The three edits of each angle: on the Evaluate, Match and Find tabs.
    enum class AngleTab { Evaluate, Match, Find };

    // Reads [blobmatcher]; the window starts with only its Create tab, named "no_name".
    BlobMatcherWindow(ClassDesktop& desktop, std::function<void()> changed);

    // The main window's file opener: the matcher read from the file, named by its path.
    void ReadFromFile(const std::string& file);
    void Save();
    void SaveAs();

    // --- Create tab
    void FileNameEdited(const std::string& text);
    void CreateClicked();
    void ChangeClicked();
    void ImageTypeChosen(const std::string& text);
    void NrOfRotationsEdited(const std::string& text) { nrOfRotations_ = text; }
    void FillRatioEdited(const std::string& text) { fillRatio_ = text; }
    void FillSizeEdited(const std::string& text) { fillSize_ = text; }
    void SampleSizeEdited(const std::string& text) { sampleSize_ = text; }

    // --- Patterns tab
    void PatternRowClicked(int row);
    void AddPatternClicked();
    void RemovePatternClicked();
    void ExtractImageClicked();
    void PatternNameEdited(const std::string& text) { patternName_ = text; }
    void ExtractImageEdited(const std::string& text) { extractImage_ = text; }

    // --- Evaluate, Match and Find tabs
    // A chosen file for the evaluation set; none: the edit keeps its text.
    void EvalSetNameDoubleClicked();
    void EvalSetNameEdited(const std::string& text) { evalSetNameEdit_ = text; }
    void EvaluateClicked();
    void EvalRowClicked(int row) { evalGrid_.Select(row); }
    // Extract Image, also a double click on the grid.
    void ExtractEvalClicked();
    void LowConfidenceEdited(const std::string& text) { lowConfidence_ = text; }
    void EvalDetailsChosen(const std::string& text);
    void ExtractEvalEdited(const std::string& text) { extractEval_ = text; }
    // One of the angle edits changed: the other two of its kind follow.
    void AngleEdited(Angle angle, AngleTab tab, const std::string& text);
    void MatchClicked();
    void FindClicked();
    void FindMaxErrorEdited(const std::string& text) { findMaxError_ = text; }
    void FindMinConfEdited(const std::string& text) { findMinConf_ = text; }
    // The mouse released over a row of the label table (from 1) or the pattern table.
    void LabelRowReleased(int row);
    void PatternTableRowReleased(int row);

    // --- Closing
    // The Close button: the settings written, the evaluation set deleted; false keeps the window.
    bool CloseClicked();
    // Any close: a modified matcher asks whether to save it; false keeps the window.
    bool CloseQuery();
    // The window goes: a matcher made in the server is deleted there.
    void Destroyed();

    // --- The view
    const std::string& Caption() const { return caption_; }
    int HelpContext() const { return helpContext_; }
    bool Modified() const { return modified_; }
    bool AllTabsVisible() const { return allTabs_; }
    Tab CurrentTab() const { return tab_; }
    void ShowTab(Tab tab) { tab_ = tab; }
    const std::string& FileName() const { return fileName_; }
    const ComboBoxModel& ImageType() const { return imageType_; }
    bool ImageTypeEnabled() const { return imageTypeEnabled_; }
    const std::string& NrOfRotations() const { return nrOfRotations_; }
    const std::string& FillRatio() const { return fillRatio_; }
    const std::string& FillSize() const { return fillSize_; }
    const std::string& SampleSize() const { return sampleSize_; }
    bool CreateEnabled() const { return createEnabled_; }
    bool ChangeEnabled() const { return changeEnabled_; }
    bool MatchEnabled() const { return matchEnabled_; }
    bool FindEnabled() const { return findEnabled_; }

    const TextGrid& Patterns() const { return patterns_; }
    int PatternCount() const { return patternCount_; }
    bool PatternTableEnabled() const { return patternTableEnabled_; }
    bool ImageBoxEnabled() const { return imageBoxEnabled_; }
    const std::string& PatternName() const { return patternName_; }
    const std::string& ExtractImage() const { return extractImage_; }
    const std::string& PatternHeight() const { return patternHeight_; }
    const std::string& PatternWidth() const { return patternWidth_; }
    const Picture& PatternPicture() const { return picture_; }
    BoxSize PictureBox() const { return pictureBox_; }
    static constexpr BoxSize kImageBox{337, 345};

    const std::string& EvalSetName() const { return evalSetName_; }
    const std::string& EvalSetNameEdit() const { return evalSetNameEdit_; }
    const std::string& MaxError() const { return maxError_; }
    const std::string& MeanError() const { return meanError_; }
    const std::string& NrErrors() const { return nrErrors_; }
    const std::string& NrLowConf() const { return nrLowConf_; }
    const TextGrid& EvalGrid() const { return evalGrid_; }
    const std::string& AngleText(Angle angle, AngleTab tab) const;
    const std::string& LowConfidence() const { return lowConfidence_; }
    const ComboBoxModel& EvalDetails() const { return evalDetails_; }
    const std::string& ExtractEval() const { return extractEval_; }
    const std::string& Confidence() const { return confidence_; }
    const TextGrid& MatchTable() const { return matchTable_; }
    const std::string& FindMaxError() const { return findMaxError_; }
    const std::string& FindMinConf() const { return findMinConf_; }
    const std::string& NrFound() const { return nrFound_; }
    const TextGrid& LabelTable() const { return labelTable_; }
    const TextGrid& PatternFindTable() const { return patternFindTable_; }

private:
    std::string Ask(const std::string& request);
    // The matcher's name on a command line.
    std::string Pm() const;
    void Changed() {
        if (changed_) changed_();
    }
    void MatcherExists();
    void EnablePatternTable(bool enabled);
    void EnableImageBox(bool enabled);
    void ClearPatterns();
    void RefreshPatterns();
    void ShowPattern(const std::string& pattern);
    void ClearMatchTable();
    void ClearFindTables();
    // The name of pattern id, by the rows of the pattern table; "" when none.
    std::string PatternNameOf(std::int64_t id) const;
    std::string SelectedPattern() const;
    bool WriteMatcher(const std::string& file);
    void WriteSettings();

    ClassDesktop& desktop_;
    std::function<void()> changed_;
    std::string caption_;
    int helpContext_ = 0;
    bool modified_ = false;
    bool allTabs_ = false;
    Tab tab_ = CreateTab;

    std::string fileName_;
    ComboBoxModel imageType_;
    std::string nrOfRotations_, fillRatio_, fillSize_, sampleSize_;
    bool createEnabled_ = true, imageTypeEnabled_ = true, changeEnabled_ = false;
    bool matchEnabled_ = false, findEnabled_ = false;

    TextGrid patterns_{{"name", "id"}};
    int patternCount_ = 0;
    bool patternTableEnabled_ = false, imageBoxEnabled_ = false;
    std::string patternName_, extractImage_, patternHeight_, patternWidth_;
    Picture picture_;
    BoxSize pictureBox_ = kImageBox;

    std::string evalSetName_;
    std::string evalSetNameEdit_;
    std::string maxError_, meanError_, nrErrors_, nrLowConf_;
    TextGrid evalGrid_;
    std::string angles_[2][3];
    std::string lowConfidence_;
    ComboBoxModel evalDetails_;
    std::string extractEval_;
    std::string confidence_;
    TextGrid matchTable_{{"name", "id", "error", "scale", "angle"}};
    std::string findMaxError_, findMinConf_, nrFound_;
    TextGrid labelTable_{{"label nr", "name", "id", "error", "scale", "angle"}};
    TextGrid patternFindTable_{{"name", "id", "label nrs"}};
};

// The save dialog of Save As: the pattern-matcher entry, "*.pm", the matcher's name.
SaveDialog BlobMatcherSaveDialog(const std::string& name);

}  // namespace Korvane
