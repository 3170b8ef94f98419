/*
 * Declares four overlay tools, each keeping its shape by value and plain pointers to the
 * transforms that place it. A caller edits the shape through Shape() and its placement through the
 * transform accessors, which are const yet hand out modifiable references. No destructor is
 * declared here, so the tools do not release the transforms themselves.
 */
#pragma once
// The tools over a square chain: the circle (rotatable), the min-max circle and the pie; and the
// line, whose chain is its line transform.

#include "frontend/core/overlay/circle_shapes.h"
#include "frontend/core/overlay/line_pie_shapes.h"
#include "frontend/core/overlay/widget_tool.h"

namespace Korvane {

class TCircleTool : public WidgetTool {
public:
    TCircleTool(TRasterCanvas& image, ImageMouseDispatcher& mouse);
    void Reset() override;
    std::string GetValue(const std::string& locator) const override;
    // The return type narrows the base class's, so a caller holding this concrete tool reaches the
    // circle's own members without a cast.
    TCircle& Shape() override { return circle_; }
    TTransformSquare& Square() const { return *square_; }
    TTransformRotate& Rotate() const { return *rotate_; }
    TTransformTranslate& Translate() const { return *translate_; }

private:
    TCircle circle_;
    // These pointers have no initial value and the accessors dereference them untested, so the
    // constructor must set all three first.
    TTransformSquare* square_;
    TTransformRotate* rotate_;
    TTransformTranslate* translate_;
};

class TMinMaxCircleTool : public WidgetTool {
public:
    TMinMaxCircleTool(TRasterCanvas& image, ImageMouseDispatcher& mouse);
    void Reset() override;
    std::string GetValue(const std::string& locator) const override;
    TMinMaxCircle& Shape() override { return circle_; }
    TTransformSquare& Square() const { return *square_; }
    TTransformTranslate& Translate() const { return *translate_; }

private:
    TMinMaxCircle circle_;
    // No rotation is kept beside the square and the translation, unlike in the circle tool.
    TTransformSquare* square_;
    TTransformTranslate* translate_;
};

class TPieTool : public WidgetTool {
public:
    TPieTool(TRasterCanvas& image, ImageMouseDispatcher& mouse);
    void Reset() override;
    std::string GetValue(const std::string& locator) const override;
    TPie& Shape() override { return pie_; }
    TTransformSquare& Square() const { return *square_; }
    TTransformTranslate& Translate() const { return *translate_; }

private:
    TPie pie_;
    TTransformSquare* square_;
    TTransformTranslate* translate_;
};

class TLineTool : public WidgetTool {
public:
    TLineTool(TRasterCanvas& image, ImageMouseDispatcher& mouse);
    // The end points stay where they are.
    void Reset() override;
    std::string GetValue(const std::string& locator) const override;
    TLine& Shape() override { return line_; }
    TTransformLine& Line() const { return *transform_; }

private:
    TLine line_;
    TTransformLine* transform_;
};

}  // namespace Korvane
