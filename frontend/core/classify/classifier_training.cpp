// The classifier window's training loop with its error history, the evaluation details and the
// classification of the second image.
#include <algorithm>

#include "frontend/core/classify/class_rules.h"
#include "frontend/core/classify/classifier_window.h"
#include "frontend/core/graph/graph.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// The name of a server variable: the classify request fills it, GetArrayStr reads it back, and
// RemoveVar drops it at the end.
constexpr const char* kOutputArray = "&$__tmpBPNvarTab";
// The script is loaded under this fixed name for one feature classification and removed after it.
constexpr const char* kClassifyScript = "__iscriptBPN_CFS";

}  // namespace

// The order matters on the training tab: TrainingTabShown clears the plot first, and DrawHistory
// then puts the curves back if a run has ever started. Before that the plot stays cleared.
void ClassifierWindow::ShowTab(Tab tab) {
    tab_ = tab;
    if (tab == TrainingTab) TrainingTabShown();
    if (tab == EvalTab) EvalTabShown();
    // The page control's change: the history again.
    try {
        DrawHistory();
    } catch (const EConvertError& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassifierWindow::DrawHistory() {
    if (!historyValid_) return;
    // Called only for its exception. A maximum that is not a finite number is thrown to the caller
    // before plot_ changes, so an entry that cannot be drawn does not replace the present plot.
    FiniteNumber(edits_.maxHisError);
    plot_ = Plot::History;
    ++plotVersion_;
}

void ClassifierWindow::Paint(PlotCanvas& box) {
    if (plot_ == Plot::Cleared) {
        ClearGraph(box);
    } else if (plot_ == Plot::History) {
        const double maxY = FiniteNumber(edits_.maxHisError);
        // The counters are 64 bits wide because a run adds whole cycles and may pass the 32-bit
        // range; the drawing call takes 32 bits.
        const auto clamp32 = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX)); };
        DrawTwoCurves(box, clamp32(epoch_), clamp32(maxEpochs_), clamp32(evalEpochs_), 10, 0.0, maxY, maxY / 5,
                      trainErrors_, evalErrors_);
    }
}

