#pragma once
// What the six widget tools share: one shape on the image, the chain that maps its source square
// into the window (the display zoom last), handles on the vectors of both, and the values that
// locators read back in image pixels.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "frontend/core/overlay/line_transform.h"
#include "frontend/core/overlay/perspective.h"
#include "frontend/core/overlay/widget_canvas.h"

namespace Korvane {

class WidgetTool {
public:
    virtual ~WidgetTool() = default;
    // Hidden, at the tool's default place and size.
    virtual void Reset() = 0;
    // The value a locator names; an unknown locator raises the tool's own error.
    virtual std::string GetValue(const std::string& locator) const = 0;
    virtual TWidgetCanvas& Shape() = 0;
    const TWidgetCanvas& Shape() const { return const_cast<WidgetTool*>(this)->Shape(); }
    // The last transform of the chain: window pixels per image pixel.
    TTransformZoom& Zoom() { return *zoom_; }

protected:
    // Appends a transform to the shape's chain; the shape owns it.
    template <class T>
    T& Chain() {
        T& added = Shape().AddTransform(std::make_unique<T>());
        if constexpr (std::is_same_v<T, TTransformZoom>) zoom_ = &added;
        return added;
    }
    // A shared vector the tool keeps for its handles (sizes and positions).
    TSharedVector& Keep(const TVector& value);
    // A handle of the given kind, sized, placed and measuring its drags without `excluded`.
    template <class W>
    W& AddHandle(TSharedVector& size, TSharedVector& position, std::initializer_list<TTransform*> excluded) {
        W& handle = Shape().template AddWidget<W>();
        handle.SetSize(size);
        handle.SetPosition(position);
        for (TTransform* transform : excluded) handle.AddTransform(*transform);
        return handle;
    }
    // The four corner handles in the order left top, left bottom, right top, right bottom at
    // (-h, -v), (-h, v), (h, -v), (h, v), bound to corners 0, 2, 1, 3.
    void AddCornerHandles(TTransformPerspective& perspective, TSharedVector& size, double h, double v,
                          std::initializer_list<TTransform*> excluded);
    // The grid's count handle: hidden, and hovering leaves the colour of the lines alone.
    static void HideCountHandle(TWidgetRelativeXY& handle, double factor, bool mirrorY);

private:
    TTransformZoom* zoom_ = nullptr;
    std::vector<std::unique_ptr<TSharedVector>> kept_;
};

// Corner 0 .. 3 of a perspective.
TSharedVector& CornerVector(TTransformPerspective& perspective, int corner);
const TVector& CornerValue(const TTransformPerspective& perspective, int corner);
// One coordinate of a corner, through the corner's validation.
void SetCornerX(TTransformPerspective& perspective, int corner, double x);
void SetCornerY(TTransformPerspective& perspective, int corner, double y);

}  // namespace Korvane
