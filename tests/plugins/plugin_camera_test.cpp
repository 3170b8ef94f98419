// The plug-in camera over a plug-in camera of the test's own (no library): its construction
// from the factory, the ROIs and snapshots, the parameter command classes and their errors.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "plugins/plugin_camera.h"
#include "plugins/plugin_kv_interface.h"
#include "plugins/plugin_param_cmds.h"
#include "tests/plugins/plugin_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using namespace QZ_PLUGIN_ENV;
using korv_test::ErrorOf;

// getLastError answers `failure` after the calls named in `failing` ("get", "set", "push").
struct Failing {
    std::string failing;
    const char* failure = nullptr;
    const char* error = nullptr;
    std::string* log = nullptr;
    // Looks for the call's name inside `failing`, not the other way round: with "get" set, getMin
    // and getMax still succeed. Each call sets the error anew, so a success clears an earlier
    // failure, and an empty `failing` lets all calls succeed.
    void Call(const std::string& what) {
        if (log) *log += what + ";";
        error = failing.find(what) != std::string::npos ? failure : nullptr;
    }
};

// A device that keeps at most 98.
struct IntParam : KV_IntParam, Failing {
    // The comma runs Call first, for the log and the error, and then yields the value. A failing
    // get therefore still returns a number, and only getLastError tells that it failed.
    std::int32_t get() override { return Call("get"), device; }
    void set(std::int32_t v) override { Call("set"), device = std::min(v, 98); }
    std::int32_t getMin() override { return Call("getMin"), 0; }
    std::int32_t getMax() override { return Call("getMax"), 100; }
    const char* getLastError() override { return error; }
    std::int32_t device = 42;
};
struct FloatParam : KV_FloatParam, Failing {
    double get() override { return Call("get"), device; }
    void set(double v) override { Call("set"), device = v; }
    double getMin() override { return Call("getMin"), 0; }
    double getMax() override { return Call("getMax"), 1; }
    const char* getLastError() override { return error; }
    double device = 0.25;
};
struct StringParam : KV_StringParam, Failing {
    // The pointer leads into device, so it holds only until the next set.
    const char* get() override { return Call("get"), device.c_str(); }
    void set(const char* v) override { Call("set"), device = v; }
    // The allowed values in one text, separated by blanks; the first one serves as the camera's
    // starting value.
    const char* getValues() override { return Call("getValues"), "Auto Manual Off"; }
    const char* getLastError() override { return error; }
    std::string device = "Manual";
};
struct OnePushParam : KV_OnePushParam, Failing {
    void push() override { Call("push"), ++pushes; }
    const char* getLastError() override { return error; }
    int pushes = 0;
};

struct FakeCamera : KV_PluginCamInterface {
    FakeCamera(KV_KorvaneInterface& host, KV_CamBaseInterface& camera) : host(host), camera(camera) {}
    virtual ~FakeCamera() = default;
    // The caller provides room for five numbers: two minima, the greatest height and width, and
    // the greatest number of ROIs. The size is taken from the member because out is only a pointer
    // here.
    void getLimits(std::int32_t out[5]) override { std::memcpy(out, limits, sizeof limits); }
    // The result and the error text are set separately, so tests can try one without the other.
    bool prepareSnapshot() override {
        ++prepared;
        error = prepareError;
        return prepareResult;
    }
    KV_Image* snapshot(int roiNr) override {
        // Noted before anything can fail, so tests also see the ROI numbers of failed snapshots.
        taken.push_back(roiNr);
        error = snapshotError;
        if (!deliver) return nullptr;
        // The plug-in is given only a number and asks the camera for the area. This is skipped
        // when nothing is delivered, so a number without a ROI does no harm then.
        const CamROI roi = camera.getROI(roiNr);
        return host.createImage(1, roi.height, roi.width);
    }
    const char* getLastError() override { return error; }

    KV_KorvaneInterface& host;
    KV_CamBaseInterface& camera;
    std::int32_t limits[5] = {1, 1, 480, 640, 4};
    int prepared = 0;
    bool prepareResult = true;
    const char* prepareError = nullptr;
    bool deliver = true;
    const char* snapshotError = nullptr;
    const char* error = nullptr;
    std::vector<int> taken;
};

// KV_TriggerableCamera is a second base beside the camera interface, so it can be reached from a
// camera pointer only by a cast across the object.
struct TriggerableFakeCamera : FakeCamera, KV_TriggerableCamera {
    using FakeCamera::FakeCamera;
    bool enableTrigger() override { return true; }
    bool disableTrigger() override { return true; }
    bool trigger() override { return true; }
    KV_Image* getFrame() override { return nullptr; }
};

