#pragma once
// The recorder dialog without widgets: Initialise sets up the server's recorder for the current
// camera with a file name base, the number of the first shot and the number of shots; each
// Record takes one series and moves the first-shot number on by the number of shots (the
// server learns of it only at the next Initialise); Close ends the recorder. No server error is
// caught: a failed line ends its handler.

#include <string>
#include <vector>

#include "frontend/core/app/request_link.h"
#include "frontend/core/cameras/camera_state.h"
#include "frontend/core/config/controls.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

class RecorderDialog {
public:
    static constexpr const char* kSection = "Recorder";
    static constexpr const char* kCaption = "Recorder";
    static constexpr int kHelpContext = 906;

    RecorderDialog(Shell& shell, TInitFile& ini, RequestLink& requests, const CameraState& camera)
        : shell_(shell), ini_(ini), requests_(requests), camera_(camera) {}

    // At every show: the boxes from [Recorder], Record off until Initialise.
    void Show();
    void InitialiseClicked();
    void RecordClicked();
    // Ends the recorder and writes the boxes back; true when the window may hide.
    bool CloseClicked();

    EditModel fileNameBase;
    SpinEditModel firstShot, nrShots;
    std::vector<std::string> memo;
    bool RecordEnabled() const { return recordEnabled_; }
    bool BoxesEnabled() const { return boxesEnabled_; }

private:
    Shell& shell_;
    TInitFile& ini_;
    RequestLink& requests_;
    const CameraState& camera_;
    bool recordEnabled_ = false, boxesEnabled_ = true;
};

}  // namespace Korvane
