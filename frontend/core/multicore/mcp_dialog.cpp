/*
 * Mirrors the server's multi-core settings in edit and list models and runs its calibration
 * benchmarks. Every exchange is a text request through Ask, whose answer is shown as it comes or
 * split into words. Runs are synchronous loops that call processMessages_ before each request, so
 * a second click arrives as a nested call while the first is still on the stack. The button
 * captions tell such a call that a run is active, the abort flags end the loop, and runs_ keeps
 * the Done button off until the last run has cleaned up.
 */
#include "frontend/core/multicore/mcp_dialog.h"

#include <algorithm>
#include <exception>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

// A list shows the server's word: its item when it has one.
void ShowInList(ComboBoxModel& list, const std::string& text) {
    // A word that is not in the list still appears as text, with itemIndex -1 for no selection.
    const auto found = std::find(list.items.begin(), list.items.end(), text);
    list.itemIndex = found == list.items.end() ? -1 : static_cast<int>(found - list.items.begin());
    list.text = text;
}

// Runs the work, then the clean-up, also when the work fails; a failure of the work wins over
// one of the clean-up.
template <class Work, class CleanUp>
void WithCleanUp(Work&& work, CleanUp&& cleanUp) {
    try {
        work();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            cleanUp();
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    // This call stands outside the try block, so a clean-up that throws here is not caught and run
    // a second time.
    cleanUp();
}

}  // namespace

McpDialog::McpDialog(TInitFile& ini, RequestLink& requests, std::function<void()> processMessages)
    : ini_(ini), requests_(requests), processMessages_(std::move(processMessages)) {}

void McpDialog::Show() {
    ini_.ReadComboBox(nested, kSection, "nested");
    ini_.ReadComboBox(enabled, kSection, "enabled");
}

void McpDialog::RefreshClicked() {
    // Setting an edit to another text runs its change handler, which sends the value back.
    const auto set = [](EditModel& edit, const std::string& text, auto&& changed) {
        // Equal text returns early, so a refresh that finds nothing new sends no Set commands back
        // to the server.
        if (edit.text == text) return;
        edit.text = text;
        changed(text);
    };
    const auto quiet = [](const std::string&) {};
    set(nrOfCores, Ask("GetNrCores"), quiet);
    set(nrOfThreads, Ask("GetNrThreads"), [this](const std::string& t) { ThreadsEdited(t); });
    set(affinityMask, Ask("GetAffinityMask"), [this](const std::string& t) { AffinityMaskEdited(t); });
    ShowInList(nested, Ask("GetNestedParallel"));
    ShowInList(enabled, Ask("GetAutoMultiCore"));
    set(threshold, Ask("GetMCPThreshold"), quiet);
    set(imageSize, Ask("GetMCPImageSize"), [this](const std::string& t) { ImageSizeEdited(t); });
    set(gain, Ask("GetMCPGain"), [this](const std::string& t) { GainEdited(t); });
    // The table is fetched only while the advanced part is on; AdvancedClicked loads it when that
    // is switched on later.
    if (advanced) LoadCalibTable();
}

// The answer is one line of words: the row count, then four words per row in column order. For "2
// a 1 2 3 b 4 5 6" the second row becomes b, 4, 5, 6. A count that is not a number gives an empty
// table, and the clamp bounds the allocation whatever count is announced.
void McpDialog::LoadCalibTable() {
    std::string answer = Ask("GetMCPCalibTab");
    const std::int64_t n = std::clamp<std::int64_t>(StrToIntDef(RemoveFirstWord(answer), 0), 0, kMaxTableRows);
    table_.assign(static_cast<std::size_t>(n), TableRow{});
    for (auto& row : table_) {
        for (auto& cell : row) cell = RemoveFirstWord(answer);
    }
    // A shorter table pulls the current row back to its last row; an empty one gives 0, which the
    // row methods still reject by their range checks.
    currentRow_ = std::clamp(currentRow_, 0, std::max(0, static_cast<int>(table_.size()) - 1));
}

void McpDialog::ThreadsEdited(const std::string& text) {
    nrOfThreads.text = text;
    if (!text.empty()) Ask("SetNrThreads " + text);
}

void McpDialog::AffinityMaskEdited(const std::string& text) {
    affinityMask.text = text;
    if (!text.empty()) Ask("SetAffinityMask " + text);
}

void McpDialog::ImageSizeEdited(const std::string& text) {
    imageSize.text = text;
    if (!text.empty()) Ask("SetMCPImageSize " + text);
}

void McpDialog::GainEdited(const std::string& text) {
    gain.text = text;
    if (!text.empty()) Ask("SetMCPGain " + text);
}

void McpDialog::NestedChosen(const std::string& text) {
    ShowInList(nested, text);
    Ask("SetNestedParallel " + text);
}

void McpDialog::EnabledChosen(const std::string& text) {
    ShowInList(enabled, text);
    Ask("SetAutoMultiCore " + text);
}

void McpDialog::AdvancedClicked(bool checked) {
    advanced = checked;
    if (checked) LoadCalibTable();
}

