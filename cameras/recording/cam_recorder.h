#pragma once
// A camera recorder: a fixed number of snapshots of ROI 0 taken in quick succession, each timed
// on its own, and only then written as numbered image files "<base><number>.qz". The numbers run
// on from one recording to the next.

#include <memory>
#include <string>
#include <vector>

#include "cameras/camera.h"

namespace QZ_Korvcore_V3 {

class CamRecorderBase {
public:
    virtual ~CamRecorderBase() = default;
    // One line per file written: its name, a tab and the time its snapshot took.
    virtual std::string Record() = 0;
};

// T is one of the fourteen image classes. The recorder refers to its camera without owning it:
// once the camera is gone (or when none was given) Record answers "no camera selected".
template <class T>
class CamRecorder : public CamRecorderBase {
public:
    // Fails under "CamRecorder" with "nrShots < 1" and, for a camera without ROIs, "no ROIs
    // defined". The images are made here, sized to ROI 0 and cleared, and reused by every
    // recording.
    CamRecorder(std::weak_ptr<Camera<T>> camera, const std::string& fileNameBase, int firstnr, int nrShots);
    std::string Record() override;

    int NextNumber() const { return nextNr; }

private:
    std::vector<T> images;
    std::weak_ptr<Camera<T>> camera;
    std::string fileNameBase;
    int nextNr = 0;
};

}  // namespace QZ_Korvcore_V3
