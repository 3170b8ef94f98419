#pragma once
// The About window's text, the Continuous window's stop flag and the layout of the result
// window.

#include <string>
#include <vector>

namespace Korvane {

// The About memo: a version line, fixed product lines and, below them, what the server says
// about itself ("trying to connect to server ....." until then).
class AboutText {
public:
    AboutText();
    // Replaces the lines below the fixed block by the newline-terminated lines of the text.
    void ShowServerInfo(const std::string& text);
    const std::vector<std::string>& Lines() const { return lines_; }
    int FixedLineCount() const { return fixedLineCount_; }

private:
    std::vector<std::string> lines_;
    int fixedLineCount_;
};

// The Continuous window: Stop ends the continuous snapshot loop at its next check.
class ContinuousStop {
public:
    static constexpr const char* kStopCaption = "stop";
    static constexpr const char* kStoppingCaption = "Stopping";
    // The window is shown: a new run, not stopped.
    void Show() { stopFlag_ = 0, caption_ = kStopCaption; }
    void Stop() { stopFlag_ = -1, caption_ = kStoppingCaption; }
    // Non-zero: the loop ends.
    int StopFlag() const { return stopFlag_; }
    const std::string& Caption() const { return caption_; }

private:
    int stopFlag_ = 0;
    std::string caption_ = kStopCaption;
};

// Where the result window's memo and buttons go for a window of the given outer size.
struct ResultLayout {
    int memoHeight = 0;
    int memoWidth = 0;
    int buttonTop = 0;  // Done and Save
    bool operator==(const ResultLayout&) const = default;
};
ResultLayout LayoutResultWindow(int windowHeight, int windowWidth, int captionHeight, int frameWidth,
                                int buttonHeight);

// The memo's lines as a text file, one line feed after each; std::system_error on failure.
void WriteLinesToFile(const std::string& fileName, const std::vector<std::string>& lines);

}  // namespace Korvane
