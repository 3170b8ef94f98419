/*
 * Passes the dialog's boxes to the server at Initialise and keeps them in the ini file. The boxes
 * stay locked from a successful Initialise until the next Show.
 */
#include "frontend/core/cameras/recorder.h"

#include <algorithm>

#include "frontend/core/util/words.h"

namespace Korvane {

void RecorderDialog::Show() {
    ini_.ReadEdit(fileNameBase, kSection, "filenamebase");
    ini_.ReadSpinEdit(firstShot, kSection, "firstshotnr");
    ini_.ReadSpinEdit(nrShots, kSection, "nrshots");
    recordEnabled_ = false;
    boxesEnabled_ = true;
}

void RecorderDialog::InitialiseClicked() {
    if (camera_.currentCamera.empty()) return shell_.ShowError("no current camera selected");
    requests_.Ask("camera initcamrecorder " + camera_.currentCamera + " " + fileNameBase.text + " " +
                  std::to_string(firstShot.value) + " " + std::to_string(nrShots.value));
    // Set after the request, so a throw leaves Record and the boxes as they were.
    recordEnabled_ = true;
    boxesEnabled_ = false;
}

void RecorderDialog::RecordClicked() {
    memo.clear();
    memo = LinesToStringList(requests_.Ask("camera record "));
    // The box keeps the number within its limits.
    const std::int64_t next = std::int64_t{firstShot.value} + nrShots.value;
    // With 95 and 10 the sum is 105, which a box limited to 1..100 shows as 100. The inner
    // std::max keeps the upper bound from falling below the lower one, which std::clamp requires.
    firstShot.value = static_cast<int>(
        std::clamp<std::int64_t>(next, firstShot.minValue, std::max(firstShot.minValue, firstShot.maxValue)));
}

bool RecorderDialog::CloseClicked() {
    requests_.Ask("camera closecamrecorder ");
    ini_.WriteEdit(fileNameBase, kSection, "filenamebase");
    ini_.WriteSpinEdit(firstShot, kSection, "firstshotnr");
    ini_.WriteSpinEdit(nrShots, kSection, "nrshots");
    memo.clear();
    return true;
}

}  // namespace Korvane
