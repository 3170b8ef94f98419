#pragma once
// A capture system for the tests: scripted devices with their names, modes, frames (rows
// padded as the script says) and failures, which record what was done with them.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace korv_test {

using QZ_OS_Specific::CaptureMode;

struct FakeFrame {
    std::vector<std::uint8_t> bytes;
    std::uint32_t rowStride = 0;
    // The format the frame reports; the one in force when not given.
    std::optional<CaptureMode> format;
    // When set, the read fails with this description instead.
    std::optional<std::string> failure;
};

struct FakeDevice {
    std::optional<std::string> name = "Fake camera";  // none: the name cannot be read
    std::vector<CaptureMode> modes;
    // When set, the call fails with this description.
    std::optional<std::string> openFailure, modesFailure, setModeFailure, buffersFailure, streamFailure;
    // The frames the reads deliver in turn, from the first again after the last. Without any,
    // each read delivers PatternFrame of the format in force with `padding` bytes after each row.
    std::vector<FakeFrame> frames;
    std::uint32_t padding = 0;

    // What was done: opens so far and still open, the modes asked for, the time limit of every
    // read.
    int opens = 0;
    int openNow = 0;
    std::vector<CaptureMode> modesSet;
    bool streaming = false;
    std::vector<std::chrono::nanoseconds> readLimits;
    int Reads() const { return static_cast<int>(readLimits.size()); }
};

// A frame of the format: BGR3 rows of 3 w bytes, YUYV of 2 w, NV12 h + h / 2 rows of w, any
// other h rows of w. Byte c of row r is (16 r + c + shift) mod 256, the padding bytes 0xEE.
FakeFrame PatternFrame(const CaptureMode& format, std::uint32_t padding, int shift);

class FakeCapture : public QZ_OS_Specific::CaptureSystem {
public:
    // A device with these modes, at the end of the list.
    FakeDevice& AddDevice(std::vector<CaptureMode> modes, std::optional<std::string> name = "Fake camera");

    std::vector<QZ_OS_Specific::CaptureDeviceEntry> ListDevices() override;
    std::unique_ptr<QZ_OS_Specific::CaptureDevice> Open(const QZ_OS_Specific::CaptureDeviceEntry& entry) override;

    std::vector<std::shared_ptr<FakeDevice>> devices;
    std::optional<std::string> listFailure;
};

}  // namespace korv_test
