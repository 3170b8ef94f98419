#pragma once
// The ROI table of the camera set-up dialog: rows of top, left, height and width as the user
// typed them, their lines in the camera's section of the initialisation file ("nrrois=<n>" and
// the n lines after it, " <top> <left> <height> <width>"), the "camera setrois" line that sends
// them, and the reading of "camera getrois".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"

namespace Korvane {

// top, left, height, width
using RoiCells = std::array<std::string, 4>;

class RoiTable {
public:
    static constexpr const char* kNoNrRois = "Error in initialisation file: no nrrois found for camera: ";

    // One ROI with empty cells.
    RoiTable() : rows_(1) {}

    int Count() const { return static_cast<int>(rows_.size()); }
    const std::vector<RoiCells>& Rows() const { return rows_; }
    const RoiCells& Row(int roi) const { return rows_.at(static_cast<std::size_t>(roi)); }
    // A cell typed by the user (column 0 top .. 3 width); cells outside the table are ignored.
    void SetCell(int roi, int column, const std::string& text);
    void SetRows(std::vector<RoiCells> rows) { rows_ = std::move(rows); }
    // One ROI of the given cells.
    void Reset(const RoiCells& cells) { rows_.assign(1, cells); }

    // A new last ROI, copied from the one before it (empty cells when there is none).
    void AddCopyOfLast();
    // Removes ROI `roi` (from 0); false when it is not a row of the table.
    bool Remove(int roi);

    // Every ROI lies inside height x width (a cell that is no number does not fit; limits that
    // are no number count as 1); when one does not, the table becomes the one ROI
    // 0 0 height width. True when it was reset.
    bool CheckInside(const std::string& heightText, const std::string& widthText);

    // "<n>", then " <t> <l> <h> <w>" and a blank for each ROI.
    std::string RoisText() const;
    // " camera setrois <camera> " and the ROIs' text.
    std::string SetRoisLine(const std::string& camera) const;
    // The answer of "camera getrois": the count, then four words per ROI. The count is bounded
    // by the words that follow it; missing words leave empty cells.
    void ReadCameraAnswer(std::string answer);

    // The ROIs of the camera's section; false (table unchanged) when it has no "nrrois" key.
    // The count is read as 1 when it is no number, and bounded by the lines that follow it.
    bool LoadFromIni(const TInitFile& ini, const std::string& camera);
    // "nrrois" and the ROI lines rewritten from the table, lines inserted or deleted after the
    // "nrrois" line as the count changed; false (nothing written) without that key.
    bool SaveToIni(TInitFile& ini, const std::string& camera) const;

    // " <t> <l> <h> <w>"
    static std::string IniLine(const RoiCells& cells);

private:
    std::vector<RoiCells> rows_;
};

}  // namespace Korvane