void ClassifierWindow::UpdateHistoryClicked() {
    try {
        DrawHistory();
    } catch (const EConvertError& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassifierWindow::TrainingTabShown() { ClearPlot(); }

// Checks the input, fixes the limits of the run, sizes the history and then trains inside this
// call. A refused start returns before any button or counter has changed.
void ClassifierWindow::StartClicked() {
    Shell& shell = desktop_.GetShell();
    if (Running()) return;
    if (trainSetName_.empty()) return shell.ShowError("no train file specified");
    // A run goes on from the epoch shown, so Start after Stop continues; AfterNetMade empties the
    // field and thereby starts from 0.
    const std::int64_t epoch = std::max(0, IntOr(edits_.currentEpoch, 0));
    const std::int64_t maxEpochs = IntOr(edits_.maxNrEpochs, 0);
    const std::int64_t evalEpochs = IntOr(edits_.evalEpochs, 10000);
    if (evalEpochs < 1) return shell.ShowError(kEvalEpochsMessage);
    // One point for epoch 0 and one per cycle that starts below the limit.
    const std::int64_t points = std::max<std::int64_t>(0, (maxEpochs + evalEpochs - 1) / evalEpochs) + 1;
    // For 1000 epochs in steps of 300 there are (1000 + 299) / 300 = 4 cycles, so 5 points. The
    // limit is tested before the arrays are resized, as a tiny step with a huge maximum would ask
    // for too much memory.
    if (points > kMaxHistoryPoints) {
        return shell.ShowError("max nr epochs / evaluation epochs gives more than " +
                               std::to_string(kMaxHistoryPoints) + " history points");
    }
    epoch_ = epoch;
    maxEpochs_ = maxEpochs;
    evalEpochs_ = evalEpochs;
    // Both fields are locked during the run, because the counters and the history size were worked
    // out from their present values.
    states_.maxNrEpochs = states_.evalEpochs = false;
    // Resizing keeps the earlier points, so a continued run adds to its curve; only new places are
    // filled with 0.
    trainErrors_.resize(static_cast<std::size_t>(points), 0.0);
    evalErrors_.resize(static_cast<std::size_t>(points), 0.0);
    stopRequested_ = false;
    states_.stop = true;
    states_.start = states_.reset = states_.close = false;
    edits_.className.clear();
    edits_.classId.clear();
    edits_.confidence.clear();
    classifierModified_ = true;
    historyValid_ = true;
    bool finished = false;
    {
        const ScopedFlag running(training_);
        try {
            RunTraining();
            // Also reached after Stop, which ends RunTraining normally. Only an exception leaves
            // the flag false.
            finished = true;
        } catch (const std::exception& e) {
            // A refused request, or a number that is none: the run ends with the message shown.
            shell.ShowError(e.what());
        }
    }
    states_.stop = false;
    states_.start = states_.reset = states_.close = true;
    if (finished) detailsStale_ = true;
    Changed();
}

void ClassifierWindow::RunTraining() {
    const bool image = mode_ == ImageMode;
    // Starts far above a usual stop error, so that the first cycle is not prevented before an
    // error has been measured.
    double meanError = 100000.0;
    // A start at the limit would do no cycle, so the count goes back to 0 while the net keeps what
    // it has learnt.
    if (epoch_ == maxEpochs_) epoch_ = 0;
    // The last point already filled: at epoch 600 with steps of 300 this is 2, and the next cycle
    // writes point 3.
    std::int64_t k = epoch_ / evalEpochs_;
    const auto last = static_cast<std::int64_t>(trainErrors_.size()) - 1;
    // The stop error is read anew for each cycle, as are learn rate and momentum below, so changes
    // made during a run take effect at the next one.
    while (epoch_ < maxEpochs_ && !stopRequested_ && FiniteNumber(edits_.stopError) < meanError) {
        std::string answer = Ask(std::string(image ? "bpn_traincis " : "bpn_traincfs ") + Bpn() + " " +
                                 QuoteWord(trainSetName_) + " " + edits_.evalEpochs + " " + edits_.learnRate + " " +
                                 edits_.momentum);
        Changed();
        // Here StopClicked can run. The cycle still finishes its counting and evaluation before
        // the loop condition sees the flag.
        desktop_.ProcessEvents();
        epoch_ += evalEpochs_;
        edits_.currentEpoch = std::to_string(epoch_);
        edits_.maxError = RemoveFirstWord(answer);
        edits_.meanError = RemoveFirstWord(answer);
        meanError = FiniteNumber(edits_.meanError);
        // The index is held at the last point, so an epoch count that does not fit the step cannot
        // write past the arrays.
        k = std::min(k + 1, last);
        trainErrors_[static_cast<std::size_t>(k)] = meanError;
        Changed();
        desktop_.ProcessEvents();
        if (!evalSetName_.empty()) {
            std::string report = Ask(std::string(image ? "bpn_evaluatecis " : "bpn_evaluatecfs ") + Bpn() + " " +
                                     QuoteWord(evalSetName_) + " " + edits_.lowConfidence + " NoDetails");
            edits_.maxEvalError = RemoveFirstWord(report);
            edits_.meanEvalError = RemoveFirstWord(report);
            edits_.missClass = RemoveFirstWord(report);
            edits_.lowConfs = RemoveFirstWord(report);
            evalErrors_[static_cast<std::size_t>(k)] = FiniteNumber(edits_.meanEvalError);
            Changed();
            desktop_.ProcessEvents();
        }
        // True only after the first cycle of a run in steps of 1. Epoch 0 has no measurement of
        // its own, so it takes the first one, and the curve does not rise from 0.
        if (epoch_ == 1) {
            trainErrors_[0] = trainErrors_[1];
            evalErrors_[0] = evalErrors_[1];
        }
        DrawHistory();
        Changed();
    }
}

void ClassifierWindow::StopClicked() {
    // Start comes back when the cycle in progress has returned.
    stopRequested_ = true;
    Changed();
}

// --- Evaluation details

void ClassifierWindow::EvalTabShown() {
    // Evaluates again only if the net, a set or a run has changed things since; otherwise the grid
    // is kept.
    if (detailsStale_) EvalClicked();
}

void ClassifierWindow::EvalClicked() {
    const bool image = mode_ == ImageMode;
    try {
        std::string report = Ask(std::string(image ? "bpn_evaluatecis " : "bpn_evaluatecfs ") + Bpn() + " " +
                                 QuoteWord(evalSetName_) + " " + edits_.lowConfidence + " " + evalDetails_.text);
        // The first line holds the four totals and must come off first; what remains is one line
        // per listed image.
        std::string counts = RemoveFirstLineRaw(report);
        edits_.maxEvalError = RemoveFirstWord(counts);
        edits_.meanEvalError = RemoveFirstWord(counts);
        edits_.missClass = RemoveFirstWord(counts);
        edits_.lowConfs = RemoveFirstWord(counts);
        const std::vector<std::string> classes = ClassNamesByIndex(Ask(SetCmd("getclasstab") + QuoteWord(evalSetName_)));
        const bool high = evalDetails_.text == "HighDetails";
        std::vector<std::string> heading = {"expected", "result", "confidence", "image index"};
        if (high) heading.insert(heading.end(), classes.begin(), classes.end());
        evalGrid_.SetHeading(heading);
        evalGrid_.Clear();
        // The listed images are the misclassified and the low-confidence ones, so 3 and 2 give 5
        // rows. The sum is made in 64 bits, as two large 32-bit counts could overflow.
        const std::int64_t rows =
            std::max(0, IntOr(edits_.missClass, 0)) + std::int64_t{std::max(0, IntOr(edits_.lowConfs, 0))};
        if (rows > 0) {
            // The rows that came: a detail level that sends none leaves one empty row.
            const std::vector<std::string> lines = RecordLines(report, rows);
            evalGrid_.SetRowCount(static_cast<int>(lines.size()));
            for (std::size_t r = 0; r < lines.size(); ++r) {
                // Row 0 is the heading, so the records start at row 1.
                const int row = static_cast<int>(r) + 1;
                std::string words = lines[r];
                evalGrid_.Cell(row, 0) = ClassNameAt(classes, StrToInt(RemoveFirstWord(words)));
                evalGrid_.Cell(row, 1) = ClassNameAt(classes, StrToInt(RemoveFirstWord(words)));
                evalGrid_.Cell(row, 2) = RemoveFirstWord(words);
                evalGrid_.Cell(row, 3) = RemoveFirstWord(words);
                if (high) {
                    // One word between the image index and the values per class is not shown;
                    // without dropping it the class columns would be shifted by one.
                    RemoveFirstWord(words);
                    for (int column = 4; column < evalGrid_.ColumnCount(); ++column) {
                        evalGrid_.Cell(row, column) = RemoveFirstWord(words);
                    }
                }
            }
            detailsStale_ = lines.empty();
        } else {
            // Asked for again the next time the tab is shown.
            detailsStale_ = true;
        }
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
    }
    Changed();
}

void ClassifierWindow::ExtractClicked() {
    Shell& shell = desktop_.GetShell();
    if (edits_.extractImage.empty()) return shell.ShowError("empty field for extract image name");
    try {
        const int row = evalGrid_.Selected();
        // The image is addressed by the expected class and the image index of the selected row,
        // which are columns 0 and 3 of EvalClicked's grid.
        Ask(SetCmd("getimage") + QuoteWord(evalSetName_) + " " + edits_.extractImage + " " + evalGrid_.Cell(row, 0) +
            " " + evalGrid_.Cell(row, 3));
        desktop_.DisplayImage(edits_.extractImage, true);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

// --- Classification

void ClassifierWindow::ClassifyClicked() {
    Shell& shell = desktop_.GetShell();
    const std::string image = desktop_.SecondImageName();
    if (image.empty()) return shell.ShowError("use 2nd selected to select image");
    try {
        std::string answer;
        if (mode_ == ImageMode) {
            answer = Ask("BPN_ClassifyImageOutputTab " + Bpn() + " " + image + " " + kOutputArray);
        } else {
            // The script must be on the server before the classify request names it.
            Ask(ScriptLoadRequest(desktop_.ServerOnThisMachine(), kClassifyScript, edits_.scriptName));
            const std::string selection = Trim(Ask("cfs_getselecttab " + QuoteWord(trainSetName_)));
            answer = Ask("BPN_ClassifySelectedFeaturesOutputTab " + Bpn() + " " + image + " " + kClassifyScript + " " +
                         selection + " " + kOutputArray);
        }
        // Taken at once, because the requests that follow would put their own times in place of
        // the classification's; it is shown again at the end.
        const std::string kept = desktop_.ShownExecTime();
        if (mode_ == FeatureMode) Ask(std::string("removescript ") + kClassifyScript);
        edits_.confidence = GetFirstWord(answer);
        std::string outputs = Ask(std::string("GetArrayStr ") + kOutputArray);
        const std::int32_t count = IntOr(RemoveFirstWord(outputs), 1);
        // No more rows than the pairs that came.
        const auto pairs = static_cast<std::int64_t>(std::count(outputs.begin(), outputs.end(), '('));
        // The count sent is limited by the pairs found: a count of 5 with 3 pairs gives 3 rows. At
        // least one row always remains, so the cells read below exist.
        const int c = static_cast<int>(std::clamp<std::int64_t>(count, 1, std::max<std::int64_t>(1, pairs)));
        classifyGrid_.Clear();
        classifyGrid_.SetRowCount(c);
        std::vector<std::string> names;
        if (!trainSetName_.empty()) {
            std::string table = Ask(SetCmd("getclasstab") + QuoteWord(trainSetName_));
            RemoveFirstWord(table);
            // After its leading word the table has two words per class, of which only the first,
            // the name, is kept.
            for (int i = 0; i < c; ++i) {
                names.push_back(RemoveFirstWord(table));
                RemoveFirstWord(table);
            }
        } else {
            names.assign(static_cast<std::size_t>(c), "<no name information>");
        }
        for (int row = 1; row <= c; ++row) {
            std::string x, y;
            ParseCoordStrings(outputs, x, y);
            classifyGrid_.Cell(row, 1) = x;
            // The name is looked up by the class number in the pair, not by the row, so the pairs
            // may come in any order.
            classifyGrid_.Cell(row, 0) = ClassNameAt(names, IntOr(x, 0));
            classifyGrid_.Cell(row, 2) = y;
        }
        // The first pair supplies the class shown in the fields.
        edits_.classId = classifyGrid_.Cell(1, 1);
        edits_.className = classifyGrid_.Cell(1, 0);
        Ask(std::string("RemoveVar ") + kOutputArray);
        shell.ShowExecTime(kept);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

}  // namespace Korvane
