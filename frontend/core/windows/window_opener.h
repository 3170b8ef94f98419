#pragma once
// What the small windows ask of the main window: other windows to open.

#include <string>

namespace Korvane {

class WindowOpener {
public:
    virtual ~WindowOpener() = default;
    // Shows the server's image in an image window, a new one or the one that shows it already.
    virtual void DisplayImage(const std::string& imageName) = 0;
    // A new script window holding the text under the internal name.
    virtual void OpenScript(const std::string& scriptName, const std::string& text) = 0;
};

}  // namespace Korvane