struct FakeFactory : KV_PluginCamFactory {
    explicit FakeFactory(KV_KorvaneInterface& host) : host(host) {}
    KV_PluginCamInterface* createCamera(const char* arguments, KV_CamBaseInterface* camera) override {
        received = arguments;
        // The parameters are added before the failure check, so a camera whose creation fails has
        // them all the same. They are members of the factory and must outlive the cameras that
        // hold their addresses.
        camera->addIntParam("gain", &gain);
        camera->addFloatParam("exposure", &exposure);
        camera->addStringParam("mode", &mode);
        camera->addOnePushParam("whitebalance", &push);
        if (fail) return nullptr;
        made = triggerable ? new TriggerableFakeCamera(host, *camera) : new FakeCamera(host, *camera);
        // Copied from the factory so that a test can change the limits before it installs the
        // camera.
        std::memcpy(made->limits, limits, sizeof limits);
        return made;
    }
    void destroyCamera(KV_PluginCamInterface* camera) override {
        // Null is recorded as well, since the host also hands back a camera that was never made.
        destroyed.push_back(camera);
        // The destructor of FakeCamera is virtual, so this also destroys a TriggerableFakeCamera
        // as a whole.
        if (camera != nullptr) delete static_cast<FakeCamera*>(camera);
    }
    const char* getLastError() override { return "no device"; }
    const char* getInfo() override { return "fake camera ready"; }

    KV_KorvaneInterface& host;
    IntParam gain;
    FloatParam exposure;
    StringParam mode;
    OnePushParam push;
    bool fail = false;
    bool triggerable = false;
    std::int32_t limits[5] = {1, 1, 480, 640, 4};
    std::string received;
    FakeCamera* made = nullptr;
    std::vector<KV_PluginCamInterface*> destroyed;
};

class PluginCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registering prints a line, which is kept out of the test output.
        const plugin_test::Capture quiet(std::cout);
        host.registerCamera(&factory, "Fake");
    }
    // The cameras go before the factory that destroys them.
    void TearDown() override { ws.reset(); }
    std::string Request(const std::string& request) { return plugin_test::Answer(*ws, request); }
    // The cast to a reference throws for a camera of another class, so a test does not go on with
    // a null pointer.
    PluginCamera& Camera(const std::string& name = "c") { return dynamic_cast<PluginCamera&>(*ws->GetCamera(name)); }

    // Built in this order because host needs ws and factory needs host. Left alone, ws would be
    // destroyed last, after the factory its cameras need, hence the reset in TearDown.
    std::unique_ptr<KorvsysCmdInt> ws = plugin_test::MakeWorkspace();
    PluginKVInterface host{ws.get()};
    FakeFactory factory{host};
};

TEST_F(PluginCameraTest, RegisterCameraCoversTheWorkspaceLine) {
    plugin_test::Capture out(std::cout);
    host.registerCamera(&factory, "Other");
    // The workspace prints a plain line of its own. The escape sequence moves the cursor up one
    // line, so the framed line is written over it. 22 is the length of "register camera: Other".
    EXPECT_EQ(out.Text(), "\x1b[A\nregister camera: Other\n\x1b[A║ register camera: Other" + std::string(77 - 22, ' ') +
                              "║\n");
    EXPECT_EQ(ws->GetRegisteredCameras(), "Fake Other ");
}

TEST_F(PluginCameraTest, StartsWithTheFullFrameRoi) {
    EXPECT_EQ(Request("camera install c Fake  some words"), "fake camera ready");
    // All that follows the factory's name reaches the plug-in unsplit, with its blanks and the
    // line end.
    EXPECT_EQ(factory.received, "  some words\n");
    PluginCamera& camera = Camera();
    EXPECT_EQ(camera.NrOfROIs(), 1);
    // Made from the limits the plug-in reports: corner 0, 0 and the greatest height and width.
    EXPECT_EQ(camera.GetROI(0), (CamROI{0, 0, 480, 640}));
    EXPECT_EQ(Request("camera getmaxroisheightwidth c"), "4 1 480 1 640");
    // The full-frame ROI counts towards the limit of 4, so three more fit and the fourth is
    // refused.
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(Request("camera addroi c 0 0 10 10"), "");
        EXPECT_EQ(camera.NrOfROIs(), i);
    }
    EXPECT_EQ(Request("camera addroi c 0 0 10 10"), "[CameraBase::AddROI] max nr of ROIs exceeded");
    EXPECT_EQ(camera.GetImageType(), "RGB888Image");
    EXPECT_EQ(camera.GetTriggerableCamera(), nullptr);
}

