#pragma once
// The multi-core processing dialog without widgets: the server's multi-core settings shown by
// their Get commands and written back by their Set commands, the calibration benchmarks run
// round by round with an abort between rounds, and (with "Advanced") the per-operator
// calibration table with its optimisations, files and defaults. The texts are the server's; the
// dialog passes them through. No error is caught here: a run's clean-up still happens.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/app/request_link.h"
#include "frontend/core/config/controls.h"
#include "frontend/core/config/init_file.h"

namespace Korvane {

class McpDialog {
public:
    static constexpr const char* kCaption = "Multi Core Processing";
    static constexpr int kHelpContext = 162;
    static constexpr const char* kSection = "multicoreprocessing";
    static constexpr const char* kCalibFile = "QZ_MCP_Calib.txt";
    // Rows made from an announced table size at most; the server holds a few hundred.
    static constexpr int kMaxTableRows = 100000;
    enum Column { OperatorColumn = 0, BestColumn = 1, LastColumn = 2, DefaultColumn = 3 };
    using TableRow = std::array<std::string, 4>;

    // `processMessages` lets waiting window events run between the rounds of a run.
    McpDialog(TInitFile& ini, RequestLink& requests, std::function<void()> processMessages);

    // At every show: the two lists from [multicoreprocessing] nested and enabled.
    void Show();
    // Activation and the Refresh button: every setting read again. An edit whose text changes
    // sends its Set command, as typing in it does.
    void RefreshClicked();
    void LoadCalibTable();

    // Typing in the edits and choosing in the lists: each sends its Set command at once (the
    // edits only when not empty). The threshold goes to the server only at the end of a
    // calibration run.
    void ThreadsEdited(const std::string& text);
    void AffinityMaskEdited(const std::string& text);
    void ImageSizeEdited(const std::string& text);
    void GainEdited(const std::string& text);
    void ThresholdEdited(const std::string& text) { threshold.text = text; }
    void NestedChosen(const std::string& text);
    void EnabledChosen(const std::string& text);
    void AdvancedClicked(bool checked);

    // Calibrate, and Calibrate again while it runs (an abort request).
    void CalibrateClicked();
    // Optimize (the current row) and Optimize All (every row), and again as an abort request.
    void OptimizeClicked() { Optimize(false); }
    void OptimizeAllClicked() { Optimize(true); }
    void SetClicked();
    void DefaultClicked();
    void ZerosClicked();
    void DefaultsClicked();
    // The server reads and writes the table's file.
    void OpenFile(const std::string& fileName);
    void SaveFile(const std::string& fileName);

    void SetCell(int row, int column, const std::string& text);
    void SetCurrentRow(int row) { currentRow_ = row; }
    int CurrentRow() const { return currentRow_; }
    const std::vector<TableRow>& Table() const { return table_; }

    EditModel nrOfCores, nrOfThreads, affinityMask, threshold, imageSize, gain, last;
    EditModel autoMcpRepeat{"10"}, repeat{"10"};
    ComboBoxModel nested, enabled;
    bool advanced = false;
    const std::string& CalibrateCaption() const { return calibrateCaption_; }
    const std::string& OptimizeCaption() const { return optimizeCaption_; }
    const std::string& OptimizeAllCaption() const { return optimizeAllCaption_; }
    bool DoneEnabled() const { return doneEnabled_; }
    // A calibration or optimisation is running: the window must not go.
    bool Running() const { return runs_ > 0; }

private:
    std::string Ask(const std::string& request) { return requests_.Ask(request); }
    void Optimize(bool allRows);
    void OptimizeRow(int row);
    void SendRow(int row);

    TInitFile& ini_;
    RequestLink& requests_;
    std::function<void()> processMessages_;
    std::vector<TableRow> table_;
    int currentRow_ = 0;
    std::string calibrateCaption_ = "Calibrate";
    std::string optimizeCaption_ = "Optimize";
    std::string optimizeAllCaption_ = "Optimize All";
    bool calibrateAbort_ = true, optimizeAbort_ = true;
    bool doneEnabled_ = true;
    int runs_ = 0;
};

}  // namespace Korvane
