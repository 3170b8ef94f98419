/*
 * Fetches an image's histogram and its statistics from the server and keeps both for display.
 * Start fixes the image and whether a mask is used; TypeChosen repeats the fetch for another type.
 * Drawing uses only the stored bins, so a fetch must have succeeded before anything appears.
 */
#include "frontend/core/tools/histogram_window.h"

#include <algorithm>

#include "frontend/core/graph/graph.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

std::vector<std::pair<std::string, std::string>> StatisticsRows(const std::string& answer) {
    std::string rest = answer;
    const std::int64_t n = StrToIntDef(RemoveFirstWord(rest), 1);
    const std::int64_t words = static_cast<std::int64_t>(WordsToStringList(rest).size());
    // Bounded by what the words can fill, so a huge count makes no huge grid. "3 mean 12 max"
    // leaves three words, room for (3 + 1) / 2 = 2 rows, the second with an empty value; an empty
    // answer gives one empty row.
    const std::int64_t rows = std::clamp<std::int64_t>(n, 0, std::max<std::int64_t>((words + 1) / 2, 1));
    std::vector<std::pair<std::string, std::string>> grid;
    for (std::int64_t i = 0; i < rows; ++i) {
        std::string name = RemoveFirstWord(rest);
        grid.emplace_back(std::move(name), RemoveFirstWord(rest));
    }
    return grid;
}

HistogramWindow::HistogramWindow(ToolDesktop& desktop) : desktop_(desktop) {
    type_.items = {"HistogramFrequency", "HistogramPartialSum", "HistogramOpticalDensity", "HistogramIOD"};
    type_.itemIndex = 0;
    type_.text = "HistogramFrequency";
}

void HistogramWindow::Start(const ImageWindowModel& image, const std::string& roiName) {
    imageName_ = image.GetImageName();
    roiName_ = roiName;
    caption_ = std::string(kCaption) + " " + image.Caption();
    useRoi_ = !roiName.empty();
    if (useRoi_) caption_ += " (using 2nd as roi)";
    histogram_ = desktop_.Link().GetHistogram(imageName_, roiName_, type_.text);
    // Set only after the fetch has returned, so a failed first fetch leaves DrawHistogram with
    // nothing to draw.
    noHistogram_ = false;
    ShowStatistics();
}

void HistogramWindow::DrawHistogram(PlotCanvas& box) const {
    if (noHistogram_) return;
    DrawBarGraph(box, histogram_.lowest, static_cast<int>(histogram_.bins.size()), 10, 5, histogram_.bins.data());
}

void HistogramWindow::ShowStatistics() {
    std::string answer;
    const std::string request = useRoi_ ? "histogramroistatistics " + imageName_ + " " + roiName_ + " " + type_.text
                                        : "histogramstatistics " + imageName_ + " " + type_.text;
    desktop_.Link().ExecCmd(request, true, answer);
    statistics_ = StatisticsRows(answer);
}

void HistogramWindow::TypeChosen(const std::string& type) {
    const auto at = std::find(type_.items.begin(), type_.items.end(), type);
    type_.itemIndex = at == type_.items.end() ? -1 : static_cast<int>(at - type_.items.begin());
    type_.text = type;
    std::string answer;
    // No lock is held, so the image may be gone by now; then the stored histogram stays.
    desktop_.Link().ExecCmd("isimage " + imageName_, true, answer);
    if (GetFirstWord(answer) != "ok") return;
    std::string mask;
    if (useRoi_) {
        mask = desktop_.SecondImageName();
        // An empty mask name means the whole image, so it must not reach GetHistogram from a
        // window that uses a mask.
        if (mask.empty()) {
            desktop_.GetShell().ShowError("no second selected image");
            return;
        }
    }
    histogram_ = desktop_.Link().GetHistogram(imageName_, mask, type_.text);
    noHistogram_ = false;
    ShowStatistics();
}

}  // namespace Korvane
