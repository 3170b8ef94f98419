#pragma once
// The mouse events of one image control, handed to several listeners in order. Each overlay
// canvas puts itself in front of the listeners attached before it, so the canvas made last sees
// an event first; every listener then passes it on to the next. A listener that throws stops the
// event there, as the window's event handling would.

#include <vector>

namespace Korvane {

enum class MouseButton { Left, Right, Middle };
// Modifier keys and held buttons as the window reports them; passed on untouched.
using ShiftState = unsigned;

class ImageMouseListener {
public:
    virtual ~ImageMouseListener() = default;
    virtual void ImageMouseDown(MouseButton button, ShiftState shift, int x, int y) = 0;
    virtual void ImageMouseMove(ShiftState shift, int x, int y) = 0;
    virtual void ImageMouseUp(MouseButton button, ShiftState shift, int x, int y) = 0;
};

class ImageMouseDispatcher {
public:
    // In front of every listener attached before; a listener already attached moves to the front.
    void Attach(ImageMouseListener& listener);
    // Wherever it is in the order, so listeners may go in any order.
    void Detach(ImageMouseListener& listener);
    bool IsAttached(const ImageMouseListener& listener) const;

    void MouseDown(MouseButton button, ShiftState shift, int x, int y);
    void MouseMove(ShiftState shift, int x, int y);
    void MouseUp(MouseButton button, ShiftState shift, int x, int y);

private:
    template <class Call>
    void Dispatch(Call call);

    std::vector<ImageMouseListener*> listeners_;  // first attached first
};

}  // namespace Korvane
