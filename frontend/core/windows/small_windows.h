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

// The About window's closing: each step shows a logo and waits that long before the next; the
// window is hidden after the last. The waits run on timers: the program answers meanwhile.
struct AboutCloseStep {
    bool openLogo = false;  // the opening logo; the closing one otherwise
    int milliseconds = 0;
};
const std::vector<AboutCloseStep>& AboutCloseSteps();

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

// What continuous acquisition needs of the main window and its Continuous window.
class ContinuousAcquisition {
public:
    virtual ~ContinuousAcquisition() = default;
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual void LockMenus() = 0;
    virtual void UnlockMenus() = 0;
    // One snapshot of ROI 0 shown in an image window; a failed request raises.
    virtual void Snapshot() = 0;
    // Selects an entry of the image-creation choice; the entry selected before.
    virtual int SetImageCreation(int index) = 0;
    virtual bool ActiveChildIsImage() = 0;
    // Lets waiting events run; non-zero once Stop was pressed.
    virtual int StopRequested() = 0;
    virtual void PressStop() = 0;
};

// Snapshots while the Continuous window is not stopped and an image window is active, with the
// menus locked and the image creation in place (entry 1). The window is hidden, the menus
// unlocked and the image creation restored on every way out; a failure is raised afterwards.
void RunContinuousAcquisition(ContinuousAcquisition& views);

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
