#pragma once
// What the front end's core asks of the screen. The Qt shell implements it; tests record it.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace Korvane {

class Shell {
public:
    virtual ~Shell() = default;
    // The three panels of the status bar: execution time, status and answers, errors (a
    // non-empty error turns the bar yellow and beeps, an empty one restores it).
    virtual void ShowExecTime(const std::string& text) = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void ShowError(const std::string& text) = 0;
    // The status panel's text, for callers that put it back after a request of their own.
    virtual std::string StatusText() const { return std::string(); }
    // Busy brackets nest; the outermost disables the main window, and with `clear` empties
    // the status and error panels.
    virtual void BeginBusy(bool clear) = 0;
    virtual void EndBusy() = 0;
    // A message box with an OK button.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    // One line of the server log window.
    virtual void LogServerLine(const std::string& line) = 0;
    // Stops the continuous snapshot mode when it runs.
    virtual void StopContinuousMode() = 0;
    // The server's description for the About window.
    virtual void ShowServerInfo(const std::string& text) = 0;
    // Shows the main window again and brings it forward.
    virtual void BringMainWindowForward() = 0;
    // A BMP or JPEG file of the front end's disk as packed colours, row by row from the top;
    // raises std::runtime_error when the file cannot be read as such a picture.
    virtual void ReadPictureFile(const std::string& fileName, int& height, int& width,
                                 std::vector<std::int32_t>& pixels) = 0;
    // Waits on the window thread; tests replace the wait.
    virtual void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

// Begin and end of one busy bracket, also when the work inside fails.
class BusyBracket {
public:
    BusyBracket(Shell& shell, bool clear) : shell_(shell) { shell_.BeginBusy(clear); }
    ~BusyBracket() { shell_.EndBusy(); }
    BusyBracket(const BusyBracket&) = delete;
    BusyBracket& operator=(const BusyBracket&) = delete;

private:
    Shell& shell_;
};

}  // namespace Korvane
