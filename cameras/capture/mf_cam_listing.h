#pragma once
// The description of the camera type "MFCam": a fixed text, then every capture device present
// with its index, its name and the table of the modes a camera can be installed in.

#include <ostream>

#include "platform/capture.h"

namespace QZ_Korvcore_V3 {

// The fixed text and the device listing.
void WriteMFCamDescription(QZ_OS_Specific::CaptureSystem& capture, std::ostream& out);

// Per device: "Camera ID: " and its index, "Camera Name: " and its name when it can be read,
// its mode table when it can be opened, and a line of 55 "-"; "No camera connected" without a
// line end when there is none. Reports no failure.
void ListVideoCaptureDevices(QZ_OS_Specific::CaptureSystem& capture, std::ostream& out);

// The heading and one line per mode of a known format and size, under its index among all the
// device's modes. Reports no failure.
void ListVideoCaptureModes(QZ_OS_Specific::CaptureDevice& device, std::ostream& out);

}  // namespace QZ_Korvcore_V3
