/*
 * Builds a camera out of parameter commands that all act on the camera's one shared device. The
 * Add methods make a set and a get command, or a single push command, and hand them to AddParam of
 * the base class. A set first appends to the device log, may then throw the refusal, and otherwise
 * returns what the device holds, so a test can tell a value asked for from a value taken.
 * Snapshots take their size from the ROI table and their pixel value from the device's gain, which
 * they read directly and so without a log entry.
 */
#include "tests/cameras/support/test_camera.h"

#include <memory>

#include "base/error.h"
#include "base/number_text.h"

namespace korv_test {

using namespace QZ_Korvcore_V3;

namespace {
// The entry is written before the throw, so a refused command still shows in the log. The get
// commands do not come through here, so a refusal leaves reading possible.
void Logged(TestDevice& d, const std::string& entry) {
    d.log += entry + ";";
    if (!d.refusal.empty()) throw Error(d.refusal);
}
}  // namespace

TestCamera::TestCamera() {
    minROIHeight = 1;
    minROIWidth = 1;
    maxROIHeight = 480;
    maxROIWidth = 640;
    maxNrROIs = 4;
}

// The pointer to member lets one method serve any int field of the device. The lambdas capture
// name and field by value because copies of the commands can outlive this call.
void TestCamera::AddIntParam(const std::string& name, std::int32_t TestDevice::*field, std::int32_t min,
                             std::int32_t max, const std::string& tag) {
    const DeviceCmd<std::int32_t, std::int32_t> set(sharedDevice, tag, [name, field](TestDevice& d, std::int32_t v) {
        Logged(d, "set " + name + " " + QZ_Util::IntToStr(v));
        if (!d.deaf) d.*field = v;
        // Returns the field and not v: on a deaf device with gain 42, a set to 70 answers 42.
        return d.*field;
    });
    const DeviceCmd<std::int32_t> get(sharedDevice, tag, [name, field](TestDevice& d) {
        d.log += "get " + name + ";";
        return d.*field;
    });
    // set and get are locals and leave the alive count when this method returns; what stays
    // counted under the tag are the copies made of them.
    AddParam(name, set, get, min, max);
}

void TestCamera::AddFloatParam(const std::string& name, double TestDevice::*field, double min, double max,
                               const std::string& tag) {
    const DeviceCmd<double, double> set(sharedDevice, tag, [name, field](TestDevice& d, double v) {
        Logged(d, "set " + name + " " + QZ_Util::FloatToStr(v));
        if (!d.deaf) d.*field = v;
        return d.*field;
    });
    const DeviceCmd<double> get(sharedDevice, tag, [name, field](TestDevice& d) {
        d.log += "get " + name + ";";
        return d.*field;
    });
    AddParam(name, set, get, min, max);
}

void TestCamera::AddStringParam(const std::string& name, std::string TestDevice::*field, const std::string& values,
                                const std::string& tag) {
    // The argument type is a const reference, which Execute hands on without copying the string;
    // the result is a copy of the field.
    const DeviceCmd<std::string, const std::string&> set(sharedDevice, tag,
                                                         [name, field](TestDevice& d, const std::string& v) {
                                                             Logged(d, "set " + name + " " + v);
                                                             if (!d.deaf) d.*field = v;
                                                             return d.*field;
                                                         });
    const DeviceCmd<std::string> get(sharedDevice, tag, [name, field](TestDevice& d) {
        d.log += "get " + name + ";";
        return d.*field;
    });
    AddParam(name, set, get, values);
}

void TestCamera::AddOnePushParam(const std::string& name, const std::string& tag) {
    AddParam(name, DeviceCmd<void>(sharedDevice, tag, [name](TestDevice& d) {
                 Logged(d, "push " + name);
                 // Reached only if Logged did not throw, so a refused push is logged but not
                 // counted. deaf plays no part here.
                 ++d.pushes;
             }));
}

void TestCamera::AddStandardParams() {
    AddIntParam("gain", &TestDevice::gain, 0, 100);
    AddFloatParam("exposure", &TestDevice::exposure, 0, 1);
    AddStringParam("mirror", &TestDevice::mirror, "NoMirror MirrorX MirrorY MirrorXY");
    AddStringParam("label", &TestDevice::label, "<default>");
    AddOnePushParam("whitebalance");
    // The device of this one refuses every value, after the camera has stored it.
    const DeviceCmd<std::int32_t, std::int32_t> set(sharedDevice, "", [](TestDevice& d, std::int32_t v) -> std::int32_t {
        // Appended without Logged, so the error below is the same whatever text refusal holds.
        d.log += "set locked " + QZ_Util::IntToStr(v) + ";";
        throw Error("[TestDevice] locked parameter");
    });
    const DeviceCmd<std::int32_t> get(sharedDevice, "", [](TestDevice& d) { return d.locked; });
    AddParam("locked", set, get, 0, 10);
}

Image* TestCamera::SnapShot(int roiNr) {
    auto image = std::make_unique<ByteImage>();
    SnapShot(*image, roiNr);
    return image.release();
}

// The unique_ptrs own the images while shots are still being taken: if the third SnapShot throws,
// the first two are freed. The pointers are released only after the last shot, and then belong to
// the caller.
std::vector<Image*> TestCamera::SnapShotROIs() {
    std::vector<std::unique_ptr<Image>> taken;
    for (std::int32_t i = 0; i < NrOfROIs(); ++i) taken.emplace_back(SnapShot(i));
    std::vector<Image*> images;
    for (auto& image : taken) images.push_back(image.release());
    return images;
}

// Resize takes the height first. The gain is cast to a byte: 42 fills the image with 42, while 300
// written straight into the device would give 44.
void TestCamera::SnapShot(ByteImage& image, int roiNr) {
    const CamROI roi = GetROI(roiNr);
    image.Resize({roi.height, roi.width});
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) image.GetFirstPixelPtr()[i] = static_cast<unsigned char>(device.gain);
}

int TestCamera::SnapShotROIs(std::vector<ByteImage>& images) {
    images.resize(static_cast<std::size_t>(NrOfROIs()));
    for (std::int32_t i = 0; i < NrOfROIs(); ++i) SnapShot(images[static_cast<std::size_t>(i)], i);
    return NrOfROIs();
}

void RegisterTestCam(KorvsysCmdInt& ws) {
    ws.RegisterCamera("TestCam", CamInstallCmd([](std::istream&, std::ostream&) -> std::unique_ptr<CameraBase> {
        auto camera = std::make_unique<TestCamera>();
        camera->AddStandardParams();
        // Without this ROI the installed camera would return no images from SnapShotROIs. Each
        // install makes a new camera with a new device, so two of them share no values and no log.
        camera->AddROI({0, 0, 480, 640});
        return camera;
    }));
}

}  // namespace korv_test
