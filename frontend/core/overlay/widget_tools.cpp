/*
 * Owns the six tools and controls which of them shows, at what scale, and how their values are
 * read. Hiding and selecting are separate: HideAll leaves selected_ alone, which lets SetScale
 * hide everything and then show the same tool again. Tools are reached by index through Tool, and
 * GetValue maps a tool's name to that index.
 */
#include "frontend/core/overlay/widget_tools.h"

#include <stdexcept>

namespace Korvane {

TAvailableTools::TAvailableTools(TRasterCanvas& image, ImageMouseDispatcher& mouse)
    : grid_(image, mouse),
      pie_(image, mouse),
      circle_(image, mouse),
      minMax_(image, mouse),
      raster_(image, mouse),
      line_(image, mouse) {
    ResetTools();
}

WidgetTool* TAvailableTools::Tool(int index) {
    switch (index) {
        case Grid: return &grid_;
        case Pie: return &pie_;
        case Circle: return &circle_;
        case MinMaxCircle: return &minMax_;
        case Raster: return &raster_;
        case Line: return &line_;
        default: return nullptr;
    }
}

// Only the reset hides what was showing; SetScale can pass false because it has called HideAll
// itself. Index 0 shows nothing but is still recorded.
void TAvailableTools::SelectTool(int index, bool reset) {
    if (reset) ResetTools();
    if (WidgetTool* tool = Tool(index)) tool->Shape().SetVisible(true);
    selected_ = index;
}

void TAvailableTools::HideAll() {
    // Last first: overlapping tools shown in menu order then put back exactly what was under them.
    for (int index = Line; index >= Grid; --index) Tool(index)->Shape().SetVisible(false);
}

void TAvailableTools::Refresh() {
    for (int index = Grid; index <= Line; ++index) {
        TWidgetCanvas& shape = Tool(index)->Shape();
        if (shape.Visible()) shape.Paint();
    }
}

void TAvailableTools::SetScale(double factor) {
    const int selected = selected_;
    // Hidden before the factors change, so the pixels under a tool come back while it still maps
    // to where it was painted.
    HideAll();
    for (int index = Grid; index <= Line; ++index) Tool(index)->Zoom().Factor = factor;
    SelectTool(selected, false);
}

void TAvailableTools::ResetTools() {
    HideAll();
    grid_.Reset();
    pie_.Reset();
    raster_.Reset();
    circle_.Reset();
    minMax_.Reset();
    line_.Reset();
}

std::string TAvailableTools::GetValue(const std::string& text) const {
    // Splits at the first dot only: "CircleTool.XY.X" gives the name "CircleTool" and the locator
    // "XY.X".
    const auto dot = text.find('.');
    if (dot == std::string::npos) throw std::runtime_error("[TAvailableTools] Invalid WidgetTool locater: " + text);
    const std::string name = text.substr(0, dot);
    const std::string locator = text.substr(dot + 1);
    static constexpr struct {
        const char* name;
        int index;
    } kNames[] = {{"PieTool", Pie},           {"GridTool", Grid},     {"CircleTool", Circle},
                  {"MinMaxCircleTool", MinMaxCircle}, {"RasterTool", Raster}, {"LineTool", Line}};
    for (const auto& entry : kNames) {
        if (name != entry.name) continue;
        const WidgetTool* tool = const_cast<TAvailableTools*>(this)->Tool(entry.index);
        // A hidden tool answers before its locator is looked at, so an unknown locator raises an
        // error only while the tool shows.
        return tool->Shape().Visible() ? tool->GetValue(locator) : std::string();
    }
    throw std::runtime_error("[TAvailableTools] Invalid WidgetTool: " + name);
}

}  // namespace Korvane