TEST_F(PluginCameraTest, ParametersComeFromTheirBounds) {
    Request("camera install c Fake");
    std::string log;
    // Attached after the install, so the bounds asked for then are not in the log.
    factory.gain.log = &log;
    // The values start in the middle of the bounds, (0 + 100) / 2 = 50 and 0.5, and at the first
    // allowed text. The device's own 42, 0.25 and Manual play no part.
    EXPECT_EQ(Request("camera getparamsinfo c"),
              "gain CAM_IntParam 50 0 100\nexposure CAM_FloatParam 0.5 0 1\nmode CAM_StringParam Auto Auto Manual Off\n"
              "whitebalance CAM_OnePushParam  onepushdummyparam\n");
    // The listing is answered from what was stored at the install, without a call to the plug-in.
    EXPECT_EQ(log, "");
    EXPECT_EQ(Request("camera setparam c mode off"), "[CameraBase::SetParam] invalid value for param mode = off");
    // Values must match exactly, case included. The answer is not the new value but the Auto the
    // parameter held before.
    EXPECT_EQ(Request("camera setparam c mode Off"), "Auto");
    EXPECT_EQ(factory.mode.device, "Off");
    // The device keeps 98 of 100: the set answers what it reads back.
    EXPECT_EQ(PluginSetIntCmd(&factory.gain).Execute(100), 98);
    EXPECT_EQ(log, "set;get;");
    EXPECT_EQ(PluginSetFloatCmd(&factory.exposure).Execute(0.75), 0.75);
    EXPECT_EQ(PluginSetStringCmd(&factory.mode).Execute("Auto"), "Auto");
    EXPECT_EQ(PluginGetIntCmd(&factory.gain).Clone()->Execute(), 98);
    // A one-push parameter is triggered by setting it, and the word given makes no difference to
    // the push.
    Request("camera setparam c whitebalance x");
    EXPECT_EQ(factory.push.pushes, 1);
}

TEST_F(PluginCameraTest, RegistrationAsksTheBoundsMaximumFirst) {
    std::string log;
    factory.gain.log = &log;
    Request("camera install c Fake");
    // Just the two bounds are asked for, in this order; the device's current value is not read.
    EXPECT_EQ(log, "getMax;getMin;");
}

TEST_F(PluginCameraTest, ParameterFailuresCarryTheClassPrefix) {
    // The set commands appear under "get" as well, because they read the value back after setting
    // it and that second call can fail too.
    struct Case {
        const char* failing;
        std::function<void()> call;
        std::string prefix;
    } const cases[] = {
        {"get", [&] { PluginGetIntCmd(&factory.gain).Execute(); }, "[PluginGetIntCmd::Execute] "},
        {"set", [&] { PluginSetIntCmd(&factory.gain).Execute(1); }, "[PluginSetIntCmd::Execute] "},
        {"get", [&] { PluginSetIntCmd(&factory.gain).Execute(1); }, "[PluginSetIntCmd::Execute] "},
        {"get", [&] { PluginGetFloatCmd(&factory.exposure).Execute(); }, "[PluginGetFloatCmd::Execute] "},
        {"set", [&] { PluginSetFloatCmd(&factory.exposure).Execute(1); }, "[PluginSetFloatCmd::Execute] "},
        {"get", [&] { PluginGetStringCmd(&factory.mode).Execute(); }, "[PluginGetStringCmd::Execute] "},
        {"set", [&] { PluginSetStringCmd(&factory.mode).Execute("Auto"); }, "[PluginSetStringCmd::Execute] "},
        {"push", [&] { PluginOnePushCmd(&factory.push).Execute(); }, "[PluginOnePushCmd::Execute] "},
    };
    for (const Case& c : cases) {
        // All four parameters get the same setting, as a case uses only one of them. The list type
        // is spelled out because the addresses have different types and only share the base
        // Failing.
        for (Failing* f : std::initializer_list<Failing*>{&factory.gain, &factory.exposure, &factory.mode, &factory.push}) {
            f->failing = c.failing;
            f->failure = "device says no";
        }
        EXPECT_EQ(ErrorOf<std::runtime_error>(c.call), c.prefix + "device says no");
    }
    // Through the camera commands too.
    Request("camera install c Fake");
    // The failure text is still set from the loop, so naming the failing call is enough. The
    // install before it succeeds because it calls neither push nor get.
    factory.exposure.failing = "get";
    EXPECT_EQ(Request("camera getparam c exposure"), "[PluginGetFloatCmd::Execute] device says no");
}

