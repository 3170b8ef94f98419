#pragma once
// What the tool windows and the mask dialogs ask of the main window: the link, the
// initialisation file and the shell, the active child, the selected images, image windows
// found, shown and redisplayed, the server log's silencing, the log mode, and the save dialog.
// The main window implements it; tests fake it.

#include <functional>
#include <string>

#include "frontend/core/config/init_file.h"
#include "frontend/core/image/image_window_model.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/shell/prompt.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

class ToolDesktop {
public:
    virtual ~ToolDesktop() = default;
    virtual Shell& GetShell() = 0;
    virtual TServerInterface& Link() = 0;
    virtual TInitFile& Ini() = 0;

    // The active child when it is an image window, else none.
    virtual ImageWindowModel* ActiveImageWindow() = 0;
    virtual bool ScriptWindowActive() = 0;
    // Records a command line into the active script window.
    virtual void InsertCmdLine(const std::string& line) = 0;
    // A fresh image name made from a base name.
    virtual std::string NewImageName(const std::string& base) = 0;
    // The names of the images selected as second and third image, "" when none is.
    virtual std::string SecondImageName() = 0;
    virtual std::string ThirdImageName() = 0;

    // The first window showing the server image of that name, or none.
    virtual ImageWindowModel* FindImageWindow(const std::string& imageName) = 0;
    // Shows the server image: its window is refreshed, or a new one made; activated when asked.
    virtual ImageWindowModel& DisplayImage(const std::string& imageName, bool activate) = 0;
    // A new image window holding an empty placeholder for an image about to be made.
    virtual ImageWindowModel& NewEmptyImageWindow(const std::string& imageName, std::int32_t height,
                                                  std::int32_t width, std::int32_t reduceFactor) = 0;
    // Refreshes the window from the server; false when the server no longer holds its image. A
    // locked window raises EServerInterface.
    virtual bool Redisplay(ImageWindowModel& window, bool activate) = 0;

    // The server log window adds no lines while disabled; the brackets nest.
    virtual void DisableServerLog() = 0;
    virtual void EnableServerLog() = 0;
    // "setlogmode LogCSV" or "setlogmode LogNormal", as the initialisation file says.
    virtual void SetLogModeFromIni() = 0;
    // The main window's save dialog; "" when cancelled.
    virtual std::string SaveFileName(const SaveDialog& dialog) = 0;
};

// When [section] source reads "copy" or "original" and no window shows the destination yet, a
// new window holding a 10 x 10 placeholder, at the reduce factor of the active image's window.
void CreateDestImageWindow(ToolDesktop& desktop, const std::string& section, const std::string& destination);

// The active image's name; without an image window "no image selected" is shown and
// "no_active_image" returned.
std::string ActiveImageName(ToolDesktop& desktop);

// A tool taking an image window: `held` points at it while the lock is asked for; a missing
// window or one another tool holds leaves `held` null and closes the tool (`close`).
bool HoldImageWindow(ImageWindowModel*& held, ImageWindowModel* window, LockHolder& holder,
                     const std::function<void()>& close);
// A tool giving its window back: unlocked, forgotten and redisplayed activated (none held, nothing).
void ReleaseImageWindow(ToolDesktop& desktop, ImageWindowModel*& held, LockHolder& holder);

}  // namespace Korvane
