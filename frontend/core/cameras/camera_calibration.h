#pragma once
// The camera calibration dialog and the pixel-to-world dialog without widgets. The calibration
// dialog keeps a grid of pixel coordinates with their world coordinates and the coordinates the
// model computes, and a grid of the model's parameters with their search ranges; both come from
// and go to text files. Start runs the server's calibration generation by generation
// ("camera camcalibfirst ", "camera camcalibnext ", "camera camcalibstop "), reading each
// answer word by word into the grids. The coordinate notation is the server's: cells are passed
// on as blank-free words. Neither dialog catches a server error or a file error.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/app/request_link.h"
#include "frontend/core/config/controls.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

// The lines of a text file, without line ends; std::runtime_error when it cannot be read.
std::vector<std::string> ReadTextLines(const std::string& fileName);
// Writes the lines, each ended by a line feed; std::runtime_error when it cannot be written.
void WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines);

class CamCalibDialog {
public:
    static constexpr const char* kSection = "CamCalib";
    static constexpr const char* kFileFilter = "Camera calibration (*.txt)|*.txt|All files (*.*)|*.*";
    // More coordinate rows than the grid can usefully hold are not made from a typed number.
    static constexpr int kMaxTypedCoords = 10000;
    enum CoordColumn { PixelColumn = 0, WorldColumn = 1, CalculatedColumn = 2 };
    enum ParamColumn { NameColumn = 0, ValueColumn = 1, MinColumn = 2, MaxColumn = 3 };
    using CoordRow = std::array<std::string, 3>;
    using ParamRow = std::array<std::string, 4>;

    // `processMessages` lets waiting window messages run between generations.
    CamCalibDialog(Shell& shell, TInitFile& ini, RequestLink& requests, std::function<void()> processMessages);

    // Creation: one coordinate row, the fifteen parameter names, the edits from [CamCalib].
    void Create();
    // Closing: every edit and the combo box written back to [CamCalib].
    void WriteSettings();

    // The number box typed: the grid gets that many coordinate rows (at least 1).
    void NumCoordsEdited(const std::string& text);
    void SetCoordCell(int row, int column, const std::string& text);
    void SetParamCell(int row, int column, const std::string& text);

    // Coordinate files: a count line, then one coordinate a line. Opening fills rows 1.. from
    // the second line on, growing the grid to the file; the count line is not read.
    void OpenCoords(CoordColumn column, const std::string& fileName);
    void SaveCoords(CoordColumn column, const std::string& fileName);
    // Calibration file: "height : ", "width : ", "mean_error : ", "max_error : ", then
    // "<parameter> : <value>" per row; only the third word of each line is read back.
    void OpenCalibration(const std::string& fileName);
    void SaveCalibration(const std::string& fileName);
    // Min/max file: "<minimum> <maximum>" per parameter row; the grid gets one row a line.
    void OpenMinMax(const std::string& fileName);
    void SaveMinMax(const std::string& fileName);

    // The calibration run; returns when it ends (generations used up, the mean error below the
    // minimum, Stop or Close).
    void StartClicked();
    void StopClicked() { stopFlag_ = -1; }
    void CloseClicked();

    // What "camera camcalibfirst " is followed by.
    std::string StartText() const;

    const std::vector<CoordRow>& Coords() const { return coords_; }
    const std::vector<ParamRow>& Params() const { return params_; }
    EditModel numCoords, pixelFile, worldFile, calFile, minMaxFile;
    EditModel height, width, meanError, maxError, minError, maxGen, popSize;
    EditModel mutationP, deltaP, microP, trace, traceFile, generation;
    ComboBoxModel init;
    bool StartEnabled() const { return startEnabled_; }
    bool StopEnabled() const { return stopEnabled_; }
    bool Running() const { return running_; }
    int HelpContext() const { return helpContext_; }

private:
    struct EditKey {
        EditModel CamCalibDialog::*edit;
        const char* key;
    };
    static const std::vector<EditKey>& EditKeys();
    void SetCoordCount(std::size_t n);
    // Parses one "camera camcalibnext" answer into the edits and grids; the mean error read.
    double ReadGeneration(std::string answer);

    Shell& shell_;
    TInitFile& ini_;
    RequestLink& requests_;
    std::function<void()> processMessages_;
    std::vector<CoordRow> coords_;
    std::vector<ParamRow> params_;
    bool startEnabled_ = true, stopEnabled_ = false, running_ = false;
    int stopFlag_ = -1;
    int helpContext_ = 0;
};

class PixelToWorldDialog {
public:
    static constexpr const char* kSection = "PixelToWorldC";

    PixelToWorldDialog(TInitFile& ini, RequestLink& requests) : ini_(ini), requests_(requests) {}
    void Create();
    // "camera pixelctoworldc <pixel coordinate> " and every line of the calibration file, each
    // followed by a blank; the answer shows in the status panel.
    void OkClicked();
    void WriteSettings();
    std::string Request() const;

    EditModel pixel, file;
    int HelpContext() const { return helpContext_; }

private:
    TInitFile& ini_;
    RequestLink& requests_;
    int helpContext_ = 0;
};

}  // namespace Korvane
