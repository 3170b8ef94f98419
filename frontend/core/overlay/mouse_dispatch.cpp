#include "frontend/core/overlay/mouse_dispatch.h"

#include <algorithm>

namespace Korvane {

void ImageMouseDispatcher::Attach(ImageMouseListener& listener) {
    Detach(listener);
    listeners_.push_back(&listener);
}

void ImageMouseDispatcher::Detach(ImageMouseListener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

bool ImageMouseDispatcher::IsAttached(const ImageMouseListener& listener) const {
    return std::find(listeners_.begin(), listeners_.end(), &listener) != listeners_.end();
}

template <class Call>
void ImageMouseDispatcher::Dispatch(Call call) {
    // A listener may detach others (or itself) while the event runs: walk a copy and skip
    // whatever is no longer attached, so no listener is reached after it went away.
    const std::vector<ImageMouseListener*> order(listeners_.rbegin(), listeners_.rend());
    for (ImageMouseListener* listener : order) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
        call(*listener);
    }
}

void ImageMouseDispatcher::MouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Dispatch([&](ImageMouseListener& l) { l.ImageMouseDown(button, shift, x, y); });
}

void ImageMouseDispatcher::MouseMove(ShiftState shift, int x, int y) {
    Dispatch([&](ImageMouseListener& l) { l.ImageMouseMove(shift, x, y); });
}

void ImageMouseDispatcher::MouseUp(MouseButton button, ShiftState shift, int x, int y) {
    Dispatch([&](ImageMouseListener& l) { l.ImageMouseUp(button, shift, x, y); });
}

}  // namespace Korvane
