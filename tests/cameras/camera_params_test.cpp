/*
 * Checks the parameter calls of a camera against a test device, from registration through set, get
 * and listing to the refusals. The camera keeps a stored value beside the one the device holds: a
 * set answers and replaces the stored one, while the typed getters ask the device. The table runs
 * an action on its own camera, turns the result or exception into one string through ParamOutcome,
 * and then compares the device's command log, so both the answer and the traffic are pinned. The
 * later tests register their own parameters, or make failures happen inside an OpenMP region.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <omp.h>

#include "cameras/camera_base.h"
#include "base/error.h"
#include "base/number_text.h"
#include "tests/cameras/support/test_camera.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::TestCamera;
using korv_test::TestDevice;

// What an action answers: its result, or the text of what it raised.
std::string ParamOutcome(const std::function<std::string()>& action) {
    // Only exceptions derived from std::exception become text; another kind would pass through and
    // fail the test.
    try {
        return action();
    } catch (const std::exception& e) {
        return std::string("! ") + e.what();
    }
}

struct ParamCase {
    const char* what;
    std::function<std::string(TestCamera&)> action;
    std::string answer;     // the result, or "! " and the error text
    std::string deviceLog;  // every command call the action made
};

// Each case runs on a fresh camera with the standard parameters: gain 0..100 (device 42),
// exposure 0..1 (device 0.25), mirror NoMirror MirrorX MirrorY MirrorXY (device MirrorY), label
// <default> (device none), whitebalance (one-push) and locked 0..10 (device refuses).
TEST(CameraParams, OperationsOnTheStandardParameters) {
    // Builds an action that sets gain two times and joins both answers. The inner lambda captures
    // by copy because it runs after twice has returned, when a reference to first or second would
    // dangle.
    const auto twice = [](const char* first, const char* second) {
        return [=](TestCamera& c) {
            // Kept in its own statement so that the first set surely runs before the second. With
            // 70 and 20 the answers are 50, the registered value, and 70, which the first set
            // left.
            const std::string previous = c.SetParam("gain", first);
            return previous + "," + c.SetParam("gain", second);
        };
    };
    // Stored and device values differ in the standard parameters, so an answer shows its source:
    // 50 is the stored gain, 42 the device's. Bounds are inclusive: 0 and 100 pass, while -1 and
    // 101 are refused with an empty log. In the listings locked answers 1 although 5 is stored,
    // and it leaves no entry in the log.
    const ParamCase cases[] = {
        {"listing of names has no blank at the end", [](TestCamera& c) { return c.GetParamNames(); },
         "gain exposure mirror label whitebalance locked", ""},
        {"values from the device, each pair followed by a blank", [](TestCamera& c) { return c.GetParams(); },
         "gain 42 exposure 0.25 mirror MirrorY label none whitebalance onepushcmd locked 1 ",
         "get gain;get exposure;get mirror;get label;"},
        {"stored values in the info lines", [](TestCamera& c) { return c.GetParamsInfo(); },
         "gain CAM_IntParam 50 0 100\n"
         "exposure CAM_FloatParam 0.5 0 1\n"
         "mirror CAM_StringParam NoMirror NoMirror MirrorX MirrorY MirrorXY\n"
         "label CAM_StringParam <default> <default>\n"
         "whitebalance CAM_OnePushParam  onepushdummyparam\n"
         "locked CAM_IntParam 5 0 10\n",
         ""},
        {"device values in the info lines", [](TestCamera& c) { return c.GetParamsInfoFromCamera(); },
         "gain CAM_IntParam 42 0 100\n"
         "exposure CAM_FloatParam 0.25 0 1\n"
         "mirror CAM_StringParam MirrorY NoMirror MirrorX MirrorY MirrorXY\n"
         "label CAM_StringParam none <default>\n"
         "whitebalance CAM_OnePushParam  onepushdummyparam\n"
         "locked CAM_IntParam 1 0 10\n",
         "get gain;get exposure;get mirror;get label;"},
        {"SetParam answers the previous stored value", twice("70", "20"), "50,70", "set gain 70;set gain 20;"},
        {"min accepted", [](TestCamera& c) { return QZ_Util::IntToStr(c.SetIntParam("gain", 0)); }, "50", "set gain 0;"},
        {"max accepted", [](TestCamera& c) { return QZ_Util::IntToStr(c.SetIntParam("gain", 100)); }, "50",
         "set gain 100;"},
        {"below min", [](TestCamera& c) { return QZ_Util::IntToStr(c.SetIntParam("gain", -1)); },
         "! [CameraBase::SetIntParam] invalid param gain = -1, range = 0:100", ""},
        {"above max from text", [](TestCamera& c) { return c.SetParam("gain", "101"); },
         "! [CameraBase::SetIntParam] invalid param gain = 101, range = 0:100", ""},
        {"float range", [](TestCamera& c) { return c.SetParam("exposure", "1.5"); },
         "! [CameraBase::SetFloatParam] invalid param exposure = 1.5, range = 0:1", ""},
        {"float previous value", [](TestCamera& c) { return QZ_Util::FloatToStr(c.SetFloatParam("exposure", 1)); },
         "0.5", "set exposure 1;"},
        {"string set answers the previous value", [](TestCamera& c) { return c.SetParam("mirror", "MirrorX"); },
         "NoMirror", "set mirror MirrorX;"},
        {"string words compare case-sensitively", [](TestCamera& c) { return c.SetParam("mirror", "mirrorx"); },
         "! [CameraBase::SetParam] invalid value for param mirror = mirrorx", ""},
        {"<default> takes any value", [](TestCamera& c) { return c.SetStringParam("label", "any text"); },
         "<default>", "set label any text;"},
        {"one-push runs once and answers nothing", [](TestCamera& c) { return "[" + c.SetParam("whitebalance", "x") + "]"; },
         "[]", "push whitebalance;"},
        {"one-push read", [](TestCamera& c) { return c.GetParam("whitebalance"); }, "onepushcmd", ""},
        {"getter asks the device", [](TestCamera& c) { return QZ_Util::IntToStr(c.GetIntParam("gain")); }, "42",
         "get gain;"},
        {"info from the device", [](TestCamera& c) { return c.GetParamInfoFromCamera("mirror"); },
         "CAM_StringParam MirrorY NoMirror MirrorX MirrorY MirrorXY", "get mirror;"},
        {"a throwing set command keeps the new value",
         [](TestCamera& c) {
             // The exception has to be caught inside the action; otherwise it would end the action
             // before the stored value could be read.
             const std::string refusal = ParamOutcome([&] { return c.SetParam("locked", "3"); });
             // The info shows 3 instead of the registered 5, so a refusal by the device does not
             // roll the stored value back. A failed range check differs: it leaves the old value
             // in place.
             return refusal + "|" + c.GetParamInfo("locked");
         },
         "! [TestDevice] locked parameter|CAM_IntParam 3 0 10", "set locked 3;"},
        {"unknown name through the text setter", [](TestCamera& c) { return c.SetParam("nope", "1"); },
         "! [CameraBase::GetParamType] unknown param: nope", ""},
        {"no number for an int", [](TestCamera& c) { return c.SetParam("gain", "abc"); }, "! [StrToInt] illegal int: abc",
         ""},
        {"no number for a float", [](TestCamera& c) { return c.SetParam("exposure", ""); }, "! [StrToFloat] illegal float: ",
         ""},
        {"unknown name, typed getter", [](TestCamera& c) { return QZ_Util::FloatToStr(c.GetFloatParam("nope")); },
         "! [CameraBase::GetFloatParam] unknown param: nope", ""},
        {"unknown name, info", [](TestCamera& c) { return c.GetParamInfoFromCamera("nope"); },
         "! [CameraBase::GetParamInfoFromCamera] unknown param: nope", ""},
        {"typed set of another kind", [](TestCamera& c) { return QZ_Util::IntToStr(c.SetIntParam("exposure", 1)); },
         "! [CameraBase::SetIntParam] param is not of type CAM_IntParam but is CAM_FloatParam", ""},
        {"float set of another kind", [](TestCamera& c) { return QZ_Util::FloatToStr(c.SetFloatParam("gain", 1)); },
         "! [CameraBase::SetFloatParam] param is not of type CAM_FloatParam but is CAM_IntParam", ""},
        {"string set of another kind", [](TestCamera& c) { return c.SetStringParam("whitebalance", "x"); },
         "! [CameraBase::SetParam] param is not of type CAM_StringParam but is CAM_OnePushParam", ""},
        {"push of another kind",
         [](TestCamera& c) {
             c.SetOnePushParam("mirror");
             return std::string();
         },
         "! [CameraBase::SetParam] param is not of type CAM_OnePushParam but is CAM_StringParam", ""},
        {"string get of another kind", [](TestCamera& c) { return c.GetStringParam("gain"); },
         "! [CameraBase::GetStringParam] param is not of type CAM_StringParam but is CAM_IntParam", ""},
        {"kind", [](TestCamera& c) { return QZ_Util::IntToStr(static_cast<int>(c.GetParamType("whitebalance"))); }, "3",
         ""},
        {"bounds as floats",
         [](TestCamera& c) {
             return QZ_Util::FloatToStr(c.GetParamMinValue("exposure")) + " " +
                    QZ_Util::FloatToStr(c.GetParamMaxValue("gain"));
         },
         "0 100", ""},
        {"no maximum for a string", [](TestCamera& c) { return QZ_Util::FloatToStr(c.GetParamMaxValue("mirror")); },
         "! [CameraBase::GetParamMaxValue] param has no maximum value", ""},
        {"no minimum for a one-push", [](TestCamera& c) { return QZ_Util::FloatToStr(c.GetParamMinValue("whitebalance")); },
         "! [CameraBase::GetParamMinValue] param has no minimum value", ""},
        {"no maximum for a one-push", [](TestCamera& c) { return QZ_Util::FloatToStr(c.GetParamMaxValue("whitebalance")); },
         "! [CameraBase::GetParamMaxValue] param has no maximum value", ""},
        {"unknown name, bounds", [](TestCamera& c) { return QZ_Util::FloatToStr(c.GetParamMinValue("nope")); },
         "! [CameraBase::GetParamMinValue] unknown param: nope", ""},
    };
    for (const ParamCase& c : cases) {
        TestCamera camera;
        camera.AddStandardParams();
        // The action runs inside this check, so the log can only be compared after it.
        EXPECT_EQ(ParamOutcome([&] { return c.action(camera); }), c.answer) << c.what;
        EXPECT_EQ(camera.device.log, c.deviceLog) << c.what;
    }
}

// A failing check changes nothing: the stored value and the device stay as they were.
TEST(CameraParams, RefusedSetsChangeNothing) {
    TestCamera camera;
    camera.AddStandardParams();
    // -1 and 101 parse but lie outside 0..100, while abc does not parse at all; the stored gain
    // stays at 50 after the three attempts.
    for (const char* value : {"-1", "101", "abc"}) EXPECT_THROW(camera.SetParam("gain", value), std::exception);
    // Mirror begins three of the listed words but equals none of them; a value has to match a
    // whole word.
    EXPECT_THROW(camera.SetParam("mirror", "Mirror"), Error);
    EXPECT_EQ(camera.GetParamInfo("gain"), "CAM_IntParam 50 0 100");
    EXPECT_EQ(camera.GetParamInfo("mirror"), "CAM_StringParam NoMirror NoMirror MirrorX MirrorY MirrorXY");
    EXPECT_EQ(camera.device.log, "");
    EXPECT_EQ(camera.device.gain, 42);
}

// A set whose command changes nothing on the device: stored and device values part.
TEST(CameraParams, StoredAndDeviceValuesPart) {
    TestCamera camera;
    camera.AddStandardParams();
    // A deaf device takes the command without changing its value or raising an error, so the
    // camera cannot notice that the set had no effect.
    camera.device.deaf = true;
    EXPECT_EQ(camera.SetParam("gain", "70"), "50");
    EXPECT_EQ(camera.GetParamInfo("gain"), "CAM_IntParam 70 0 100");
    // Same layout, other source: GetParamInfo gives the stored 70, this call fetches 42 from the
    // device.
    EXPECT_EQ(camera.GetParamInfoFromCamera("gain"), "CAM_IntParam 42 0 100");
    EXPECT_EQ(camera.GetParam("gain"), "42");
}

struct ParamRegistrationCase {
    const char* what;
    std::function<void(TestCamera&)> registration;
    std::string info;  // GetParamsInfo afterwards
};

// Registration accepts a min above max. For strings the first word is stored and printed ahead of
// the full list, hence "a a b c"; an empty list stores an empty value and leaves the blank after
// the kind.
TEST(CameraParams, RegistrationStoresTheMiddleOrTheFirstWord) {
    // The int middles agree with min + (max - min) / 2, cut toward zero: 0..9 gives 0 + 4 = 4,
    // -5..0 gives -5 + 2 = -3, and 9..0 gives 9 - 4 = 5, so a half falls toward min. Over the
    // whole range max - min is 4294967295, too big for 32 bits, and half of it added to min gives
    // -1.
    const ParamRegistrationCase cases[] = {
        {"int 0..9", [](TestCamera& c) { c.AddIntParam("p", &TestDevice::gain, 0, 9); }, "p CAM_IntParam 4 0 9\n"},
        {"int -5..0", [](TestCamera& c) { c.AddIntParam("p", &TestDevice::gain, -5, 0); }, "p CAM_IntParam -3 -5 0\n"},
        {"int over the whole range",
         [](TestCamera& c) { c.AddIntParam("p", &TestDevice::gain, INT32_MIN, INT32_MAX); },
         "p CAM_IntParam -1 -2147483648 2147483647\n"},
        {"int with min above max", [](TestCamera& c) { c.AddIntParam("p", &TestDevice::gain, 9, 0); },
         "p CAM_IntParam 5 9 0\n"},
        {"float 0..1", [](TestCamera& c) { c.AddFloatParam("p", &TestDevice::exposure, 0, 1); },
         "p CAM_FloatParam 0.5 0 1\n"},
        {"words split at blanks, tabs and line ends",
         [](TestCamera& c) { c.AddStringParam("p", &TestDevice::mirror, " a\tb\n c  "); },
         "p CAM_StringParam a a b c\n"},
        {"empty list", [](TestCamera& c) { c.AddStringParam("p", &TestDevice::mirror, ""); }, "p CAM_StringParam \n"},
        {"one-push", [](TestCamera& c) { c.AddOnePushParam("p"); }, "p CAM_OnePushParam  onepushdummyparam\n"},
    };
    for (const ParamRegistrationCase& c : cases) {
        TestCamera camera;
        c.registration(camera);
        EXPECT_EQ(camera.GetParamsInfo(), c.info) << c.what;
    }
}

TEST(CameraParams, ACameraWithoutParameters) {
    TestCamera camera;
    EXPECT_EQ(camera.GetParamNames(), "");
    EXPECT_EQ(camera.GetParams(), "");
    EXPECT_EQ(camera.GetParamsInfo(), "");
    EXPECT_EQ(camera.GetParamsInfoFromCamera(), "");
}

TEST(CameraParams, AnEmptyListAcceptsNothing) {
    TestCamera camera;
    camera.AddStringParam("e", &TestDevice::mirror, "");
    EXPECT_EQ(camera.GetParamInfo("e"), "CAM_StringParam ");
    EXPECT_EQ(ParamOutcome([&] { return camera.SetParam("e", "x"); }), "! [CameraBase::SetParam] invalid value for param e = x");
    // Even the empty string, which is the stored value, is refused: a value is checked against the
    // words, and there are none. A list holding <default> is the opposite and takes any value.
    EXPECT_EQ(ParamOutcome([&] { return camera.SetParam("e", ""); }), "! [CameraBase::SetParam] invalid value for param e = ");
}

// Ids count from 1; a name registered again gets the next id, moves behind the others, and its
// old command objects go at once.
TEST(CameraParams, ReRegistrationMovesToTheEnd) {
    TestCamera camera;
    camera.AddIntParam("first", &TestDevice::gain, 0, 10, "old");
    camera.AddIntParam("second", &TestDevice::locked, 0, 10);
    EXPECT_EQ(camera.device.alive["old"], 2);  // the clones; the temporaries are gone
    EXPECT_EQ(camera.GetParamNames(), "first second");
    // The name is reused for another kind; kind, stored value, word list and position now come
    // from this registration, and nothing of the int entry remains.
    camera.AddStringParam("first", &TestDevice::mirror, "x y", "new");
    EXPECT_EQ(camera.device.alive["old"], 0);
    EXPECT_EQ(camera.device.alive["new"], 2);
    EXPECT_EQ(camera.GetParamNames(), "second first");
    EXPECT_EQ(camera.GetParamsInfo(), "second CAM_IntParam 5 0 10\nfirst CAM_StringParam x x y\n");
    EXPECT_EQ(camera.GetParamType("first"), CAM_StringParam);
}

TEST(CameraParams, AnEmptyNameRegistersNothing) {
    TestCamera camera;
    camera.AddIntParam("gain", &TestDevice::gain, 0, 10);
    EXPECT_EQ(ParamOutcome([&] {
                  camera.AddOnePushParam("", "refused");
                  return std::string();
              }),
              "! [CameraBase::AddParam] empty string as param name");
    // No command object of the refused call is left alive.
    EXPECT_EQ(camera.device.alive["refused"], 0);
    EXPECT_EQ(camera.GetParamNames(), "gain");
    camera.AddIntParam("next", &TestDevice::gain, 0, 10);
    EXPECT_EQ(camera.GetParamsInfo(), "gain CAM_IntParam 5 0 10\nnext CAM_IntParam 5 0 10\n");
}

TEST(CameraParams, BoundsRoundToSinglePrecision) {
    TestCamera camera;
    // From 16777216 (2^24) up to its double, a float can hold only even integers. 16777217 and
    // 16777219 each lie halfway between two of them, and the tie goes to the even significand:
    // 16777216 and 16777220.
    camera.AddIntParam("big", &TestDevice::gain, 16777217, 16777219);
    camera.AddFloatParam("fine", &TestDevice::exposure, 0.1, 1e300);
    EXPECT_EQ(camera.GetParamMinValue("big"), 16777216.0f);
    EXPECT_EQ(camera.GetParamMaxValue("big"), 16777220.0f);
    EXPECT_EQ(camera.GetParamMinValue("fine"), 0.1f);
    // 1e300 is beyond the largest float, about 3.4e38, and turns into infinity.
    EXPECT_EQ(camera.GetParamMaxValue("fine"), std::numeric_limits<float>::infinity());
}

TEST(CameraParams, KindWords) {
    // The numbers of CamParamType are pinned along with the words: the "kind" row above also
    // expects 3 for a one-push. Inserting or reordering an enumerator would shift them.
    EXPECT_EQ(QZ_Util::EnumToStr<CamParamType>(0), "CAM_IntParam");
    EXPECT_EQ(QZ_Util::EnumToStr<CamParamType>(3), "CAM_OnePushParam");
    EXPECT_EQ(QZ_Util::StrToEnum<CamParamType>("CAM_InvalidParam"), 4);
}

// Inside a parallel region nothing is raised: the failure is recorded and a neutral result
// comes back.
TEST(CameraParams, InsideAParallelRegionFailuresAreDeferred) {
    TestCamera camera;
    camera.AddStandardParams();
    std::string setText, getText, stringText;
    // Starts at -1 so that the 0 checked later must have come from the call.
    std::int32_t intResult = -1;
    std::string deferred;
#pragma omp parallel num_threads(1)
    {
        // With one thread the calls run in a fixed order and write the outer variables without a
        // race. OpenMP counts such a region as inactive, so omp_in_parallel would answer false in
        // it; the deferral expected here cannot rest on that call.
        intResult = camera.SetIntParam("gain", 500);
        setText = camera.SetParam("nope", "1");
        stringText = camera.SetStringParam("mirror", "bad");
        getText = camera.GetParam("nope");
        deferred = DeferredErrorText();
    }
    EXPECT_EQ(intResult, 0);
    // The neutral result depends on the return type: 0 for the int setter, but a short message for
    // the text calls. A non-empty string inside a region is therefore no sign of success.
    EXPECT_EQ(setText, "invalid paramtype");
    EXPECT_EQ(stringText, "invalid value for param");
    EXPECT_EQ(getText, "invalid paramtype");
    EXPECT_EQ(camera.GetParamInfo("gain"), "CAM_IntParam 50 0 100");
    EXPECT_EQ(camera.device.log, "");
    // Four calls failed, yet one text is kept: that of an unknown name, not that of the gain
    // refused first.
    EXPECT_EQ(deferred, "[CameraBase::GetParamType] unknown param: nope");
    EXPECT_EQ(ParamOutcome([] {
                  RethrowDeferred();
                  return std::string();
              }),
              "! [CameraBase::GetParamType] unknown param: nope");
}

}  // namespace
