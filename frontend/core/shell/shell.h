#pragma once
// What the front end's core asks of the screen. The Qt shell implements it; tests record it.

#include <string>

namespace Korvane {

class Shell {
public:
    virtual ~Shell() = default;
    // Text for the status panel of the main window.
    virtual void ShowStatus(const std::string& text) = 0;
    // Text for the error panel of the main window.
    virtual void ShowError(const std::string& text) = 0;
};

}  // namespace Korvane