// The caption is the state of the run: "Calibrate" when idle, "Abort" while running, "Aborting"
// once a stop was asked for. A click in a state other than idle only sets the flag and returns;
// the outer loop sees it at its next check, after any request already under way.
void McpDialog::CalibrateClicked() {
    std::int64_t n = StrToIntDef(autoMcpRepeat.text, 1);
    if (calibrateCaption_ != "Calibrate") {
        calibrateAbort_ = true;
        calibrateCaption_ = "Aborting";
        processMessages_();
        return;
    }
    const std::int64_t count = n;
    calibrateCaption_ = "Abort";
    calibrateAbort_ = false;
    doneEnabled_ = false;
    last.text = threshold.text;
    // A high starting value lets the first ordinary result become the minimum.
    threshold.text = "100000000";
    ++runs_;
    WithCleanUp(
        [&] {
            while (!calibrateAbort_ && n > 0) {
                processMessages_();
                // Checked again because the abort click may have come in during processMessages_
                // just above.
                if (!calibrateAbort_) {
                    const std::int32_t t = StrToInt(Ask("CalibAutoMCP " + nrOfThreads.text + " " + gain.text));
                    // The threshold edit holds the smallest result so far, and last holds the
                    // value it replaced or a result that was no better. Results 5000, 7000, 4000
                    // give threshold 5000, 5000, 4000 and last 100000000, 7000, 5000.
                    if (t < StrToInt(threshold.text)) {
                        last.text = threshold.text;
                        threshold.text = std::to_string(t);
                    } else {
                        last.text = std::to_string(t);
                    }
                }
                --n;
                autoMcpRepeat.text = std::to_string(n);
            }
        },
        [&] {
            --runs_;
            calibrateAbort_ = true;
            calibrateCaption_ = "Calibrate";
            // The edit counted down during the run, so the number of rounds asked for is put back.
            autoMcpRepeat.text = std::to_string(count);
            // A calibration and an optimisation can overlap through processMessages_, so only the
            // one that finishes last enables the button again.
            doneEnabled_ = runs_ == 0;
            Ask("SetMCPThreshold " + threshold.text);
        });
}

// The row is checked against the table as it is now, since events handled between requests may
// have reloaded it with fewer rows. The row also becomes the current one, so a full pass leaves
// the last optimised row selected.
void McpDialog::OptimizeRow(int row) {
    if (row < 0 || row >= static_cast<int>(table_.size())) return;
    currentRow_ = row;
    TableRow& cells = table_[static_cast<std::size_t>(row)];
    std::string answer = Ask("calibmcpop " + cells[OperatorColumn]);
    cells[BestColumn] = RemoveFirstWord(answer);
    cells[LastColumn] = RemoveFirstWord(answer);
    cells[DefaultColumn] = RemoveFirstWord(answer);
}

void McpDialog::Optimize(bool allRows) {
    // A reference, so the one body below drives whichever button was clicked, in the clean-up as
    // well.
    std::string& caption = allRows ? optimizeAllCaption_ : optimizeCaption_;
    const char* idle = allRows ? "Optimize All" : "Optimize";
    std::int64_t n = StrToIntDef(repeat.text, 1);
    if (caption != idle) {
        optimizeAbort_ = true;
        caption = "Aborting";
        processMessages_();
        return;
    }
    const std::int64_t count = n;
    caption = "Abort";
    optimizeAbort_ = false;
    doneEnabled_ = false;
    ++runs_;
    WithCleanUp(
        [&] {
            while (!optimizeAbort_ && n > 0) {
                const int first = allRows ? 0 : currentRow_;
                const int end = allRows ? static_cast<int>(table_.size()) : currentRow_ + 1;
                // The flag is tested for each row too, so an abort does not wait for the rest of
                // the table.
                for (int row = first; row < end && !optimizeAbort_; ++row) {
                    processMessages_();
                    if (!optimizeAbort_) OptimizeRow(row);
                }
                --n;
                repeat.text = std::to_string(n);
            }
        },
        [&] {
            --runs_;
            caption = idle;
            repeat.text = std::to_string(count);
            doneEnabled_ = runs_ == 0;
        });
}

void McpDialog::SendRow(int row) {
    if (row < 0 || row >= static_cast<int>(table_.size())) return;
    const TableRow& cells = table_[static_cast<std::size_t>(row)];
    Ask("setmcpopvals " + cells[OperatorColumn] + " " + cells[BestColumn] + " " + cells[LastColumn] + " " +
        cells[DefaultColumn]);
}

void McpDialog::SetClicked() { SendRow(currentRow_); }

void McpDialog::DefaultClicked() {
    // Needed although SendRow checks as well, because the cells are indexed here first.
    if (currentRow_ < 0 || currentRow_ >= static_cast<int>(table_.size())) return;
    TableRow& cells = table_[static_cast<std::size_t>(currentRow_)];
    cells[BestColumn] = cells[DefaultColumn];
    SendRow(currentRow_);
}

void McpDialog::ZerosClicked() {
    for (int row = 0; row < static_cast<int>(table_.size()); ++row) {
        table_[static_cast<std::size_t>(row)][BestColumn] = "0";
        SendRow(row);
    }
}

// The server resets its own table, so the rows are read again to show the result.
void McpDialog::DefaultsClicked() {
    Ask("DefaultMCPCalib");
    LoadCalibTable();
}

// The server loads the file itself; the refresh then brings the settings, and in advanced mode the
// table, up to date here.
void McpDialog::OpenFile(const std::string& fileName) {
    Ask("ReadMCPCalibTabFromFile " + QuotedWord(fileName));
    RefreshClicked();
}

void McpDialog::SaveFile(const std::string& fileName) { Ask("WriteMCPCalibTabToFile " + QuotedWord(fileName)); }

// Changes only the local copy; the server learns of it when SendRow sends the row. Positions
// outside the table are ignored.
void McpDialog::SetCell(int row, int column, const std::string& text) {
    if (row >= 0 && row < static_cast<int>(table_.size()) && column >= 0 && column < 4) {
        table_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    }
}

}  // namespace Korvane
