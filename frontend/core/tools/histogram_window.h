#pragma once
// The histogram window without widgets: the histogram of an integer image, optionally within
// the mask of a second image, as a bar graph, with the server's statistics of it in a grid of
// names and values. It keeps the images' names, not their windows, and takes no lock.

#include <string>
#include <utility>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/graph/plot_canvas.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

class HistogramWindow {
public:
    static constexpr const char* kCaption = "Histogram";

    explicit HistogramWindow(ToolDesktop& desktop);

    // `roiName` "" for the whole image.
    void Start(const ImageWindowModel& image, const std::string& roiName);
    void DrawHistogram(PlotCanvas& box) const;
    // The server's statistics of the histogram into the grid.
    void ShowStatistics();
    // Another histogram type: fetched again (with the image now selected as second image as the
    // mask, when the window uses one), drawn, and its statistics asked for.
    void TypeChosen(const std::string& type);

    const std::string& Caption() const { return caption_; }
    const std::string& ImageName() const { return imageName_; }
    const std::string& RoiName() const { return roiName_; }
    bool UseRoi() const { return useRoi_; }
    const ComboBoxModel& Type() const { return type_; }
    const HistogramData& Histogram() const { return histogram_; }
    bool NoHistogram() const { return noHistogram_; }
    // The statistics grid, one name and value a row.
    const std::vector<std::pair<std::string, std::string>>& Statistics() const { return statistics_; }

private:
    ToolDesktop& desktop_;
    std::string caption_ = kCaption;
    std::string imageName_, roiName_;
    bool useRoi_ = false;
    ComboBoxModel type_;
    HistogramData histogram_;
    bool noHistogram_ = true;
    std::vector<std::pair<std::string, std::string>> statistics_;
};

// The rows of a statistics answer: its first word the count n (1 when it is no number), then
// n pairs of name and value; rows the answer does not fill are empty, and no more rows are made
// than the answer could fill.
std::vector<std::pair<std::string, std::string>> StatisticsRows(const std::string& answer);

}  // namespace Korvane
