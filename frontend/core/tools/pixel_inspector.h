#pragma once
// The pixel inspector without widgets: it holds an image window, fetches its pixels once, and
// shows the value of the pixel the user points at with the profiles of its row and column as
// line graphs. Float and double pixels are plotted truncated toward zero; one that does not fit
// a 32-bit integer is plotted as 0 and reported as "overflow".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/graph/plot_canvas.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

class PixelInspector : public LockHolder {
public:
    static constexpr const char* kCaption = "Analyse Pixels";

    // `close` closes the window; `changed` asks it to show the model again (the graphs included).
    PixelInspector(ToolDesktop& desktop, std::function<void()> close, std::function<void()> changed)
        : desktop_(desktop), close_(std::move(close)), changed_(std::move(changed)) {}

    bool Start(ImageWindowModel& window);
    void MouseAt(std::int32_t x, std::int32_t y);
    void CoordinatesEdited(std::int32_t x, std::int32_t y) { MouseAt(x, y); }
    // The row's profile with its marker at x, and the column's with its marker at y.
    void DrawRowProfile(PlotCanvas& box) const;
    void DrawColumnProfile(PlotCanvas& box) const;
    void DoneClicked();
    void Close();

    void CloseHolder() override { close_(); }
    void PressAt(std::int32_t x, std::int32_t y) override { MouseAt(x, y); }

    const std::string& Caption() const { return caption_; }
    const SpinEditModel& X() const { return x_; }
    const SpinEditModel& Y() const { return y_; }
    const std::string& PixelText() const { return pixelText_; }
    const std::vector<std::int32_t>& RowProfile() const { return row_; }
    const std::vector<std::int32_t>& ColumnProfile() const { return column_; }
    bool Loading() const { return loading_; }

private:
    // The pixel at index as a profile value, "overflow" shown when it does not fit.
    std::int32_t ProfileValue(std::size_t index) const;

    ToolDesktop& desktop_;
    std::function<void()> close_, changed_;
    ImageWindowModel* window_ = nullptr;
    std::string caption_ = kCaption;
    std::string type_;
    std::int32_t height_ = 0, width_ = 0;
    std::vector<std::int32_t> ints_;
    std::vector<float> floats_;
    std::vector<double> doubles_;
    std::vector<std::int32_t> row_, column_;
    bool loading_ = true;
    SpinEditModel x_, y_;
    std::string pixelText_;
};

}  // namespace Korvane
