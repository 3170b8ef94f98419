#pragma once
// Showing server images in the main window's image windows: an image already shown is
// redisplayed in its window, a new one gets a new window or, in the in-place creation mode, the
// active unlocked window; all windows are redisplayed after the server changed under them.

#include <string>
#include <vector>

#include "frontend/core/image/image_window_model.h"

namespace Korvane {

// The main window's image windows, in its child order.
class ImageWindowList {
public:
    virtual ~ImageWindowList() = default;
    virtual std::vector<ImageWindowModel*> ImageWindows() = 0;
    // The active child when it is an image window, else none.
    virtual ImageWindowModel* ActiveImageWindow() = 0;
    // A new, empty image window owned by the main window.
    virtual ImageWindowModel& NewImageWindow() = 0;
    virtual void CloseImageWindow(ImageWindowModel& window) = 0;
};

// The first window showing the server image of that name (exact comparison), or none.
ImageWindowModel* FindImageWindow(ImageWindowList& windows, const std::string& imageName);

// Shows the image: its window is redisplayed at its own factor; otherwise the block is fetched
// at `reduceFactor` and fills the active unlocked window when `inPlace` (deleting the image it
// showed when that has another name) or a new window.
ImageWindowModel& DisplayImage(TServerInterface& link, ImageWindowList& windows, const std::string& imageName,
                               int reduceFactor, bool inPlace);

// Redisplays every window; a window whose image is gone is detached and closed, and a failure
// of one window is shown in a message box before the next is done.
void RedisplayAll(TServerInterface& link, ImageWindowList& windows);

}  // namespace Korvane
