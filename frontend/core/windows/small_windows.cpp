/*
 * Supplies the logic behind several small windows: the About text and its closing steps, the
 * continuous snapshot loop, the result window's layout and the writing of lines to a file. The
 * loop works purely through the ContinuousAcquisition interface and undoes its changes to the main
 * window when it ends.
 */
#include "frontend/core/windows/small_windows.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"

namespace Korvane {

const std::vector<AboutCloseStep>& AboutCloseSteps() {
    static const std::vector<AboutCloseStep> steps = {{false, 2000}, {true, 1000}};
    return steps;
}

// The count leaves out the waiting line: four lines give 3. It reads lines_, which therefore has
// to stay declared before fixedLineCount_.
AboutText::AboutText()
    : lines_{std::string("Korvane ") + TServerInterface::kVersion + "  15-1-2020",
             "Front end of the korvhost machine-vision server",
             "Image processing, measurement and scripting over TCP",
             "trying to connect to server ....."},
      fixedLineCount_(static_cast<int>(lines_.size()) - 1) {}

void AboutText::ShowServerInfo(const std::string& text) {
    while (static_cast<int>(lines_.size()) > fixedLineCount_) lines_.pop_back();
    for (std::string& line : LinesToStringList(text)) lines_.push_back(std::move(line));
}

void RunContinuousAcquisition(ContinuousAcquisition& views) {
    views.ShowWindow();
    // These flags record what has been changed, so the handler below undoes only that.
    bool locked = false, creationSet = false;
    int previousCreation = 0;
    try {
        views.LockMenus();
        locked = true;
        // The first snapshot runs under the user's own image-creation choice; entry 1 is selected
        // after it and applies to the snapshots in the loop.
        views.Snapshot();
        previousCreation = views.SetImageCreation(1);
        creationSet = true;
        while (views.StopRequested() == 0) {
            if (views.ActiveChildIsImage()) {
                views.Snapshot();
            } else {
                // With another kind of window active, Stop is pressed for the user and the loop
                // ends once StopRequested reports it.
                views.PressStop();
            }
        }
    } catch (...) {
        if (locked) views.UnlockMenus();
        if (creationSet) views.SetImageCreation(previousCreation);
        views.HideWindow();
        throw;
    }
    views.UnlockMenus();
    views.SetImageCreation(previousCreation);
    views.HideWindow();
}

ResultLayout LayoutResultWindow(int windowHeight, int windowWidth, int captionHeight, int frameWidth,
                                int buttonHeight) {
    ResultLayout layout;
    // For height 300, caption 20, frame 4 and button 25 the memo gets 300 - 53 - 15 = 232 and
    // buttonTop is 300 - 49 - 15 = 236, one frame width more.
    layout.memoHeight = windowHeight - (captionHeight + 2 * frameWidth + buttonHeight) - 15;
    layout.memoWidth = windowWidth - (2 * frameWidth + 5);
    layout.buttonTop = windowHeight - (captionHeight + buttonHeight + frameWidth) - 15;
    return layout;
}

void WriteLinesToFile(const std::string& fileName, const std::vector<std::string>& lines) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) file << line << '\n';
    file.close();
    if (!file) throw std::system_error(errno ? errno : EIO, std::generic_category(), "can not write " + fileName);
}

}  // namespace Korvane
