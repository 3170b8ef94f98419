#pragma once
// The parameter file of a camera, on any text stream: the ROI table in its text form, then one
// line per parameter in id order with its name and the device's current value.

#include <istream>
#include <ostream>

#include "cameras/camera_base.h"

namespace QZ_Korvcore_V3 {

// Reads the device through the camera's getters; each line end flushes the stream.
void WriteParamsToStream(std::ostream& os, CameraBase& camera);

// Applies the ROI block through SetROIsTab, then each name and value word through SetParam
// until a read fails. Nothing is undone: what was applied before a failure stays applied, and
// every one-push action listed runs once, in file order.
void ReadParamsFromStream(std::istream& is, CameraBase& camera);

}  // namespace QZ_Korvcore_V3