TEST_F(PluginCameraTest, SnapshotsPrepareOncePerCall) {
    Request("camera install c Fake");
    FakeCamera& fake = *factory.made;
    Request("camera addroi c 10 20 30 40");
    const std::vector<Image*> images = Camera().SnapShotROIs();
    // One preparation serves both ROIs, the full frame and the one added.
    EXPECT_EQ(fake.prepared, 1);
    EXPECT_EQ(fake.taken, (std::vector<int>{0, 1}));
    // Stops the test here if the count is wrong, as images[1] is read next.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1]->GetType(), ImageType::Byte);
    EXPECT_EQ(images[1]->GetHeight(), 30);
    // The images belong to the caller once SnapShotROIs has returned them.
    for (Image* image : images) delete image;

    Camera().ClearROITab();
    // Without ROIs the plug-in is still told to prepare, but no snapshot is asked for.
    EXPECT_TRUE(Camera().SnapShotROIs().empty());
    EXPECT_EQ(fake.prepared, 2);
    EXPECT_EQ(fake.taken.size(), 2u);

    // The ROI number goes to the plug-in as it is.
    fake.deliver = false;
    fake.snapshotError = "no roi 7";
    EXPECT_EQ(Request("snapshot c Default 7 img"), "[PluginCamera::SnapshotInternal] no roi 7");
    EXPECT_EQ(fake.taken.back(), 7);
}

TEST_F(PluginCameraTest, SnapshotFailures) {
    Request("camera install c Fake");
    FakeCamera& fake = *factory.made;
    fake.prepareResult = false;  // without a text it is no failure
    EXPECT_EQ(Request("snapshot c Default 0 img"), "");
    EXPECT_EQ(Request("gettype img"), "ByteImage");
    fake.prepareError = "not ready";
    EXPECT_EQ(Request("snapshot c Default 0 img"), "[PluginCamera::PrepareSnapshot] not ready");
    // prepareError is still set, yet the next request gets past the preparation: a text counts
    // only together with a false result, just as false counts only with a text.
    fake.prepareResult = true;
    fake.deliver = false;
    // A missing image is always a failure; without a text from the plug-in a stock one is used.
    EXPECT_EQ(Request("snapshot c Default 0 img"), "[PluginCamera::SnapshotInternal] plug-in returned no image");
    fake.snapshotError = "lost";
    EXPECT_EQ(Request("snapshotrois c Default a"), "[PluginCamera::SnapshotInternal] lost");
}

TEST_F(PluginCameraTest, FailedCreationIsOnlyAnswered) {
    factory.fail = true;
    EXPECT_EQ(Request("camera install c Fake"),
              "[PluginCamera::<constructor>] exception while creating camera: no device");
    // The failed camera stays in the workspace under its name, so later requests must cope with it
    // having no plug-in camera.
    EXPECT_EQ(Request("snapshot c Default 0 img"), "[PluginCamera::SnapShot] camera was not created by its plug-in");
    EXPECT_EQ(Camera().GetTriggerableCamera(), nullptr);
    // The parameters added before the creation failed are kept.
    EXPECT_EQ(Request("camera getparamnames c"), "gain exposure mode whitebalance");
    EXPECT_EQ(Request("camera remove c"), "");
    // Removing the camera calls destroyCamera once, with null, so a plug-in must accept that.
    EXPECT_EQ(factory.destroyed, (std::vector<KV_PluginCamInterface*>{nullptr}));
}

TEST_F(PluginCameraTest, NoRoomForTheFullFrameRoiFailsTheInstall) {
    // The last limit is the number of ROIs; with 0 not even the full-frame ROI fits.
    factory.limits[4] = 0;
    EXPECT_EQ(Request("camera install c Fake"), "[CameraBase::AddROI] max nr of ROIs exceeded");
    // Only the install fails; the registered factory stays available.
    EXPECT_FALSE(ws->GetRegisteredCameras().empty());
    EXPECT_EQ(factory.destroyed.size(), 1u);  // the plug-in gets its camera back
    // Unlike after a failed creation, there is a real camera to give back here.
    EXPECT_NE(factory.destroyed[0], nullptr);
}

TEST_F(PluginCameraTest, TriggerableCamerasAreFoundByCrossCast) {
    factory.triggerable = true;
    Request("camera install c Fake");
    // made is a FakeCamera pointer, so it is cast down to the full class first and then up to the
    // other base, which has its own address within the object.
    EXPECT_EQ(Camera().GetTriggerableCamera(), static_cast<KV_TriggerableCamera*>(
                                                    static_cast<TriggerableFakeCamera*>(factory.made)));
}

}  // namespace
