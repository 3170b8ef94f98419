// The classifier window: its settings, modes, training and evaluation sets, files, the net made
// anew and re-initialised, the feature selection, and closing.
#include <algorithm>

#include "frontend/core/classify/class_rules.h"
#include "frontend/core/classify/classifier_window.h"
#include "frontend/core/graph/graph.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"

namespace Korvane {

// StartClicked shows this for a value below 1, since the value divides the epoch count and is the
// step by which a run advances.
const char* const kEvalEpochsMessage = "evaluation epochs must be >= 1";

namespace {

constexpr const char* kClassifierSection = "bpnclassifier";

// Indexed by the numeric value of ClassifierSetting, so the order here must follow that
// enumeration. The texts are also the stored key names, after a mode prefix: changing one leaves
// the value saved under the old key unread.
constexpr const char* kSettingKeys[kClassifierSettings] = {
    "maxnrepochs",     "evalepochs",      "stoperror",   "learnrate",      "momentum",        "lowconfidence",
    "extractimage",    "details",         "biasnodes",   "maxhiserror",    "minreset",        "maxreset",
    "scriptname",      "firsthiddenlow",  "firsthiddenhigh", "secondhiddenlow", "secondhiddenhigh", "learnratelow",
    "learnratehigh",   "momentumlow",     "momentumhigh", "populationsize", "nrepochs",        "lowconfopt",
    "maxgeneration",   "minerror",        "deltaError",  "microP"};

const char* const kSetMismatch = "Class image set is of a different image type as classifier";

}  // namespace

const char* ClassifierSettingKey(ClassifierSetting setting) { return kSettingKeys[static_cast<int>(setting)]; }

// The filter index counts from 0 and depends on the order of SaveFileFilters, so the two must
// change together.
SaveDialog ClassifierSaveDialog(const std::string& name) {
    // The ninth entry: "Korvane classifier (*.bpn)".
    return SaveDialog{SaveFileFilters(), 8, "bpn", name};
}

// Position i of the selection belongs to item i, and only '1' checks it. With four items, "101"
// checks the first and third; items beyond the text stay unchecked and surplus characters are
// ignored.
void CheckBySelection(CheckListBoxModel& list, const std::string& selection) {
    list.checked.assign(list.items.size(), false);
    for (std::size_t i = 0; i < list.items.size() && i < selection.size(); ++i) list.checked[i] = selection[i] == '1';
}

// The window starts as modified, so CloseQuery offers to save a newly created classifier; Opened
// withdraws this for one read from a file. The history stays invalid until StartClicked has begun
// a run.
ClassifierWindow::ClassifierWindow(ClassDesktop& desktop, std::function<void()> changed)
    : desktop_(desktop), changed_(std::move(changed)) {
    historyValid_ = false;
    helpContext_ = IntOr(desktop_.Ini().ReadString(kClassifierSection, "help"), 0);
    classifierModified_ = trainSetModified_ = true;
    tab_ = ParamTab;
    detailsStale_ = true;
    classifyGrid_.Clear();
    edits_.confidence.clear();
}

// The requests of this window go through here. A refused one arrives as EServerInterface, which
// leaves the rest of the caller's try block undone, so state that depends on success is set after
// the request.
std::string ClassifierWindow::Ask(const std::string& request) { return desktop_.Requests().Ask(request); }

// The result ends in a space so that a quoted set name can follow: "getclasstab" becomes
// "cis_getclasstab " in image mode and "cfs_getclasstab " in feature mode.
std::string ClassifierWindow::SetCmd(const char* command) const {
    return std::string(mode_ == ImageMode ? "cis_" : "cfs_") + command + " ";
}

std::string ClassifierWindow::Bpn() const { return QuoteWord(edits_.name); }

// Returns a reference, so ReadSettings can assign through it and WriteSettings can read the same
// field. For the two combo boxes it yields only the text, not the item index.
std::string& ClassifierWindow::Setting(ClassifierSetting setting) {
    using S = ClassifierSetting;
    Edits& e = edits_;
    switch (setting) {
        case S::MaxNrEpochs: return e.maxNrEpochs;
        case S::EvalEpochs: return e.evalEpochs;
        case S::StopError: return e.stopError;
        case S::LearnRate: return e.learnRate;
        case S::Momentum: return e.momentum;
        case S::LowConfidence: return e.lowConfidence;
        case S::ExtractImage: return e.extractImage;
        case S::Details: return evalDetails_.text;
        case S::BiasNodes: return biasNodes_.text;
        case S::MaxHisError: return e.maxHisError;
        case S::MinReset: return e.minReset;
        case S::MaxReset: return e.maxReset;
        case S::ScriptName: return e.scriptName;
        case S::Hidden1Low: return e.hidden1Low;
        case S::Hidden1High: return e.hidden1High;
        case S::Hidden2Low: return e.hidden2Low;
        case S::Hidden2High: return e.hidden2High;
        case S::LearnRateLow: return e.learnRateLow;
        case S::LearnRateHigh: return e.learnRateHigh;
        case S::MomentumLow: return e.momentumLow;
        case S::MomentumHigh: return e.momentumHigh;
        case S::PopSize: return e.popSize;
        case S::NrEpochs: return e.nrEpochs;
        case S::LowConfOpt: return e.lowConfOpt;
        case S::MaxGen: return e.maxGen;
        case S::MinError: return e.minError;
        case S::DeltaError: return e.deltaError;
        case S::MicroP: return e.microP;
    }
    // Reached only with a value outside the cases above; the function must still return a
    // reference to something that exists.
    return e.microP;
}

// A null result tells ReadSettings and WriteSettings that the setting is a plain text field,
// handled through Setting instead.
ComboBoxModel* ClassifierWindow::SettingCombo(ClassifierSetting setting) {
    if (setting == ClassifierSetting::Details) return &evalDetails_;
    if (setting == ClassifierSetting::BiasNodes) return &biasNodes_;
    return nullptr;
}

void ClassifierWindow::ReadSettings() {
    // Each mode keeps its own values under its own prefix, for example C_learnrate for images and
    // F_learnrate for features. mode_ must therefore be set before this is called.
    const std::string prefix = mode_ == ImageMode ? "C_" : "F_";
    const TInitFile& ini = desktop_.Ini();
    for (int i = 0; i < kClassifierSettings; ++i) {
        const auto setting = static_cast<ClassifierSetting>(i);
        const std::string key = prefix + ClassifierSettingKey(setting);
        if (ComboBoxModel* combo = SettingCombo(setting)) {
            ini.ReadComboBox(*combo, kClassifierSection, key);
        } else {
            Setting(setting) = ini.ReadString(kClassifierSection, key);
        }
    }
}

void ClassifierWindow::WriteSettings() {
    // Must form the keys exactly as ReadSettings does, or the stored values would not be found
    // again.
    const std::string prefix = mode_ == ImageMode ? "C_" : "F_";
    TInitFile& ini = desktop_.Ini();
    for (int i = 0; i < kClassifierSettings; ++i) {
        const auto setting = static_cast<ClassifierSetting>(i);
        const std::string key = prefix + ClassifierSettingKey(setting);
        if (const ComboBoxModel* combo = SettingCombo(setting)) {
            ini.WriteComboBox(*combo, kClassifierSection, key);
        } else {
            ini.WriteString(kClassifierSection, key, Setting(setting));
        }
    }
}

// A value other than ImageMode counts as FeatureMode. Reading the settings overwrites the fields,
// so Opened and Created call this first and put the values of the classifier over the stored ones
// afterwards.
void ClassifierWindow::SetMode(int mode) {
    mode_ = mode == ImageMode ? ImageMode : FeatureMode;
    if (mode_ == ImageMode) states_.selectFeaturesGroup = states_.featuresGroup = states_.bestFeaturesGroup = false;
    ReadSettings();
    Changed();
}

void ClassifierWindow::Opened(const ClassifierFile& file) {
    SetMode(file.featureMode ? FeatureMode : ImageMode);
    edits_.name = file.name;
    edits_.imageType = file.imageType;
    edits_.nrInputs = file.inputs;
    edits_.size1 = file.size1;
    edits_.size2 = file.size2;
    edits_.nrClasses = file.classes;
    edits_.learnRate = file.learnRate;
    edits_.momentum = file.momentum;
    edits_.trainName = file.learnSetName;
    edits_.maxError = file.learnError;
    // Nothing differs from the file yet, so closing straight away asks no question.
    classifierModified_ = false;
    states_.start = true;
    caption_ = file.caption;
    evalSetName_ = file.trainingSet;
    // Has to be set before LoadTrainCIS is called below: finding the file equal to the evaluation
    // file, that method renames the set already on the server and does not read it a second time.
    edits_.evalName = file.learnSetName;
    if (mode_ == ImageMode) {
        edits_.minPixel = file.minPixel;
        edits_.maxPixel = file.maxPixel;
        // The set read under the training name is both sets.
        LoadTrainCIS(file.learnSetName);
    } else {
        // evalSetName_ already holds this name, so one server set serves both roles and is deleted
        // only once in Destroyed.
        trainSetName_ = file.trainingSet;
        select_.items = selectOpt_.items = file.features;
        select_.checked = selectOpt_.checked = file.checked;
        detailsStale_ = true;
        trainSetModified_ = false;
        states_.scriptGroup = states_.selectFeaturesGroup = true;
        states_.pixelRange = false;
    }
    Changed();
}

// Takes over a net and set that the creation has already made on the server, so no request is sent
// here. classifierModified_ keeps the value from the constructor, since the net has not been
// written by this window.
void ClassifierWindow::Created(const ClassifierCreation& made) {
    SetMode(made.featureMode ? FeatureMode : ImageMode);
    caption_ = made.caption;
    // Both roles begin with the same server set; choosing another file for one of them later
    // separates the two.
    trainSetName_ = evalSetName_ = made.setName;
    edits_.name = made.name;
    edits_.size1 = made.size1;
    edits_.size2 = made.size2;
    biasNodes_.text = made.bias;
    const auto at = std::find(biasNodes_.items.begin(), biasNodes_.items.end(), made.bias);
    biasNodes_.itemIndex = at == biasNodes_.items.end() ? -1 : static_cast<int>(at - biasNodes_.items.begin());
    edits_.trainName = edits_.evalName = made.setFile;
    edits_.nrInputs = made.nrInputs;
    edits_.nrClasses = made.nrClasses;
    edits_.imageType = made.imageType;
    states_.start = true;
    // The sizes shown are those the net was made with, so there is nothing to apply until
    // SizeChanged.
    states_.resize = false;
    if (mode_ == ImageMode) {
        edits_.minPixel = made.minPixel;
        edits_.maxPixel = made.maxPixel;
    } else {
        select_.items = selectOpt_.items = made.features;
        CheckBySelection(select_, made.selection);
        CheckBySelection(selectOpt_, made.selection);
        states_.scriptGroup = states_.selectFeaturesGroup = true;
        states_.pixelRange = false;
        // The checked features match the net just made; Select comes back when a check box
        // changes.
        states_.select = false;
    }
    Changed();
}

// --- Training and evaluation sets

void ClassifierWindow::NewSet(bool training) {
    const std::vector<FileFilter> filters =
        mode_ == ImageMode
            ? std::vector<FileFilter>{{"Class image set (*.cis)", "*.cis"}, {"All files (*.*)", "*.*"}}
            : std::vector<FileFilter>{{"Class feature set (*.cfs)", "*.cfs"}, {"All files (*.*)", "*.*"}};
    // The dialog starts from the current file of the role being replaced. An empty answer leaves
    // both sets as they are, and of several files only the first is used.
    const auto files = desktop_.OpenFileNames(filters, training ? edits_.trainName : edits_.evalName);
    if (files.empty()) return;
    const std::string file = ServerPath(files.front());
    if (mode_ == ImageMode) {
        training ? LoadTrainCIS(file) : LoadEvalCIS(file);
    } else {
        training ? LoadTrainCFS(file) : LoadEvalCFS(file);
    }
}

void ClassifierWindow::NewTrainClicked() { NewSet(true); }

void ClassifierWindow::NewEvalClicked() { NewSet(false); }

namespace {

// One server set serving both sets holds the name of the role about to receive another file:
// it moves to the other role's name first, so it goes on serving that role.
void KeepSharedSet(const std::function<std::string(const std::string&)>& ask, const std::string& renameCmd,
                   std::string& loading, std::string& other, const std::string& loadingName,
                   const std::string& otherName) {
    // Acts only when both roles share one set and that set carries the loading role's name. With
    // both at "__train_cis_for_n" and a new training file coming, the set becomes
    // "__eval_cis_for_n"; without this, the new file would be read under the name evaluation still
    // uses. If the shared set has the other role's name, nothing collides.
    if (loading.empty() || loading != other || loading != loadingName) return;
    ask(renameCmd + QuoteWord(loading) + " " + QuoteWord(otherName));
    loading = other = otherName;
}

}  // namespace

// Gets the set in one of two ways: a file that differs from the evaluation file is read under the
// training name, while the evaluation file itself is reused by renaming its server set, after
// which both roles share it.
void ClassifierWindow::LoadTrainCIS(const std::string& file) {
    const auto ask = [this](const std::string& r) { return Ask(r); };
    try {
        // Only a set of its own may go. When the names are equal, evaluation still needs it.
        if (!trainSetName_.empty() && trainSetName_ != evalSetName_) Ask("cis_delete " + QuoteWord(trainSetName_));
        const std::string trainName = "__train_cis_for_" + edits_.name;
        if (file != edits_.evalName) {
            // Must come before trainSetName_ is overwritten, because the sharing is recognised by
            // comparing the two names.
            KeepSharedSet(ask, "cis_rename ", trainSetName_, evalSetName_, trainName, "__eval_cis_for_" + edits_.name);
            trainSetName_ = trainName;
            edits_.trainName = file;
            const std::string type = Trim(Ask("cis_readfromfile " + QuoteWord(trainSetName_) + " " + QuoteWord(file)));
            // The image type is known only after reading, so a mismatched set is already on the
            // server and has to be deleted again. The evaluation set is left alone.
            if (type == edits_.imageType) {
                Ask("bpn_setnamelearnset " + Bpn() + " " + InDoubleQuotes(file));
                // The first set loaded serves evaluation too, so training reports evaluation
                // errors without a second file.
                if (evalSetName_.empty()) {
                    evalSetName_ = trainSetName_;
                    edits_.evalName = file;
                }
                detailsStale_ = true;
            } else {
                Ask("cis_delete " + QuoteWord(trainSetName_));
                trainSetName_.clear();
                edits_.trainName.clear();
                desktop_.GetShell().ShowError(kSetMismatch);
            }
        } else {
            // The rename is skipped when the shared set already has the training name, as when the
            // same file is chosen twice.
            if (trainName != evalSetName_) Ask("cis_rename " + QuoteWord(evalSetName_) + " " + QuoteWord(trainName));
            trainSetName_ = evalSetName_ = trainName;
            edits_.trainName = file;
        }
    } catch (const EServerInterface& e) {
        // With the name empty, StartClicked refuses to train and later requests do not refer to a
        // set that may not have been read.
        trainSetName_.clear();
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

// The counterpart of the training loads for both modes: the command prefix and the set names
// follow the mode, while the branches for a new file and for the file already in use are the same.
void ClassifierWindow::LoadEvalSet(const std::string& file) {
    const bool image = mode_ == ImageMode;
    const auto ask = [this](const std::string& r) { return Ask(r); };
    const std::string prefix = image ? "cis_" : "cfs_";
    try {
        if (!evalSetName_.empty() && evalSetName_ != trainSetName_) Ask(prefix + "delete " + QuoteWord(evalSetName_));
        const std::string evalName = (image ? "__eval_cis_for_" : "__eval_cfs_for_") + edits_.name;
        if (file != edits_.trainName) {
            KeepSharedSet(ask, prefix + "rename ", evalSetName_, trainSetName_, evalName,
                          (image ? "__train_cis_for_" : "__train_cfs_for_") + edits_.name);
            evalSetName_ = evalName;
            edits_.evalName = file;
            const std::string type = Trim(Ask(prefix + "readfromfile " + QuoteWord(evalSetName_) + " " + QuoteWord(file)));
            if (!image) {
                // The evaluation set must use the same features as the training set, because the
                // net has one input for each selected feature. It is applied after reading, when
                // the set exists under its new name.
                const std::string selection = Trim(Ask("cfs_getselecttab " + QuoteWord(trainSetName_)));
                Ask("cfs_setselecttab " + QuoteWord(evalSetName_) + " " + selection);
                detailsStale_ = true;
            } else if (type == edits_.imageType) {
                detailsStale_ = true;
            } else {
                // A set of another image type cannot be evaluated with this net, so it is removed
                // and the role left empty; RunTraining then skips its evaluation step.
                Ask("cis_delete " + QuoteWord(evalSetName_));
                desktop_.GetShell().ShowError(kSetMismatch);
                evalSetName_.clear();
                edits_.evalName.clear();
            }
        } else {
            // The file is the training file, so its set is shared instead of read again, now under
            // the evaluation name.
            if (evalName != trainSetName_) Ask(prefix + "rename " + QuoteWord(trainSetName_) + " " + QuoteWord(evalName));
            trainSetName_ = evalSetName_ = evalName;
            edits_.evalName = file;
        }
    } catch (const EServerInterface& e) {
        evalSetName_.clear();
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassifierWindow::LoadEvalCIS(const std::string& file) { LoadEvalSet(file); }

void ClassifierWindow::LoadEvalCFS(const std::string& file) { LoadEvalSet(file); }

void ClassifierWindow::LoadTrainCFS(const std::string& file) {
    const auto ask = [this](const std::string& r) { return Ask(r); };
    try {
        // A training set is needed: its selection goes on to the new file's sets.
        const std::string selection = Trim(Ask("cfs_getselecttab " + QuoteWord(trainSetName_)));
        // Must stay after the selection has been fetched, since the selection is held by the set
        // deleted here.
        if (!trainSetName_.empty() && trainSetName_ != evalSetName_) Ask("cfs_delete " + QuoteWord(trainSetName_));
        const std::string trainName = "__train_cfs_for_" + edits_.name;
        if (file != edits_.evalName) {
            KeepSharedSet(ask, "cfs_rename ", trainSetName_, evalSetName_, trainName, "__eval_cfs_for_" + edits_.name);
            trainSetName_ = trainName;
            edits_.trainName = file;
            Ask("cfs_readfromfile " + QuoteWord(trainSetName_) + " " + QuoteWord(file));
            Ask("bpn_setnamelearnset " + Bpn() + " " + InDoubleQuotes(file));
            if (evalSetName_.empty()) {
                evalSetName_ = trainSetName_;
                edits_.evalName = file;
            }
            Ask("cfs_setselecttab " + QuoteWord(trainSetName_) + " " + selection);
            // A separate evaluation set receives the selection as well, so that both sets go on
            // matching the net's inputs; a shared set already has it from the line above.
            if (evalSetName_ != trainSetName_) Ask("cfs_setselecttab " + QuoteWord(evalSetName_) + " " + selection);
            detailsStale_ = true;
            trainSetModified_ = false;
        } else {
            if (trainName != evalSetName_) Ask("cfs_rename " + QuoteWord(evalSetName_) + " " + QuoteWord(trainName));
            trainSetName_ = evalSetName_ = trainName;
            edits_.trainName = file;
        }
    } catch (const EServerInterface& e) {
        trainSetName_.clear();
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

// --- Files

void ClassifierWindow::WriteClassifier(const std::string& file, bool& written) {
    Ask("bpn_writetofile " + Bpn() + " " + QuoteWord(file));
    // Set between the two writes, so that the caller knows the net has reached its file even if
    // writing the training set then throws.
    written = true;
    // The training set is written only in feature mode and only after SelectClicked has changed
    // its selection, which is stored with the set. This goes to the set's own file.
    if (mode_ == FeatureMode && trainSetModified_) {
        Ask("cfs_writetofile " + QuoteWord(trainSetName_) + " " + QuoteWord(edits_.trainName));
        trainSetModified_ = false;
    }
}

void ClassifierWindow::Save() {
    bool written = false;
    try {
        WriteClassifier(edits_.name, written);
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    // Judged by the net alone: if only the training set failed, trainSetModified_ stays true and
    // the next save tries the set again.
    if (written) classifierModified_ = false;
    Changed();
}

void ClassifierWindow::SaveAs() {
    // Copies are kept because the fields change one by one below, while the rename requests and
    // the test for a shared set need the names as they were.
    const std::string oldName = edits_.name, oldTrain = trainSetName_, oldEval = evalSetName_;
    const std::string file = desktop_.SaveFileName(ClassifierSaveDialog(oldName));
    if (file.empty()) return;
    const bool image = mode_ == ImageMode;
    const std::string rename = image ? "cis_rename " : "cfs_rename ";
    bool written = false;
    try {
        WriteClassifier(file, written);
        // The server objects are renamed along with the file because their names are built from
        // the classifier's name: saving n.bpn as m.bpn turns "__train_cfs_for_n.bpn" into
        // "__train_cfs_for_m.bpn". Each field is updated only after its own rename has succeeded,
        // so it still names an existing object if a later request fails.
        Ask("bpn_rename " + QuoteWord(oldName) + " " + QuoteWord(file));
        edits_.name = file;
        // Only a separate evaluation set is renamed here. A shared one is renamed once, as the
        // training set, and both fields then take that name.
        if (!oldEval.empty() && oldEval != oldTrain) {
            const std::string eval = (image ? "__eval_cis_for_" : "__eval_cfs_for_") + file;
            Ask(rename + QuoteWord(oldEval) + " " + QuoteWord(eval));
            evalSetName_ = eval;
        }
        // No training set: nothing to rename.
        if (!oldTrain.empty()) {
            const std::string train = (image ? "__train_cis_for_" : "__train_cfs_for_") + file;
            Ask(rename + QuoteWord(oldTrain) + " " + QuoteWord(train));
            trainSetName_ = train;
            if (oldTrain == oldEval) evalSetName_ = train;
        }
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    caption_ = RenamedCaption(file, "   ", caption_);
    if (written) classifierModified_ = false;
    Changed();
}

// --- The net made anew, re-initialised, and the feature selection

void ClassifierWindow::ClearPlot() {
    plot_ = Plot::Cleared;
    // The counter also rises when plot_ keeps its value, so a redraw can be told apart from no
    // change.
    ++plotVersion_;
}

// Forgets the results of the previous net. An empty currentEpoch makes StartClicked count from 0,
// and the stale flag makes the evaluation tab ask again.
void ClassifierWindow::AfterNetMade() {
    Edits& e = edits_;
    e.maxError = e.meanError = e.currentEpoch = e.maxEvalError = e.meanEvalError = e.missClass = e.lowConfs = "";
    // A run in progress keeps Start off until it has returned.
    states_.start = !Running();
    states_.maxNrEpochs = states_.evalEpochs = true;
    detailsStale_ = true;
    ClearPlot();
    epoch_ = 0;
}

// A net's sizes are fixed when it is made, so a change means deleting it and creating another
// under the same name. The delete must come first, as the name is used again. What the old net had
// learnt is lost.
void ClassifierWindow::ResizeClicked() {
    try {
        Ask("bpn_delete " + Bpn());
        if (mode_ == ImageMode) {
            // The pixel range is fetched from the current training set, which may have been
            // replaced since the last net was made.
            edits_.minPixel = Trim(Ask("cis_getminpixel " + QuoteWord(trainSetName_)));
            edits_.maxPixel = Trim(Ask("cis_getmaxpixel " + QuoteWord(trainSetName_)));
            Ask("bpn_createimageclassifier " + Bpn() + " " + edits_.imageType + " " + edits_.nrInputs + " " +
                edits_.size1 + " " + edits_.size2 + " " + edits_.nrClasses + " " + biasNodes_.text + " " +
                edits_.minPixel + " " + edits_.maxPixel);
        } else {
            // The number of inputs is not passed here, unlike for images: the server has the
            // training set, whose selection must therefore be set beforehand, as SelectClicked
            // does.
            Ask("bpn_createfeatureclassifier " + Bpn() + " " + QuoteWord(trainSetName_) + " " + edits_.size1 + " " +
                edits_.size2 + " " + biasNodes_.text);
        }
        Ask("bpn_setnamelearnset " + Bpn() + " " + InDoubleQuotes(edits_.trainName));
        // Reached only if no request was refused, so after a failure the resize stays on offer.
        states_.resize = false;
        states_.trainingTab = true;
        AfterNetMade();
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassifierWindow::ResetClicked() {
    try {
        // Keeps the net and its sizes and gives only the range for the new starting values, -0.1
        // to 0.1 after AcceptOptClicked.
        Ask("bpn_reset " + Bpn() + " " + edits_.minReset + " " + edits_.maxReset);
        AfterNetMade();
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassifierWindow::SizeChanged() {
    states_.resize = true;
    Changed();
}

void ClassifierWindow::SizeLeft() { desktop_.GetShell().ShowStatus("resize to continue"); }

// The reverse of CheckBySelection: one character per item, so three items with only the second
// checked give "010". An item without a flag counts as unchecked, which keeps the length equal to
// the item list.
std::string ClassifierWindow::Selection(const CheckListBoxModel& list) const {
    std::string selection;
    for (std::size_t i = 0; i < list.items.size(); ++i) selection += i < list.checked.size() && list.checked[i] ? '1' : '0';
    return selection;
}

void ClassifierWindow::SelectClicked() {
    const std::string selection = Selection(select_);
    const auto checked = std::count(selection.begin(), selection.end(), '1');
    // Refused before anything is sent or marked as modified, because a net needs at least one
    // input.
    if (checked == 0) return desktop_.GetShell().ShowError("select one or more features");
    trainSetModified_ = true;
    try {
        // Both sets must carry the new selection before ResizeClicked, which makes the feature net
        // from the training set.
        Ask("cfs_setselecttab " + QuoteWord(trainSetName_) + " " + selection);
        Ask("cfs_setselecttab " + QuoteWord(evalSetName_) + " " + selection);
        // The net has one input per checked feature, so "1101" gives 3.
        edits_.nrInputs = std::to_string(checked);
        ResizeClicked();
        states_.select = false;
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassifierWindow::MarkAllClicked() {
    select_.checked.assign(select_.items.size(), true);
    // The change is only in the list so far; Select is enabled because the sets and the net follow
    // when SelectClicked runs.
    states_.select = true;
    Changed();
}

void ClassifierWindow::UnmarkAllClicked() {
    select_.checked.assign(select_.items.size(), false);
    states_.select = true;
    Changed();
}

void ClassifierWindow::FeatureChecked(std::size_t item, bool checked) {
    // Flags may be fewer than items, so the list is filled up with unchecked entries before the
    // one item is written.
    select_.checked.resize(select_.items.size(), false);
    if (item < select_.checked.size()) select_.checked[item] = checked;
    states_.select = true;
    Changed();
}

void ClassifierWindow::SelectScriptClicked() {
    const auto files =
        desktop_.OpenFileNames({{"Korvane script (*.qzs)", "*.qzs"}, {"All files (*.*)", "*.*"}}, edits_.scriptName);
    if (!files.empty()) edits_.scriptName = files.front();
    Changed();
}

// --- Closing

void ClassifierWindow::CloseClicked() { WriteSettings(); }

// False keeps the window open. A run must refuse it, since RunTraining and RunOptimiser handle
// events in mid-loop and go on using this window's members afterwards.
bool ClassifierWindow::CloseQuery() {
    if (Running()) return false;
    if (!classifierModified_) return true;
    switch (desktop_.Confirm("save classifier: " + edits_.name, true)) {
        case EditorPrompts::Answer::Cancel:
            return false;
        case EditorPrompts::Answer::Yes:
            try {
                bool written = false;
                WriteClassifier(edits_.name, written);
            } catch (const EServerInterface& e) {
                // The classifier goes with the window: a failed save keeps it.
                desktop_.GetShell().ShowError(e.what());
                return false;
            }
            break;
        case EditorPrompts::Answer::No:
            break;
    }
    // Cleared after No as well, so that a second query for the same close does not ask again.
    classifierModified_ = false;
    return true;
}

// Removes from the server what this window owns. A shared set is skipped by the first test and
// deleted once as the training set; each name is emptied after its delete, so it cannot be used
// again.
void ClassifierWindow::Destroyed() {
    const std::string prefix = mode_ == ImageMode ? "cis_" : "cfs_";
    try {
        Ask("bpn_delete " + Bpn());
        if (!evalSetName_.empty() && evalSetName_ != trainSetName_) Ask(prefix + "delete " + QuoteWord(evalSetName_));
        evalSetName_.clear();
        if (!trainSetName_.empty()) Ask(prefix + "delete " + QuoteWord(trainSetName_));
        trainSetName_.clear();
    } catch (const std::exception& e) {
        desktop_.GetShell().ShowError(e.what());
    }
}

}  // namespace Korvane
