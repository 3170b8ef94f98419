#pragma once
// Video capture devices: the list of devices, the modes of one, and frames read from one set to
// a mode. CaptureSystem is the interface the capture camera works through; the system's own
// implementation sits over the kernel's video devices (SystemCapture), tests give it a fake.
//
// Every failing call raises CaptureFailure with the system's description of the failure (empty
// when there is none).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace QZ_OS_Specific {

// A pixel format's four-character code, first character in the low byte.
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}
// Three bytes a pixel: blue, green, red.
inline constexpr std::uint32_t kPixelFormatBGR24 = FourCC('B', 'G', 'R', '3');
// Groups of four bytes for two pixels: Y0, U, Y1, V.
inline constexpr std::uint32_t kPixelFormatYUYV = FourCC('Y', 'U', 'Y', 'V');
// A plane of Y bytes, then one U, V pair for each block of 2 x 2 pixels, rows of the same stride.
inline constexpr std::uint32_t kPixelFormatNV12 = FourCC('N', 'V', '1', '2');

// A mode of a device: a pixel format at one frame size.
struct CaptureMode {
    std::uint32_t pixelFormat = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const CaptureMode&, const CaptureMode&) = default;
};

// One frame as the device delivered it, in the format the device has in force. The bytes stay
// valid until the next ReadFrame on the same device or its end.
struct CaptureFrame {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;           // bytes delivered
    std::uint32_t rowStride = 0;    // bytes from one row to the next
    CaptureMode format;
};

class CaptureFailure : public std::runtime_error {
public:
    explicit CaptureFailure(const std::string& description) : std::runtime_error(description) {}
    std::string Description() const { return what(); }
};

// An open device.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    // Its modes: each pixel format in the driver's order with its frame sizes in the driver's
    // order (a format whose sizes form a range gives one mode at its largest size).
    virtual std::vector<CaptureMode> ListModes() = 0;
    // Asks for the mode; the driver may put another format in force.
    virtual void SetMode(const CaptureMode& mode) = 0;
    // The frame buffers the device fills, in the format in force.
    virtual void PrepareBuffers() = 0;
    // From now on the device fills the buffers.
    virtual void StartStreaming() = 0;
    // A frame the device delivers after the call began (frames it delivered before are
    // dropped), waiting at most `timeLimit` for it.
    virtual CaptureFrame ReadFrame(std::chrono::nanoseconds timeLimit) = 0;
};

struct CaptureDeviceEntry {
    std::string node;                 // what Open needs to find the device again
    std::optional<std::string> name;  // none when it cannot be read
};

class CaptureSystem {
public:
    virtual ~CaptureSystem() = default;
    // The capture devices present, in the system's order.
    virtual std::vector<CaptureDeviceEntry> ListDevices() = 0;
    virtual std::unique_ptr<CaptureDevice> Open(const CaptureDeviceEntry& device) = 0;
};

// The kernel's video capture devices: the nodes /dev/video<N> that report video capture, in the
// order of N; a device's name is its capability card.
CaptureSystem& SystemCapture();

}  // namespace QZ_OS_Specific
