#pragma once
// The capture interface over the kernel's video devices (V4L2): frames by memory-mapped
// streaming, the descriptions of failures the strerror texts of the failing calls.

#include <string>
#include <vector>

#include "platform/capture.h"

namespace QZ_OS_Specific {

class V4L2Capture : public CaptureSystem {
public:
    // The device nodes are looked for in `folder`.
    explicit V4L2Capture(std::string folder = "/dev");

    // The nodes video<N> of the folder that can be opened and report single-planar video
    // capture, in the order of N; the folder not readable is a failure.
    std::vector<CaptureDeviceEntry> ListDevices() override;
    std::unique_ptr<CaptureDevice> Open(const CaptureDeviceEntry& device) override;

private:
    std::string folder;
};

// The names of the form video<N> (N decimal digits) among `names`, in the order of N.
std::vector<std::string> VideoNodeNames(const std::vector<std::string>& names);

}  // namespace QZ_OS_Specific
