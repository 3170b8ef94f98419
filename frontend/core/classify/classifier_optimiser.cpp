// The classifier window's genetic optimiser: one generation per request, the best values shown
// after each, and Accept making the net of the best result and training it.
#include <algorithm>

#include "frontend/core/classify/class_rules.h"
#include "frontend/core/classify/classifier_window.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"

namespace Korvane {

// Refuses before touching any state when a run is in progress, no training set is loaded, or
// feature mode has no feature checked. After that the whole optimisation runs inside this call,
// and the buttons change back only once RunOptimiser has returned or thrown.
void ClassifierWindow::StartOptClicked() {
    Shell& shell = desktop_.GetShell();
    if (Running()) return;
    if (trainSetName_.empty()) return shell.ShowError("no train file specified");
    std::string selection;
    if (mode_ == FeatureMode) {
        selection = Selection(selectOpt_);
        if (selection.find('1') == std::string::npos) return shell.ShowError("select one or more features");
    }
    stopRequested_ = false;
    states_.stopOpt = true;
    states_.acceptOpt = states_.startOpt = states_.close = false;
    Edits& e = edits_;
    e.hidden1Best = e.hidden2Best = e.learnRateBest = e.momentumBest = e.error = "";
    e.generationNr = "1";
    e.bestFeatures.clear();
    const bool image = mode_ == ImageMode;
    // Chosen by the same flag as the create request below, so the optimiser removed at the end is
    // of the kind that was made.
    const std::string remove = image ? "bpn_deleteimageoptimizer" : "bpn_deletefeatureoptimizer";
    {
        // The inner block limits the flag to the run itself: it is released, also on an exception,
        // before the buttons come back and the optimiser is deleted.
        const ScopedFlag running(optimising_);
        try {
            std::vector<std::string> names;
            const std::string operands = e.popSize + " " + e.nrEpochs + " " + e.lowConfOpt + " " +
                                         QuoteWord(trainSetName_) + " " + QuoteWord(evalSetName_) + " " +
                                         e.hidden1Low + " " + e.hidden1High + " " + e.hidden2Low + " " + e.hidden2High +
                                         " " + e.learnRateLow + " " + e.learnRateHigh + " " + e.momentumLow + " " +
                                         e.momentumHigh;
            if (image) {
                Ask("bpn_createimageoptimizer " + operands);
            } else {
                std::string table = Ask("cfs_getfeaturenametab " + QuoteWord(trainSetName_));
                // The first word is dropped, then words come in pairs of which the first is the
                // name: "2 area x length y" gives area and length. The order matters, as
                // RunOptimiser matches names to selection characters by position.
                RemoveFirstWord(table);
                while (!Trim(table).empty()) {
                    names.push_back(RemoveFirstWord(table));
                    RemoveFirstWord(table);
                }
                Ask("bpn_createfeatureoptimizer " + operands + " " + selection);
            }
            RunOptimiser(names);
        } catch (const EServerInterface& error) {
            shell.ShowError(error.what());
        }
    }
    states_.stopOpt = false;
    states_.startOpt = states_.acceptOpt = states_.close = true;
    // The optimiser goes with its run, also after an error.
    try {
        Ask(remove);
    } catch (const EServerInterface& error) {
        shell.ShowError(error.what());
    }
    Changed();
}

// Asks for one generation per pass instead of all at once, so the best values can be shown and a
// stop noticed in between. With a maximum of 0 no request is made.
void ClassifierWindow::RunOptimiser(const std::vector<std::string>& names) {
    const bool image = mode_ == ImageMode;
    Edits& e = edits_;
    const std::int32_t generations = IntOr(e.maxGen, 0);
    for (std::int32_t i = 1; i <= generations && !stopRequested_; ++i) {
        std::string answer = Ask(std::string(image ? "bpn_imageoptimize 1 " : "bpn_featureoptimize 1 ") + e.minError +
                                 " " + e.deltaError + " " + e.microP);
        // Each call takes a word off the front of the answer, so these lines must keep the order
        // in which the server sends the values.
        e.error = RemoveFirstWord(answer);
        e.hidden1Best = RemoveFirstWord(answer);
        e.hidden2Best = RemoveFirstWord(answer);
        e.learnRateBest = RemoveFirstWord(answer);
        e.momentumBest = RemoveFirstWord(answer);
        if (!image) {
            bestSelection_ = RemoveFirstWord(answer);
            e.bestFeatures.clear();
            // Position f in the selection stands for names[f]: "101" with a, b and c lists a and
            // c. The shorter of the two ends the loop.
            for (std::size_t f = 0; f < names.size() && f < bestSelection_.size(); ++f) {
                if (bestSelection_[f] == '1') e.bestFeatures += names[f] + " \n";
            }
        }
        e.generationNr = std::to_string(i);
        Changed();
        // Lets StopOptClicked run while this loop is still on the stack; its flag is then seen by
        // the loop condition before the next generation.
        desktop_.ProcessEvents();
    }
}

void ClassifierWindow::StopOptClicked() {
    // Start and Accept come back when the generation in progress has returned.
    stopRequested_ = true;
    Changed();
}

void ClassifierWindow::AcceptOptClicked() {
    if (Running()) return;
    Edits& e = edits_;
    // The best values go through the window's ordinary fields, because ResizeClicked and
    // StartClicked build their requests from those.
    e.size1 = e.hidden1Best;
    e.size2 = e.hidden2Best;
    e.learnRate = e.learnRateBest;
    e.momentum = e.momentumBest;
    e.minReset = "-0.1";
    e.maxReset = "0.1";
    biasNodes_.text = "NoBias";
    const auto at = std::find(biasNodes_.items.begin(), biasNodes_.items.end(), biasNodes_.text);
    // Text and index are set together; -1 marks a text that is not among the items.
    biasNodes_.itemIndex = at == biasNodes_.items.end() ? -1 : static_cast<int>(at - biasNodes_.items.begin());
    states_.resize = true;
    if (mode_ == FeatureMode) {
        // SelectClicked works from the check boxes, so they must show the best selection first.
        CheckBySelection(select_, bestSelection_);
        SelectClicked();
    }
    try {
        // Sent ahead of ResizeClicked, so the net that is trained is made after it. A refusal is
        // shown and the steps below still run.
        Ask("InitRandomGen 1");
    } catch (const EServerInterface& error) {
        desktop_.GetShell().ShowError(error.what());
    }
    ResizeClicked();
    ShowTab(TrainingTab);
    StartClicked();
}

void ClassifierWindow::MarkAllOptClicked() {
    selectOpt_.checked.assign(selectOpt_.items.size(), true);
    Changed();
}

void ClassifierWindow::UnmarkAllOptClicked() {
    selectOpt_.checked.assign(selectOpt_.items.size(), false);
    Changed();
}

void ClassifierWindow::OptFeatureChecked(std::size_t item, bool checked) {
    // Brings the flags to the length of the item list first, so a valid item can be written; an
    // index past the list is ignored.
    selectOpt_.checked.resize(selectOpt_.items.size(), false);
    if (item < selectOpt_.checked.size()) selectOpt_.checked[item] = checked;
    Changed();
}

}  // namespace Korvane
