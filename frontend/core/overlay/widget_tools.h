#pragma once
// The six overlay tools of one image window: a perspective grid, a pie, a circle, a min-max
// circle, a raster and a line, one shown at a time from the Widget Tools menu. Parameter
// dialogs read the shown tool's geometry through locators ("CircleTool.XY.X").

#include <array>
#include <string>

#include "frontend/core/overlay/grid_tools.h"
#include "frontend/core/overlay/round_tools.h"

namespace Korvane {

class TAvailableTools {
public:
    // The indexes of the tools, as the menu numbers them.
    enum Index : int { None = 0, Grid = 1, Pie = 2, Circle = 3, MinMaxCircle = 4, Raster = 5, Line = 6 };

    // Every tool hidden at its default place, none selected.
    TAvailableTools(TRasterCanvas& image, ImageMouseDispatcher& mouse);

    // With reset, every tool goes back to its default first; then the tool of an index 1 .. 6
    // shows. Any index becomes the selected one.
    void SelectTool(int index, bool reset);
    int GetSelectedTool() const { return selected_; }
    // Hides every tool (the pixels under each come back); the selection stays.
    void HideAll();
    // Repaints every tool that shows.
    void Refresh();
    // Window pixels per image pixel; the selected tool shows again at the new scale.
    void SetScale(double factor);
    // Every tool hidden, at its default place.
    void ResetTools();
    // "Tool.locator": the value of a locator of the shown tool; empty while that tool is hidden.
    std::string GetValue(const std::string& text) const;

    TGridTool& GridTool() { return grid_; }
    TPieTool& PieTool() { return pie_; }
    TCircleTool& CircleTool() { return circle_; }
    TMinMaxCircleTool& MinMaxCircleTool() { return minMax_; }
    TRasterTool& RasterTool() { return raster_; }
    TLineTool& LineTool() { return line_; }
    // The tool of an index 1 .. 6; nullptr for any other.
    WidgetTool* Tool(int index);

private:
    // Created in this order, so each hooks the mouse in front of the one before; destroyed in
    // the reverse order.
    TGridTool grid_;
    TPieTool pie_;
    TCircleTool circle_;
    TMinMaxCircleTool minMax_;
    TRasterTool raster_;
    TLineTool line_;
    int selected_ = None;
};

}  // namespace Korvane
