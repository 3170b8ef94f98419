// A driver that overrides one operation of the camera interface changes every path through it.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "cameras/camera_param_file.h"
#include "tests/cameras/support/test_camera.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::TestCamera;
using korv_test::TestDevice;

// Every override notes its call and hands on to the base, except where it answers for itself.
class OverridingCamera : public TestCamera {
public:
    // Virtual calls made here already reach the overrides of this class, so AddROI writes into
    // calls, which is constructed before the body runs. The test has to clear that text before its
    // action.
    OverridingCamera() {
        AddROI({0, 0, 480, 640});
        AddIntParam("gain", &TestDevice::gain, 0, 100);
        AddOnePushParam("push");
    }
    // Mutable because the const NrOfROIs also appends to it.
    mutable std::string calls;

    // Smaller than the room for 4 in the test camera, so a refusal at the third ROI proves that
    // this override was asked.
    std::int32_t MaxNrOfROIs() const override { return 2; }
    std::int32_t NrOfROIs() const override {
        calls += "NrOfROIs;";
        return TestCamera::NrOfROIs();
    }
    void ClearROITab() override {
        calls += "ClearROITab;";
        TestCamera::ClearROITab();
    }
    std::int32_t AddROI(const CamROI& roi) override {
        calls += "AddROI;";
        return TestCamera::AddROI(roi);
    }
    // Differs from the ROI added in the constructor, so output with 1 1 1 1 can only have come
    // from this slot.
    CamROIsTab GetROIsTab() const override { return {{1, 1, 1, 1}}; }
    void SetROIsTab(const CamROIsTab& tab) override {
        calls += "SetROIsTab " + std::to_string(tab.size()) + ";";
        TestCamera::SetROIsTab(tab);
    }
    CamParamType GetParamType(const std::string& name) override {
        calls += "GetParamType " + name + ";";
        return TestCamera::GetParamType(name);
    }
    std::int32_t SetIntParam(const std::string& name, std::int32_t value) override {
        calls += "SetIntParam " + name + ";";
        return TestCamera::SetIntParam(name, value);
    }
    void SetOnePushParam(const std::string& name) override {
        calls += "SetOnePushParam " + name + ";";
        TestCamera::SetOnePushParam(name);
    }
    std::string SetParam(const std::string& name, const std::string& value) override {
        calls += "SetParam " + name + ";";
        return TestCamera::SetParam(name, value);
    }
    std::string GetParam(const std::string& name) override { return "device:" + name; }
    std::string GetParamInfo(const std::string& name) override { return "info:" + name; }
    // Matches the registered names gain and push on purpose only in part: other is not registered,
    // push is absent, and two blanks stand between the words. GetParams and GetParamsInfo still
    // list gain and push, so they do not take their names from here.
    std::string GetParamNames() override { return "gain  other"; }
};

struct SlotCase {
    const char* path;
    std::function<std::string(OverridingCamera&)> action;
    std::string answer;
    std::string calls;
};

TEST(CameraSlots, OverridesServeEveryPath) {
    const SlotCase cases[] = {
        {"SetParam asks for the kind and sets through the typed setter",
         [](OverridingCamera& c) { return c.SetParam("gain", "7"); }, "50",
         "SetParam gain;GetParamType gain;SetIntParam gain;"},
        {"SetParam pushes through the one-push slot", [](OverridingCamera& c) { return c.SetParam("push", ""); }, "",
         "SetParam push;GetParamType push;SetOnePushParam push;"},
        {"GetParams reads through GetParam", [](OverridingCamera& c) { return c.GetParams(); },
         "gain device:gain push device:push ", ""},
        {"info from the camera takes its value from GetParam",
         [](OverridingCamera& c) { return c.GetParamInfoFromCamera("gain"); }, "CAM_IntParam device:gain 0 100",
         ""},
        {"GetParamsInfo lists through GetParamInfo", [](OverridingCamera& c) { return c.GetParamsInfo(); },
         "gain info:gain\npush info:push\n", ""},
        {"the file takes the names, the ROIs and the values from their slots",
         [](OverridingCamera& c) {
             // The writer takes its names from GetParamNames and skips the double blank. It writes
             // other as well, since GetParam answers for any name here.
             std::ostringstream os;
             WriteParamsToStream(os, c);
             return os.str();
         },
         "1\n1 1 1 1\ngain device:gain\nother device:other\n", ""},
        {"reading the file applies through SetROIsTab and SetParam",
         [](OverridingCamera& c) {
             // The text holds a table of one ROI, then the name push with the value x. The ROIs
             // are applied before the parameters.
             std::istringstream is("1 0 0 2 2 push x");
             ReadParamsFromStream(is, c);
             return std::string();
         },
         "", "SetROIsTab 1;ClearROITab;AddROI;NrOfROIs;NrOfROIs;SetParam push;GetParamType push;SetOnePushParam push;"},
        {"the table's capacity comes from MaxNrOfROIs",
         [](OverridingCamera& c) {
             // The constructor's ROI and this one fill the two places, so the next is refused. An
             // accepted AddROI asks NrOfROIs two times, a refused one once, which explains the
             // uneven list of calls.
             c.AddROI({0, 0, 1, 1});
             return ErrorOf([&] { c.AddROI({0, 0, 1, 1}); });
         },
         "[CameraBase::AddROI] max nr of ROIs exceeded", "AddROI;NrOfROIs;NrOfROIs;AddROI;NrOfROIs;"},
        {"SetROIsTab checks its size with MaxNrOfROIs",
         [](OverridingCamera& c) { return ErrorOf([&] { c.SetROIsTab(CamROIsTab(3, CamROI{0, 0, 1, 1})); }); },
         "[CameraBase::SetROIsTab] to many ROIs in table", "SetROIsTab 3;"},
    };
    for (const SlotCase& c : cases) {
        OverridingCamera camera;
        // Drops what the constructor noted, so that only the action's calls are compared.
        camera.calls.clear();
        EXPECT_EQ(c.action(camera), c.answer) << c.path;
        // Compared after the action has run; the exact text pins the order and number of the
        // calls, so an extra internal call to a noting override fails the row.
        EXPECT_EQ(camera.calls, c.calls) << c.path;
    }
}

}  // namespace
