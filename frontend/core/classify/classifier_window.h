#pragma once
// The neural-net classifier window without widgets. It works on one classifier the server holds,
// named by its file path once opened or saved: an image classifier trained on class image sets,
// or a feature classifier trained on the selected features of class feature sets. It loads the
// training and evaluation sets (one server set when both come from one file), saves and renames
// the classifier with its sets, re-creates and re-initialises the net, selects features, trains
// in cycles with an evaluation after each and plots both mean errors, lists the evaluation's
// details, classifies the image selected as second image, and drives the genetic optimiser.
// The long runs are loops of single requests that let window messages be handled between them;
// the controls that could start a second run stay disabled until the loop has returned.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/app/file_menu.h"
#include "frontend/core/classify/class_desktop.h"
#include "frontend/core/classify/creation_dialogs.h"
#include "frontend/core/classify/text_grid.h"
#include "frontend/core/config/controls.h"
#include "frontend/core/graph/plot_canvas.h"

namespace Korvane {

// "evaluation epochs must be >= 1"
extern const char* const kEvalEpochsMessage;
// The longest error history a run may ask for.
constexpr std::int64_t kMaxHistoryPoints = 1000000;

// The settings the window keeps in [bpnclassifier], once for each mode: their controls and keys
// in the order they are read and written.
enum class ClassifierSetting {
    MaxNrEpochs, EvalEpochs, StopError, LearnRate, Momentum, LowConfidence, ExtractImage, Details, BiasNodes,
    MaxHisError, MinReset, MaxReset, ScriptName, Hidden1Low, Hidden1High, Hidden2Low, Hidden2High, LearnRateLow,
    LearnRateHigh, MomentumLow, MomentumHigh, PopSize, NrEpochs, LowConfOpt, MaxGen, MinError, DeltaError, MicroP
};
constexpr int kClassifierSettings = 28;
// The key after the mode's prefix ("C_" image mode, "F_" feature mode).
const char* ClassifierSettingKey(ClassifierSetting setting);

class ClassifierWindow {
public:
    enum Tab { ParamTab, TrainingTab, EvalTab, ClassifyTab, OptimizeTab };
    enum Mode : int { FeatureMode = 0, ImageMode = 1 };

    ClassifierWindow(ClassDesktop& desktop, std::function<void()> changed);

    // Stores the mode, hides the feature groups of an image classifier and reads its settings.
    void SetMode(int mode);
    // A classifier read from its file by the main window, its training set loaded.
    void Opened(const ClassifierFile& file);
    // A classifier made by a creation dialog, its training set serving as evaluation set too.
    void Created(const ClassifierCreation& made);

    // --- Sets and files (the creation dialogs also write these fields)
    void LoadTrainCIS(const std::string& file);
    void LoadEvalCIS(const std::string& file);
    void LoadTrainCFS(const std::string& file);
    void LoadEvalCFS(const std::string& file);
    void NewTrainClicked();
    void NewEvalClicked();
    void Save();
    void SaveAs();

    // --- Parameters tab
    void ResizeClicked();
    void ResetClicked();
    // A size or the bias changed: Resize is offered.
    void SizeChanged();
    // A size edit was left.
    void SizeLeft();
    void SelectClicked();
    void MarkAllClicked();
    void UnmarkAllClicked();
    void FeatureChecked(std::size_t item, bool checked);
    void SelectScriptClicked();

    // --- Training, evaluation details, classification
    void StartClicked();
    void StopClicked();
    void UpdateHistoryClicked();
    void TrainingTabShown();
    void EvalTabShown();
    void EvalClicked();
    void EvalRowClicked(int row) { evalGrid_.Select(row); }
    void ExtractClicked();
    void ClassifyClicked();
    // Draws the history plot as last asked for: cleared, or the two error curves.
    void Paint(PlotCanvas& box);
    // Grows each time the plot is to be drawn again.
    int PlotVersion() const { return plotVersion_; }

    // --- Optimisation
    void StartOptClicked();
    void StopOptClicked();
    void AcceptOptClicked();
    void MarkAllOptClicked();
    void UnmarkAllOptClicked();
    void OptFeatureChecked(std::size_t item, bool checked);

    // --- Closing
    // The Close button: the settings written.
    void CloseClicked();
    // False keeps the window: Cancel, a save that failed, or a run in progress.
    bool CloseQuery();
    // The window goes: the classifier and its sets are deleted in the server.
    void Destroyed();

    // Set while a training or optimisation loop runs.
    bool Running() const { return training_ || optimising_; }

