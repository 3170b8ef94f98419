/*
 * Builds a text about the attached cameras in three nested steps: the fixed introduction, one
 * block per device, and inside that block a table of its modes. Each device is opened only to read
 * its mode table. A CaptureFailure from listing or opening is caught where it occurs, so it
 * shortens the text instead of ending it. The printed camera and mode numbers are positions in the
 * vectors the capture layer returned.
 */
#include "cameras/capture/mf_cam_listing.h"

#include <memory>
#include <string>
#include <vector>

#include "cameras/capture/frame_fill.h"

namespace QZ_Korvcore_V3 {

using QZ_OS_Specific::CaptureFailure;
using QZ_OS_Specific::CaptureMode;

namespace {

// The image type text of a mode a camera can be installed in; null for the others.
const char* ImageTypeText(const CaptureMode& mode) {
    // YUY2 shares colour between two neighbouring pixels of a row and NV12 between the pixels of a
    // 2 x 2 block, so an odd size has no whole number of groups: 641 x 480 in YUY2 gives null.
    switch (FrameFormatOf(mode.pixelFormat)) {
        case FrameFormat::RGB24: return "RGB888Image [RGB24]";
        case FrameFormat::YUY2: return mode.width % 2 == 0 ? "YUV888Image [YUY2]" : nullptr;
        case FrameFormat::NV12: return mode.width % 2 == 0 && mode.height % 2 == 0 ? "YUV888Image [NV12]" : nullptr;
        case FrameFormat::Unsupported: break;
    }
    return nullptr;
}

}  // namespace

void ListVideoCaptureModes(QZ_OS_Specific::CaptureDevice& device, std::ostream& out) {
    out << "Mode\tResolution\tImage Type\n";
    std::vector<CaptureMode> modes;
    try {
        modes = device.ListModes();
    } catch (const CaptureFailure&) {
        // The heading is already written, so such a device shows an empty table.
        return;
    }
    for (std::size_t j = 0; j < modes.size(); ++j) {
        const char* text = ImageTypeText(modes[j]);
        // Skipping leaves a gap rather than renumbering: if mode 1 of three is unsupported, the
        // lines carry 0 and 2.
        if (text == nullptr) continue;
        // With tab stops of eight, "1280x720" fills its column and needs one tab, while "640x480"
        // is one character short and needs two.
        const bool large = modes[j].width >= 1000 || modes[j].height >= 1000;
        out << j << '\t' << modes[j].width << 'x' << modes[j].height << (large ? "\t" : "\t\t") << text << '\n';
    }
}

void ListVideoCaptureDevices(QZ_OS_Specific::CaptureSystem& capture, std::ostream& out) {
    std::vector<QZ_OS_Specific::CaptureDeviceEntry> devices;
    try {
        devices = capture.ListDevices();
    } catch (const CaptureFailure&) {
    }
    // A failed listing also leaves the vector empty, so it gives the same text as having no
    // camera.
    if (devices.empty()) {
        out << "No camera connected";
        return;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        out << "Camera ID: " << i << '\n';
        if (devices[i].name) out << "Camera Name: " << *devices[i].name << '\n';
        // Declared inside the loop, so one device is released before the next is opened.
        std::unique_ptr<QZ_OS_Specific::CaptureDevice> device;
        try {
            device = capture.Open(devices[i]);
        } catch (const CaptureFailure&) {
        }
        if (device) ListVideoCaptureModes(*device, out);
        out << std::string(55, '-') << '\n';
    }
}

void WriteMFCamDescription(QZ_OS_Specific::CaptureSystem& capture, std::ostream& out) {
    out << "Microsoft Media Foundation Interface:\n"
           "This interface can connect to cameras that support the\n"
           "Microsoft Media Foundation interface\n"
           "\n"
           "Init string:\n"
           "[Camera ID] : The ID of the camera\n"
           "[Mode] : Selected mode within the stream\n"
           "\n"
           "NOTE: Make sure to set a correct ROI size!\n"
           "\n"
        << std::string(55, '=') << "\n"
        << "Available cameras:\n"
           "\n";
    ListVideoCaptureDevices(capture, out);
}

}  // namespace QZ_Korvcore_V3
