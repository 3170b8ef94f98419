/*
 * Helpers with which tools name the active image, prepare a destination window, and take or give
 * back an image window under a lock.
 */
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

void CreateDestImageWindow(ToolDesktop& desktop, const std::string& section, const std::string& destination) {
    if (!PreparesDestinationWindow(desktop.Ini(), section)) return;
    const ImageWindowModel* source = desktop.FindImageWindow(ActiveImageName(desktop));
    // Without a source window, the placeholder gets a reduce factor of 1.
    const std::int32_t factor = source != nullptr ? source->GetReduceFactor() : 1;
    if (desktop.FindImageWindow(destination) != nullptr) return;
    desktop.NewEmptyImageWindow(destination, 10, 10, factor);
}

std::string ActiveImageName(ToolDesktop& desktop) {
    if (const ImageWindowModel* active = desktop.ActiveImageWindow()) return active->GetImageName();
    desktop.GetShell().ShowError("operation valid only for images");
    desktop.GetShell().ShowError("no image selected");
    return "no_active_image";
}

bool HoldImageWindow(ImageWindowModel*& held, ImageWindowModel* window, LockHolder& holder,
                     const std::function<void()>& close) {
    held = window;
    if (window != nullptr && window->Lock(holder)) return true;
    // Cleared before close(), so that a close handler such as ThresholdTool::Close does not unlock
    // a window this tool never got.
    held = nullptr;
    close();
    return false;
}

void ReleaseImageWindow(ToolDesktop& desktop, ImageWindowModel*& held, LockHolder& holder) {
    if (held == nullptr) return;
    ImageWindowModel& window = *held;
    // Redisplay raises an error on a locked window, so the unlock comes first.
    window.Unlock(holder);
    held = nullptr;
    desktop.Redisplay(window, true);
}

}  // namespace Korvane
