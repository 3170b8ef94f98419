#pragma once
// What the blob matcher, class set and classifier windows and the creation dialogs ask of the
// main window: requests with their execution time shown, the initialisation file, the shell,
// the image selected as second image, pictures of server images, image windows shown, the file
// dialogs and the close questions, and the message pump of the long runs. The main window
// implements it; tests fake it.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/app/request_link.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/editor/editor_prompts.h"
#include "frontend/core/image/display_picture.h"
#include "frontend/core/shell/prompt.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

class ClassDesktop {
public:
    virtual ~ClassDesktop() = default;
    virtual Shell& GetShell() = 0;
    // Each request with its execution time shown; an error answer raises EServerInterface.
    virtual RequestLink& Requests() = 0;
    virtual TInitFile& Ini() = 0;

    // The name of the image selected as second image, "" when none is.
    virtual std::string SecondImageName() = 0;
    // The server image zoomed on the server to height x width and fetched for display.
    virtual Picture DisplayPicture(const std::string& imageName, std::int32_t height, std::int32_t width) = 0;
    // Shows the server image in its window (a new one when none shows it), activated when asked.
    virtual void DisplayImage(const std::string& imageName, bool activate) = 0;
    // The reduce factor of the window showing the image; 0 when none does.
    virtual int ReduceFactorOf(const std::string& imageName) = 0;
    // Gives the window showing the image that reduce factor.
    virtual void SetReduceFactor(const std::string& imageName, int reduceFactor) = 0;

    // The main window's save dialog; "" when cancelled.
    virtual std::string SaveFileName(const SaveDialog& dialog) = 0;
    // An open dialog starting at `fileName`; no file when cancelled.
    virtual std::vector<std::string> OpenFileNames(const std::vector<FileFilter>& filters,
                                                   const std::string& fileName) = 0;
    // A question with Yes and No, and Cancel when offered.
    virtual EditorPrompts::Answer Confirm(const std::string& question, bool offerCancel) = 0;

    // The execution time the status bar shows now.
    virtual std::string ShownExecTime() = 0;
    // True when the server runs on this machine (it can read the files named here).
    virtual bool ServerOnThisMachine() = 0;
    // Lets pending window messages be handled; the long runs call it between requests.
    virtual void ProcessEvents() = 0;
};

}  // namespace Korvane
