#pragma once
// The camera the set-up dialog made current, kept for the whole run of the front end: the
// dialog comes and goes, the main window's snapshot commands and the recorder read it. One
// object, owned by the main window and handed to the dialogs by reference.

#include <set>
#include <string>

namespace Korvane {

struct CameraState {
    // The camera the dialog installed and made current; empty for none.
    std::string currentCamera;
    // The image type word of snapshots.
    std::string currentImageType;
    // The ROIs of the current camera (rows of the dialog's ROI table).
    int nrRois = 1;
    // 0 while the dialog snaps continuously, -1 otherwise; Abort Scripts sets it to -1.
    int continuousStop = -1;
    // The cameras this run of the front end installed on the server, by name.
    std::set<std::string> installed;

    bool Installed(const std::string& camera) const { return installed.contains(camera); }
    // What the main window's Abort Scripts does to the dialog's continuous mode.
    void AbortContinuous() {
        if (continuousStop == 0) continuousStop = -1;
    }
};

}  // namespace Korvane
