/*
 * Declares two tools that each pair a rectangular grid with the transforms that place it. Callers
 * work through the WidgetTool interface to reset a tool or query it by word, or reach the single
 * transforms through the accessors, which return references to the live objects, so a change made
 * there acts on the tool itself.
 */
#pragma once
// The perspective grid (four free corners, a centre, columns and rows) and the raster (a
// rotatable rectangle divided into columns).

#include "frontend/core/overlay/rectangular_grid.h"
#include "frontend/core/overlay/widget_tool.h"

namespace Korvane {

class TGridTool : public WidgetTool {
public:
    TGridTool(TRasterCanvas& image, ImageMouseDispatcher& mouse);
    void Reset() override;
    std::string GetValue(const std::string& locator) const override;
    TRectangularGrid& Shape() override { return grid_; }
    TTransformPerspective& Perspective() const { return *perspective_; }
    TTransformTranslate& Translate() const { return *translate_; }

private:
    TRectangularGrid grid_;
    // Set in the constructor body from the references Chain returns; the class has no code that
    // deletes them.
    TTransformPerspective* perspective_;
    TTransformTranslate* translate_;
};

class TRasterTool : public WidgetTool {
public:
    TRasterTool(TRasterCanvas& image, ImageMouseDispatcher& mouse);
    void Reset() override;
    std::string GetValue(const std::string& locator) const override;
    TRectangularGrid& Shape() override { return grid_; }
    TTransformRectangle& Rectangle() const { return *rectangle_; }
    TTransformRotate& Rotate() const { return *rotate_; }
    TTransformTranslate& Translate() const { return *translate_; }

private:
    TRectangularGrid grid_;
    TTransformRectangle* rectangle_;
    TTransformRotate* rotate_;
    TTransformTranslate* translate_;
};

}  // namespace Korvane