    // --- Fields and controls, read and written by the view and the creators
    struct Edits {
        std::string name, imageType, nrInputs, nrClasses, minPixel, maxPixel, size1, size2;
        std::string trainName, evalName, learnRate, momentum, maxNrEpochs, stopError, evalEpochs, lowConfidence;
        std::string currentEpoch, meanError, maxError, meanEvalError, maxEvalError, missClass, lowConfs;
        std::string maxHisError, minReset, maxReset, extractImage, scriptName;
        std::string className, classId, confidence;
        std::string hidden1Low, hidden1High, hidden2Low, hidden2High, learnRateLow, learnRateHigh, momentumLow,
            momentumHigh, popSize, nrEpochs, lowConfOpt, maxGen, minError, deltaError, microP;
        std::string hidden1Best, hidden2Best, learnRateBest, momentumBest, generationNr, error, bestFeatures;
    };
    struct States {
        bool resize = false, select = false, trainingTab = true, start = false, stop = false, reset = true,
             close = true, maxNrEpochs = true, evalEpochs = true;
        bool startOpt = true, stopOpt = false, acceptOpt = false;
        bool selectFeaturesGroup = true, featuresGroup = true, bestFeaturesGroup = true, scriptGroup = false,
             pixelRange = true;
    };
    Edits& Edit() { return edits_; }
    const Edits& Edit() const { return edits_; }
    States& State() { return states_; }
    const States& State() const { return states_; }
    ComboBoxModel& BiasNodes() { return biasNodes_; }
    ComboBoxModel& EvalDetails() { return evalDetails_; }
    CheckListBoxModel& SelectList() { return select_; }
    CheckListBoxModel& OptSelectList() { return selectOpt_; }
    std::string& TrainSetName() { return trainSetName_; }
    std::string& EvalSetName() { return evalSetName_; }
    bool& ClassifierModified() { return classifierModified_; }
    bool& TrainSetModified() { return trainSetModified_; }
    std::string& Caption() { return caption_; }
    const std::string& TrainSetName() const { return trainSetName_; }
    const std::string& EvalSetName() const { return evalSetName_; }
    bool ClassifierModified() const { return classifierModified_; }
    bool TrainSetModified() const { return trainSetModified_; }
    const std::string& Caption() const { return caption_; }
    const ComboBoxModel& BiasNodes() const { return biasNodes_; }
    const ComboBoxModel& EvalDetails() const { return evalDetails_; }
    const CheckListBoxModel& SelectList() const { return select_; }
    const CheckListBoxModel& OptSelectList() const { return selectOpt_; }

    int GetMode() const { return mode_; }
    int HelpContext() const { return helpContext_; }
    Tab CurrentTab() const { return tab_; }
    void ShowTab(Tab tab);
    bool DetailsStale() const { return detailsStale_; }
    bool HistoryValid() const { return historyValid_; }
    const std::vector<double>& TrainErrors() const { return trainErrors_; }
    const std::vector<double>& EvalErrors() const { return evalErrors_; }
    std::int64_t Epoch() const { return epoch_; }
    std::int64_t EvalEpochs() const { return evalEpochs_; }
    std::int64_t MaxEpochs() const { return maxEpochs_; }
    const std::string& BestSelection() const { return bestSelection_; }
    const TextGrid& EvalGrid() const { return evalGrid_; }
    const TextGrid& ClassifyGrid() const { return classifyGrid_; }

private:
    std::string Ask(const std::string& request);
    void Changed() {
        if (changed_) changed_();
    }
    // "cis_" in image mode, "cfs_" in feature mode, followed by the command.
    std::string SetCmd(const char* command) const;
    std::string Bpn() const;
    std::string& Setting(ClassifierSetting setting);
    ComboBoxModel* SettingCombo(ClassifierSetting setting);
    void ReadSettings();
    void WriteSettings();
    void NewSet(bool training);
    void LoadEvalSet(const std::string& file);
    void ClearPlot();
    void DrawHistory();
    void AfterNetMade();
    // The classifier, and a feature classifier's changed training set; `written` once the first is.
    void WriteClassifier(const std::string& file, bool& written);
    void RunTraining();
    // The generations; `names` are the training set's features (feature mode).
    void RunOptimiser(const std::vector<std::string>& names);
    std::string Selection(const CheckListBoxModel& list) const;

    ClassDesktop& desktop_;
    std::function<void()> changed_;
    int mode_ = ImageMode;
    std::string caption_ = "BPN classifier";
    int helpContext_ = 0;
    Tab tab_ = ParamTab;
    Edits edits_;
    States states_;
    ComboBoxModel biasNodes_, evalDetails_;
    CheckListBoxModel select_, selectOpt_;

    bool historyValid_ = false;
    bool stopRequested_ = false;
    std::vector<double> trainErrors_, evalErrors_;
    std::int64_t epoch_ = 0, evalEpochs_ = 0, maxEpochs_ = 0;
    std::string bestSelection_;
    bool classifierModified_ = true;
    bool trainSetModified_ = true;
    bool detailsStale_ = true;
    std::string trainSetName_, evalSetName_;
    bool training_ = false, optimising_ = false;

    enum class Plot { None, Cleared, History };
    Plot plot_ = Plot::None;
    int plotVersion_ = 0;
    TextGrid evalGrid_{{"expected", "result", "confidence", "image index"}};
    TextGrid classifyGrid_{{"class name", "id", "output value"}};
};

// The save dialog of Save As: the classifier entry ("*.bpn"), proposing the classifier's name.
SaveDialog ClassifierSaveDialog(const std::string& name);

// Item i of the lists is checked exactly when character i of the selection is "1"; a selection
// shorter than the lists counts the missing characters as "0".
void CheckBySelection(CheckListBoxModel& list, const std::string& selection);

}  // namespace Korvane
