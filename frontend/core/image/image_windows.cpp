/*
 * Decides which window shows a server image. DisplayImage first looks for a window that already
 * has the name and asks the server for pixels only when there is none; the block then goes into
 * the active window or a new one. RedisplayAll walks the same window list and closes those whose
 * redisplay reports false.
 */
#include "frontend/core/image/image_windows.h"

namespace Korvane {

ImageWindowModel* FindImageWindow(ImageWindowList& windows, const std::string& imageName) {
    for (ImageWindowModel* window : windows.ImageWindows()) {
        if (window->GetImageName() == imageName) return window;
    }
    return nullptr;
}

ImageWindowModel& DisplayImage(TServerInterface& link, ImageWindowList& windows, const std::string& imageName,
                               int reduceFactor, bool inPlace) {
    if (ImageWindowModel* shown = FindImageWindow(windows, imageName)) {
        shown->Redisplay();
        return *shown;
    }
    // Fetched before a window is chosen, so a failed fetch neither deletes the old image nor
    // leaves an empty window behind.
    const DisplayBlock block = link.FetchDisplayBlock(imageName, reduceFactor);
    ImageWindowModel* active = inPlace ? windows.ActiveImageWindow() : nullptr;
    if (active != nullptr && !active->IsLocked()) {
        if (active->GetImageName() != imageName) {
            std::string answer;
            link.ExecCmd("delete " + active->GetImageName(), true, answer);
        }
        active->SetImage(imageName, block);
        return *active;
    }
    ImageWindowModel& window = windows.NewImageWindow();
    window.SetImage(imageName, block);
    return window;
}

void RedisplayAll(TServerInterface& link, ImageWindowList& windows) {
    // The list is a copy, so closing a window inside the loop does not disturb the iteration.
    for (ImageWindowModel* window : windows.ImageWindows()) {
        try {
            if (!window->Redisplay()) {
                window->Detach();
                windows.CloseImageWindow(*window);
            }
        } catch (const EServerInterface& e) {
            link.GetShell().MessageBox(e.what(), "Korvane");
        }
    }
}

}  // namespace Korvane
