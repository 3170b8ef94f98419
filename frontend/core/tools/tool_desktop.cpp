#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

void CreateDestImageWindow(ToolDesktop& desktop, const std::string& section, const std::string& destination) {
    if (!PreparesDestinationWindow(desktop.Ini(), section)) return;
    const ImageWindowModel* source = desktop.FindImageWindow(ActiveImageName(desktop));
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

}  // namespace Korvane
