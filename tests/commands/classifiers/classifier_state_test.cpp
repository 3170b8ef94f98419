// What the transcripts cannot see of the neural-net commands: the timer accumulation the feature
// script forms of the classification leave behind, and the weights bpn_reset draws for every
// kind of network and every image type of an image classifier.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "classifiers/registry/registries.h"
#include "classifiers/registry/registry_dispatch.h"
#include "commands/command_sets.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;

// Runs neural-net commands as text requests and then checks state that their answers don't show,
// through the workspace and the network objects. The fixture gives each test a silent workspace
// with one classifier, one image and two scripts. StateAnswer turns a thrown error into text, so a
// request that fails midway doesn't end the test, and its effects can still be examined. The
// weight test looks networks up by name and walks their layers after a reset.
std::string StateAnswer(KorvsysCmdInt& ws, const std::string& request) {
    korv_test::ConsoleCapture quiet;
    try {
        return StripElapsedTime(ws.ExecRequest(request));
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Networks are found and deleted by name alone, without the workspace, so destroying ws can't be
// relied on to remove them. TearDown therefore deletes each name the tests use, including st_p and
// st_i, which only one test creates.
class ClassifierState : public ::testing::Test {
protected:
    void SetUp() override {
        ws = korv_test::MakeWorkspace(0, EchoMode::EchoOff, false, BuiltInCommandSets());
        StateAnswer(*ws, "bpn_createclassifier st_c 1 2 0 2 NoBias 1 (0,1)");
        StateAnswer(*ws, "create st_img ByteImage 1 1");
        StateAnswer(*ws, "setscript st_one\nreturn 1 0.5");
        // This script assigns a variable but has no return line, so the classification gets no
        // feature answer from it, unlike st_one.
        StateAnswer(*ws, "setscript st_none\n$st_x = 1");
    }
    void TearDown() override {
        StateAnswer(*ws, "bpn_delete st_c");
        for (const char* name : {"st_p", "st_i"}) QZ_BPN::DeleteBPN(name);
    }
    std::unique_ptr<KorvsysCmdInt> ws;
};

// Off after the command, whatever it was before, also when the script or the classification
// failed.
TEST_F(ClassifierState, TheScriptFormsLeaveTimerAccumulationOff) {
    // The list mixes a script that returns features, one that returns none and st_nosuch, which is
    // never set. Paths that end early are thus covered as well as complete ones.
    const std::string requests[] = {
        "bpn_classifyfeatures st_c st_img st_one",
        "bpn_classifyfeatures st_c st_img st_none",
        "bpn_classifyfeatures st_c st_img st_nosuch",
        "bpn_classifyselectedfeatures st_c st_img st_one 1",
        "bpn_classifyselectedfeatures st_c st_img st_one 11",
        "bpn_classifyfeaturesoutputtab st_c st_img st_one &$st_tab",
        "bpn_classifyselectedfeaturesoutputtab st_c st_img st_one 0 &$st_tab",
    };
    for (const std::string& request : requests)
        for (const bool before : {false, true}) {
            // Starting from true is what shows that the command itself switches accumulation off;
            // starting from false shows that it doesn't leave it on.
            ws->SetTimerAccumulate(before);
            StateAnswer(*ws, request);
            // The call returns the setting in force before it, so it reads what the command left
            // behind.
            EXPECT_FALSE(ws->SetTimerAccumulate(false)) << request << (before ? ", on before" : ", off before");
        }
}

// Every weight after the input layer within the bounds, in either order, every delta 0.
void ExpectWeightsWithin(const QZ_BPN::BPN& net, double lo, double hi, const std::string& what) {
    int weights = 0;
    // Layer 0 is the input layer and is skipped.
    for (int i = 1; i < net.NrLayers(); ++i) {
        const QZ_BPN::BPN::Layer& layer = net.GetLayer(i);
        for (int j = 0; j < layer.nrNodes; ++j)
            for (int k = 0; k < layer.nrWeights; ++k, ++weights) {
                const double w = net.GetWeight(i, j, k);
                // The bounds may come reversed, as with 0.5 and -0.5, so they are ordered here.
                // With 3 and 3 the two checks together demand exactly 3.
                EXPECT_GE(w, std::min(lo, hi)) << what;
                EXPECT_LE(w, std::max(lo, hi)) << what;
                EXPECT_EQ(net.GetDelta(i, j, k), 0) << what;
            }
    }
    // Without this count, a network with no weights would pass because the loops never ran.
    EXPECT_GT(weights, 0) << what;
}

TEST_F(ClassifierState, ResetDrawsEveryWeightOfEveryKindWithinItsBounds) {
    StateAnswer(*ws, "bpn_create st_p Hyperbolic Bias 2 (0,1) (0,1) -1 1 2 3 1");
    const char* types[] = {"ByteImage",      "Int8Image",   "Int16Image",     "Int32Image",
                           "FloatImage",     "DoubleImage", "RGB888Image",    "RGB161616Image",
                           "HSV888Image",    "HSV161616Image", "YUV888Image", "YUV161616Image"};
    for (const auto& [lo, hi] : {std::pair{-0.5, 0.5}, std::pair{0.5, -0.5}, std::pair{3.0, 3.0}}) {
        // to_string writes six decimals, which is exact for 0.5 and 3. A bound such as 0.1234567
        // would reach the command as 0.123457 and no longer match the value checked.
        const std::string bounds = " " + std::to_string(lo) + " " + std::to_string(hi);
        for (const char* name : {"st_p", "st_c"}) {
            // A training step first, so that every delta has something to clear.
            StateAnswer(*ws, std::string(name) == "st_p" ? "bpn_train st_p 0.5 0.5 0.2 0.7 0.3"
                                                    : "bpn_trainclass st_c 0.5 0.5 0.4 1");
            ASSERT_EQ(StateAnswer(*ws, "bpn_reset " + std::string(name) + bounds), "") << name;
            const QZ_BPN::BPNMapRec& rec = *QZ_BPN::FindBPN(name);
            ExpectWeightsWithin(QZ_BPN::NetworkOf(rec, "test"), lo, hi, name + bounds);
        }
        for (const char* type : types) {
            // st_i is created again for each type without a delete in between, so creation must
            // accept an existing name. The imageType check below confirms that the new network
            // took its place.
            ASSERT_EQ(StateAnswer(*ws, "bpn_createimageclassifier st_i " + std::string(type) + " 2 3 2 2 Bias 0 9"), "");
            ASSERT_EQ(StateAnswer(*ws, "bpn_reset st_i" + bounds), "") << type;
            const QZ_BPN::BPNMapRec& rec = *QZ_BPN::FindBPN("st_i");
            EXPECT_EQ(rec.imageType, type);
            const QZ_BPN::BPN& net = QZ_BPN::NetworkOf(rec, "test");
            // Colour types need three inputs where the others need one, hence 6 against 2 for the
            // same creation arguments.
            EXPECT_EQ(net.NrInputs(), std::string(type).find("RGB") == 0 || std::string(type).find("HSV") == 0 ||
                                              std::string(type).find("YUV") == 0
                                          ? 6
                                          : 2);
            ExpectWeightsWithin(net, lo, hi, type + bounds);
        }
    }
}

}  // namespace
