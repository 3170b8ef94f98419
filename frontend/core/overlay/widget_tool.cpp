/*
 * Supplies the kept vectors, the corner handles and the corner access that the tools build on.
 * Handles refer to sizes and positions that the tool owns, and the perspective binds the four
 * corner handles to its corners. Single coordinates are changed through the corner's SetValue, not
 * by writing the value.
 */
#include "frontend/core/overlay/widget_tool.h"

namespace Korvane {

// Each vector has its own allocation, so the returned reference stays valid while kept_ grows.
TSharedVector& WidgetTool::Keep(const TVector& value) {
    kept_.push_back(std::make_unique<TSharedVector>());
    kept_.back()->Value = value;
    return *kept_.back();
}

void WidgetTool::AddCornerHandles(TTransformPerspective& perspective, TSharedVector& size, double h, double v,
                                  std::initializer_list<TTransform*> excluded) {
    auto& leftTop = AddHandle<TWidgetRelativeXY>(size, Keep({-h, -v}), excluded);
    auto& leftBottom = AddHandle<TWidgetRelativeXY>(size, Keep({-h, v}), excluded);
    auto& rightTop = AddHandle<TWidgetRelativeXY>(size, Keep({h, -v}), excluded);
    auto& rightBottom = AddHandle<TWidgetRelativeXY>(size, Keep({h, v}), excluded);
    perspective.AttachCornerWidgets(leftTop, rightTop, leftBottom, rightBottom);
}

// Copies the normal colour as it is now, so a later change of NormalPen does not reach
// HighlightPen.
void WidgetTool::HideCountHandle(TWidgetRelativeXY& handle, double factor, bool mirrorY) {
    handle.Hidden = true;
    handle.MirrorY = mirrorY;
    handle.Factor = factor;
    handle.HighlightPen.color = handle.NormalPen.color;
}

TSharedVector& CornerVector(TTransformPerspective& perspective, int corner) {
    TSharedVector* corners[] = {&perspective.Corner0, &perspective.Corner1, &perspective.Corner2, &perspective.Corner3};
    // The mask keeps the index inside the array: 4 wraps to 0 and -1 to 3.
    return *corners[corner & 3];
}

const TVector& CornerValue(const TTransformPerspective& perspective, int corner) {
    return CornerVector(const_cast<TTransformPerspective&>(perspective), corner).Value;
}

void SetCornerX(TTransformPerspective& perspective, int corner, double x) {
    // Changes a copy and submits the whole point, so the other coordinate goes along unchanged.
    TVector value = CornerValue(perspective, corner);
    At(value, 0) = x;
    CornerVector(perspective, corner).SetValue(value);
}

void SetCornerY(TTransformPerspective& perspective, int corner, double y) {
    TVector value = CornerValue(perspective, corner);
    At(value, 1) = y;
    CornerVector(perspective, corner).SetValue(value);
}

}  // namespace Korvane
