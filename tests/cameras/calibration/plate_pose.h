#pragma once
// A plate camera's focal length and pose put into a calibration model; the rotation matrix is
// left for the caller to derive.

#include "cameras/calibration/cam_calibration.h"
#include "tests/cameras/support/calibration_plate.h"

namespace korv_test {

inline void SetPlatePose(QZ_Korvcore_V3::CamCalibration& model, const PlateCamera& cam) {
    model.f = cam.f;
    model.Rx = cam.rx;
    model.Ry = cam.ry;
    model.Rz = cam.rz;
    model.Tx = cam.tx;
    model.Ty = cam.ty;
    model.Tz = cam.tz;
}

}  // namespace korv_test
