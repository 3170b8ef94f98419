/*
 * Implements a scripted capture system. Opening an entry gives a device that shares its FakeDevice
 * script with the test: the script decides which calls fail and which frames are delivered, and
 * collects what was done. A device must have its buffers prepared before streaming starts, and
 * must be streaming before frames can be read. Without scripted frames, reads deliver a computed
 * pattern that changes with each read.
 */
#include "tests/platform/support/fake_capture.h"

#include <string>
#include <utility>

namespace korv_test {

using QZ_OS_Specific::CaptureFailure;
using QZ_OS_Specific::CaptureFrame;

namespace {

void FailIf(const std::optional<std::string>& failure) {
    if (failure) throw CaptureFailure(*failure);
}

class FakeOpenDevice : public QZ_OS_Specific::CaptureDevice {
public:
    // The parameter hides the member of the same name and is empty after the move, so the body has
    // to reach the script through `this`.
    explicit FakeOpenDevice(std::shared_ptr<FakeDevice> script) : script(std::move(script)) {
        ++this->script->opens;
        ++this->script->openNow;
        if (!this->script->modes.empty()) format = this->script->modes.front();
    }
    // Streaming ends with the device, and `prepared` belongs to this object, so a device opened
    // again needs its buffers prepared anew.
    ~FakeOpenDevice() override {
        --script->openNow;
        script->streaming = false;
    }

    std::vector<CaptureMode> ListModes() override {
        FailIf(script->modesFailure);
        return script->modes;
    }
    void SetMode(const CaptureMode& mode) override {
        // Noted before the failure check, so a refused mode is listed too, while the format in
        // force stays as it was.
        script->modesSet.push_back(mode);
        FailIf(script->setModeFailure);
        format = mode;
    }
    void PrepareBuffers() override {
        FailIf(script->buffersFailure);
        prepared = true;
    }
    void StartStreaming() override {
        FailIf(script->streamFailure);
        if (!prepared) throw CaptureFailure("Invalid argument");
        script->streaming = true;
    }
    CaptureFrame ReadFrame(std::chrono::nanoseconds timeLimit) override {
        // Taken before this read is recorded, so the first read is number 0. Reads that fail below
        // are counted as well.
        const int n = script->Reads();
        script->readLimits.push_back(timeLimit);
        if (!script->streaming) throw CaptureFailure("Invalid argument");
        // With three scripted frames, read number 4 delivers frame 4 % 3 = 1.
        current = script->frames.empty()
                      ? PatternFrame(format, script->padding, n)
                      : script->frames[static_cast<std::size_t>(n) % script->frames.size()];
        FailIf(current.failure);
        CaptureFrame frame;
        // Points into `current`, so the bytes are valid only until the next read or until the
        // device is destroyed.
        frame.bytes = current.bytes.data();
        frame.size = current.bytes.size();
        frame.rowStride = current.rowStride;
        frame.format = current.format.value_or(format);
        return frame;
    }

private:
    std::shared_ptr<FakeDevice> script;
    CaptureMode format;
    bool prepared = false;
    FakeFrame current;
};

}  // namespace

FakeFrame PatternFrame(const CaptureMode& format, std::uint32_t padding, int shift) {
    // Example: YUYV of width 4 with padding 2 has rows of 8 bytes and a stride of 10, while NV12
    // of 4 by 4 has 4 + 2 = 6 rows of 4 bytes.
    std::uint32_t rowBytes = format.width, rows = format.height;
    if (format.pixelFormat == QZ_OS_Specific::kPixelFormatBGR24) rowBytes = 3 * format.width;
    if (format.pixelFormat == QZ_OS_Specific::kPixelFormatYUYV) rowBytes = 2 * format.width;
    if (format.pixelFormat == QZ_OS_Specific::kPixelFormatNV12) rows = format.height + format.height / 2;
    FakeFrame frame;
    frame.rowStride = rowBytes + padding;
    // Everything starts as 0xEE and the loops overwrite only the row bytes, which leaves the
    // padding marked.
    frame.bytes.assign(static_cast<std::size_t>(frame.rowStride) * rows, 0xEE);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < rowBytes; ++c)
            frame.bytes[static_cast<std::size_t>(r) * frame.rowStride + c] =
                static_cast<std::uint8_t>((16 * r + c + static_cast<std::uint32_t>(shift)) % 256);
    return frame;
}

FakeDevice& FakeCapture::AddDevice(std::vector<CaptureMode> modes, std::optional<std::string> name) {
    auto device = std::make_shared<FakeDevice>();
    device->modes = std::move(modes);
    device->name = std::move(name);
    // The list holds shared pointers, so the returned reference stays valid when more devices are
    // added.
    devices.push_back(device);
    return *device;
}

std::vector<QZ_OS_Specific::CaptureDeviceEntry> FakeCapture::ListDevices() {
    FailIf(listFailure);
    std::vector<QZ_OS_Specific::CaptureDeviceEntry> entries;
    // The node is the position in the list as decimal text, which Open turns back into an index.
    for (std::size_t i = 0; i < devices.size(); ++i) entries.push_back({std::to_string(i), devices[i]->name});
    return entries;
}

std::unique_ptr<QZ_OS_Specific::CaptureDevice> FakeCapture::Open(const QZ_OS_Specific::CaptureDeviceEntry& entry) {
    const auto& script = devices.at(std::stoul(entry.node));
    // Checked before the device is made, so a failed open does not raise the open counts.
    FailIf(script->openFailure);
    return std::make_unique<FakeOpenDevice>(script);
}

}  // namespace korv_test
