/*
 * Keeps the ROI cells as text and converts them to numbers just for the check against the camera's
 * limits. The table is filled from the initialisation file or from a camera's answer, and written
 * back in the same cell order to either. Counts from outside are bounded by the data really
 * present before they set the table's size.
 */
#include "frontend/core/cameras/camera_rois.h"

#include <algorithm>
#include <limits>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

void RoiTable::SetCell(int roi, int column, const std::string& text) {
    if (roi < 0 || roi >= Count() || column < 0 || column > 3) return;
    rows_[static_cast<std::size_t>(roi)][static_cast<std::size_t>(column)] = text;
}

void RoiTable::AddCopyOfLast() { rows_.push_back(rows_.empty() ? RoiCells{} : rows_.back()); }

bool RoiTable::Remove(int roi) {
    // Removing the last remaining ROI is allowed here; a caller that needs one left has to check
    // Count() first.
    if (roi < 0 || roi >= Count()) return false;
    rows_.erase(rows_.begin() + roi);
    return true;
}

bool RoiTable::CheckInside(const std::string& heightText, const std::string& widthText) {
    const std::int64_t height = StrToIntDef(heightText, 1);
    const std::int64_t width = StrToIntDef(widthText, 1);
    // A cell that is no number does not fit.
    const auto fits = [](const std::string& start, const std::string& size, std::int64_t limit) {
        // Marks a cell that is no number, so that an empty or mistyped cell fails the test instead
        // of counting as 0.
        constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
        const std::int64_t s = StrToIntDef(start, kNone), n = StrToIntDef(size, kNone);
        // A start of 100 and a size of 400 end at 500, which does not fit a limit of 480.
        return s != kNone && n != kNone && s + n <= limit;
    };
    const bool inside = std::all_of(rows_.begin(), rows_.end(), [&](const RoiCells& roi) {
        return fits(roi[0], roi[2], height) && fits(roi[1], roi[3], width);
    });
    if (inside) return false;
    Reset({"0", "0", std::to_string(height), std::to_string(width)});
    return true;
}

std::string RoiTable::RoisText() const {
    std::string text = std::to_string(Count());
    for (const auto& roi : rows_) text += IniLine(roi) + " ";
    return text;
}

std::string RoiTable::SetRoisLine(const std::string& camera) const { return " camera setrois " + camera + " " + RoisText(); }

void RoiTable::ReadCameraAnswer(std::string answer) {
    const std::int64_t announced = StrToIntDef(RemoveFirstWord(answer), 0);
    std::vector<std::string> words = WordsToStringList(answer);
    // Rounded up, so a partly given ROI still gets a row: six words make two ROIs, the second with
    // two empty cells.
    const std::int64_t present = (static_cast<std::int64_t>(words.size()) + 3) / 4;
    const std::int64_t n = std::clamp<std::int64_t>(announced, 0, present);
    // Pads missing words with empty ones and drops words beyond the count, so the loop below stays
    // inside the table.
    words.resize(static_cast<std::size_t>(n) * 4);
    rows_.assign(static_cast<std::size_t>(n), RoiCells{});
    for (std::size_t i = 0; i < words.size(); ++i) rows_[i / 4][i % 4] = words[i];
}

std::string RoiTable::IniLine(const RoiCells& cells) {
    std::string line;
    for (const auto& cell : cells) line += " " + cell;
    return line;
}

bool RoiTable::LoadFromIni(const TInitFile& ini, const std::string& camera) {
    const int at = ini.FindItem(camera, "nrrois");
    if (at < 0) return false;
    const std::int64_t stored = StrToIntDef(ini.ReadString(camera, "nrrois"), 1);
    const std::int64_t n = std::clamp<std::int64_t>(stored, 0, ini.LineCount() - at - 1);
    rows_.assign(static_cast<std::size_t>(n), RoiCells{});
    for (int k = 0; k < n; ++k) {
        const std::string& line = ini.GetLine(at + 1 + k);
        for (int c = 0; c < 4; ++c) rows_[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] = GetNthWord(c + 1, line);
    }
    return true;
}

bool RoiTable::SaveToIni(TInitFile& ini, const std::string& camera) const {
    const int at = ini.FindItem(camera, "nrrois");
    if (at < 0) return false;
    const std::int64_t old =
        std::clamp<std::int64_t>(StrToIntDef(ini.ReadString(camera, "nrrois"), 0), 0, ini.LineCount() - at - 1);
    const int n = Count();
    // At most one of these two loops runs. Going from one ROI to three inserts two lines, after
    // which exactly n lines are there to be overwritten and the lines behind them keep their
    // content.
    for (std::int64_t k = old; k < n; ++k) ini.InsertLine(at + 1, "");
    for (std::int64_t k = n; k < old; ++k) ini.DeleteLine(at + 1);
    ini.PutLine(at, "nrrois=" + std::to_string(n));
    for (int k = 0; k < n; ++k) ini.PutLine(at + 1 + k, IniLine(rows_[static_cast<std::size_t>(k)]));
    return true;
}

}  // namespace Korvane
