#pragma once
// A camera for the tests: a ByteImage camera of 1..480 by 1..640 pixels with room for 4 ROIs,
// whose parameters talk to a device of their own. The device keeps values apart from the
// camera's stored ones, logs every command call, counts the command objects alive per tag, and
// can be made to refuse every set. Snapshots are ROI-sized images of the device's gain.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "cameras/camera.h"
#include "workspace/korvsys_cmd_int.h"

namespace korv_test {

struct TestDevice {
    std::int32_t gain = 42;
    double exposure = 0.25;
    std::string mirror = "MirrorY";
    std::string label = "none";
    std::int32_t locked = 1;
    int pushes = 0;
    std::string log;              // "set gain 70;get gain;push whitebalance;" ...
    std::string refusal;          // when not empty, every set logs and then throws this text
    bool deaf = false;            // sets are logged but change nothing
    std::map<std::string, int> alive;  // command objects alive, per tag
};

// A device command: counts itself alive under its tag while it exists. It shares the device, so
// the camera's records may go after the camera's own fields.
template <class Result, class... Args>
class DeviceCmd : public QZ_Korvcore_V3::CamParamCmd<Result, Args...> {
public:
    using Action = std::function<Result(TestDevice&, Args...)>;
    DeviceCmd(std::shared_ptr<TestDevice> device, std::string tag, Action action)
        : device(std::move(device)), tag(std::move(tag)), action(std::move(action)) {
        ++this->device->alive[this->tag];
    }
    DeviceCmd(const DeviceCmd& other) : device(other.device), tag(other.tag), action(other.action) {
        ++device->alive[tag];
    }
    DeviceCmd& operator=(const DeviceCmd&) = delete;
    ~DeviceCmd() override { --device->alive[tag]; }
    Result Execute(Args... args) override { return action(*device, args...); }
    std::unique_ptr<QZ_Korvcore_V3::CamParamCmd<Result, Args...>> Clone() const override {
        return std::make_unique<DeviceCmd>(*this);
    }

private:
    std::shared_ptr<TestDevice> device;
    std::string tag;
    Action action;
};

class TestCamera : public QZ_Korvcore_V3::Camera<QZ_Korvcore_V3::ByteImage> {
public:
    // The limits; the ROI table starts empty.
    TestCamera();

    // Parameters over the device fields; `tag` marks their command objects.
    void AddIntParam(const std::string& name, std::int32_t TestDevice::*field, std::int32_t min, std::int32_t max,
                     const std::string& tag = "");
    void AddFloatParam(const std::string& name, double TestDevice::*field, double min, double max,
                       const std::string& tag = "");
    void AddStringParam(const std::string& name, std::string TestDevice::*field, const std::string& values,
                        const std::string& tag = "");
    // Counts device.pushes.
    void AddOnePushParam(const std::string& name, const std::string& tag = "");
    // gain 0..100, exposure 0..1, mirror NoMirror MirrorX MirrorY MirrorXY, label <default>,
    // whitebalance (one-push) and locked 0..10, whose device refuses every set.
    void AddStandardParams();

    QZ_Korvcore_V3::Image* SnapShot(int roiNr) override;
    std::vector<QZ_Korvcore_V3::Image*> SnapShotROIs() override;
    void SnapShot(QZ_Korvcore_V3::ByteImage& image, int roiNr) override;
    int SnapShotROIs(std::vector<QZ_Korvcore_V3::ByteImage>& images) override;

    std::shared_ptr<TestDevice> sharedDevice = std::make_shared<TestDevice>();
    TestDevice& device = *sharedDevice;
};

// Registers the camera type "TestCam": a TestCamera with the standard parameters and the
// full-frame ROI; install reads no words.
void RegisterTestCam(QZ_Korvcore_V3::KorvsysCmdInt& ws);

}  // namespace korv_test
