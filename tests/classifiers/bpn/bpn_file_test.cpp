/*
 * Checks the text format of a network by writing, reading, editing and cutting it. The tests turn
 * networks into strings, or build the strings with NetworkFile, and read them back through
 * ReadNetwork, which gives the error as text. A failed read leaves a partly filled network, so
 * several tests also look at what remains in it and which calls it still accepts. Writing a
 * network that was just read must give the same text again, and this serves as the main test of
 * equality.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn.h"
#include "classifiers/bpn/bpn_classifier.h"
#include "classifiers/bpn/bpn_image_classifier.h"
#include "classifiers/nn_error.h"
#include "base/random.h"
#include "core/image_classes.h"
#include "tests/classifiers/bpn/bpn_reference.h"
#include "tests/classifiers/bpn/network_text.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using korv_test::kNoError;
using network_text::NetworkFile;

namespace {
using Values = std::vector<double>;

std::string NetworkText(const BPN& net) {
    std::ostringstream os;
    net.WriteToStream(os);
    return os.str();
}

// Returns the error text, or kNoError. net is the caller's, so after a failure it can be examined
// in the state the reader left it.
std::string ReadNetwork(BPN& net, const std::string& text) {
    std::istringstream is(text);
    try {
        net.ReadFromStream(is);
    } catch (const std::exception& e) {
        return e.what();
    }
    return kNoError;
}

// Uses the default precision of a stream, six significant digits: 0.123456789 becomes 0.123457.
std::string SixDigits(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// The process id keeps test processes that run at the same time from using each other's files.
std::string NetworkTempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("korv_bpn_file_" + std::to_string(::getpid()) + "_" + name)).string();
}

// A Sigmoid 2-3-1 network with bias, trained two steps so that outputs, errors and deltas are set.
struct TrainedNetwork : BPN {
    TrainedNetwork() : BPN(Sigmoid, {2, 3, 1}, Bias, {{0, 1}, {-2, 2}}, 0, 1) {
        Train(0.3, 0.5, {0.25, 1}, {1});
        Train(0.3, 0.5, {0.75, -1}, {0});
    }
};

// The base text that the tests below alter one word at a time: two inputs, one output node, and
// three weights because the bias adds one.
const std::string kTwoOneLinear =
    NetworkFile("BPN", "Linear", "Bias", {{0, 1}, {0, 1}}, 0, 1, {2, {{{0.5, -2, 1}}}}, 0.1);
}  // namespace

TEST(BPNFile, AFreshTwoInputNetwork) {
    // Fixes the start weights; the reference generator below starts from the same seed and must
    // yield the same three numbers in the same order.
    QZ_Util::RandomSeed(5);
    const BPN net(Hyperbolic, {2, 1}, Bias, {{0, 1}, {0, 1}}, -1, 1);
    bpn_reference::Generator gen{5};
    std::string weights = "weights: ";
    // Two inputs and a bias make three weights, drawn from -0.1 to 0.1.
    for (int k = 0; k < 3; ++k) weights += SixDigits(gen.Random(-0.1, 0.1)) + " ";
    // Compared as a whole, so each space and line end counts. The first layer is written as
    // outputs only, since no weights lead into it.
    const std::string expected =
        "QZ_BPN BPN <not_specified> Hyperbolic nrlayers: 2\n"
        " learnRate: 0.001\n"
        " momentum: 0\n"
        " learnError: 0\n"
        " minMaxInputs: 2\n"
        "(0,1)\n"
        "(0,1)\n"
        "\n"
        " minOutput: -1 maxOutput: 1\n"
        "Bias\n"
        "layer:1   nrnodes: 2\n"
        "0 0 \n"
        "layer:2   nrnodes: 1\n"
        "node1 output: 0 error: 0\n" +
        weights + "\ndeltas: 0 0 0 \n";
    EXPECT_EQ(NetworkText(net), expected);
    const std::string fileName = NetworkTempFile("fresh.bpn");
    net.WriteToFile(fileName);
    // Opened as binary so that no line ends are translated on the way in, which would hide a
    // carriage return.
    std::ifstream file(fileName, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(), expected);  // line feeds only
    BPN read;
    read.ReadFromFile(fileName);
    // Removing the file here also sets up the next check, which needs the same name to be missing.
    std::remove(fileName.c_str());
    EXPECT_EQ(NetworkText(read), expected);
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { read.ReadFromFile(fileName); }),
              "[BPN::ReadFromFile] unable to open file " + fileName);
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { read.WriteToFile("/nonexistent folder/n.bpn"); }),
              "[BPN::WriteToFile] unable to open file /nonexistent folder/n.bpn");
}

TEST(BPNFile, EveryKindWrittenAndReadBack) {
    TrainedNetwork plain;
    // The quotes let the name hold a space, and they stay part of it: they come back from
    // GetNameLearnSet and appear in the file.
    plain.SetNameLearnSet("\"my set\"");
    BPN_Classifier classifier(3, 4, 2, 3, NoBias, {{0, 10}, {0, 10}, {-1, 1}});
    classifier.TrainClass(0.1, 0.2, {1, 2, 0}, 2);
    BPN_ImageClassifier<QZ_Korvcore_V3::RGB888Image> images(2, 2, 0, 2, Bias, 0, 255);
    images.TrainImage(0.05, 0.1, QZ_Korvcore_V3::RGB888Image(1, 2), 1);
    // Each written network is paired with an empty one of its own class; the loop takes ownership
    // of the second pointer.
    const std::vector<std::pair<BPN*, BPN*>> kinds = {
        {&plain, new BPN}, {&classifier, new BPN_Classifier}, {&images, new BPN_ImageClassifier<QZ_Korvcore_V3::RGB888Image>}};
    // The image classifier reports the name of its image class as its type.
    const std::vector<std::string> types = {"BPN", "BPN_Classifier", "RGB888Image"};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::unique_ptr<BPN> read(kinds[i].second);
        const std::string text = NetworkText(*kinds[i].first);
        ASSERT_EQ(ReadNetwork(*read, text), kNoError) << types[i];
        EXPECT_EQ(read->GetType(), types[i]);
        EXPECT_EQ(read->GetNameLearnSet(), kinds[i].first->GetNameLearnSet());
        EXPECT_EQ(read->GetOutputFunction(), kinds[i].first->GetOutputFunction());
        EXPECT_EQ(read->GetBias(), kinds[i].first->GetBias());
        EXPECT_EQ(read->GetMinMaxInputs(), kinds[i].first->GetMinMaxInputs());
        EXPECT_EQ(read->NrLayers(), kinds[i].first->NrLayers());
        for (int L = 0; L < read->NrLayers(); ++L) EXPECT_EQ(read->GetSizeLayer(L), kinds[i].first->GetSizeLayer(L));
        // Rates and errors are compared at six digits because the file holds no more than that.
        EXPECT_EQ(SixDigits(read->GetLearnRate()), SixDigits(kinds[i].first->GetLearnRate()));
        EXPECT_EQ(SixDigits(read->GetLearnError()), SixDigits(kinds[i].first->GetLearnError()));
        // Holds although the first write rounds: a number already cut to six digits is written as
        // the same six digits again.
        EXPECT_EQ(NetworkText(*read), text) << types[i];  // the second write is the first
    }
    EXPECT_NE(NetworkText(plain).find("QZ_BPN BPN \"my set\" Sigmoid nrlayers: 3\n"), std::string::npos);
    // With NoBias a node has one weight and one delta per node of the layer before.
    EXPECT_NE(NetworkText(classifier).find("layer:3   nrnodes: 2\nnode1 output: "), std::string::npos);
    // Walks the written lines and counts the numbers after each label. For this 3-4-2-3 network
    // the lines of layers 2, 3 and 4 must hold 3, 4 and 2 values.
    std::istringstream lines(NetworkText(classifier));
    int layer = 0, previous = 0, nodes = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("layer:", 0) == 0) {
            // Must come before nodes is replaced: it keeps the size of the layer before, which is
            // the expected count for this one.
            previous = nodes;
            nodes = std::stoi(line.substr(line.rfind(' ')));
            ++layer;
        } else if (line.rfind("weights: ", 0) == 0 || line.rfind("deltas: ", 0) == 0) {
            // Starts at the first space, which skips the label; a label left in would stop the
            // number loop at once.
            std::istringstream values(line.substr(line.find(' ')));
            int n = 0;
            for (double v; values >> v;) ++n;
            EXPECT_EQ(n, previous) << layer << ": " << line;
        }
    }
    // Guards the loop itself: had it recognised no layer lines, the counts would not have been
    // tested as meant.
    EXPECT_EQ(layer, 4);
}

TEST(BPNFile, SixSignificantDigitsAndIgnoredLabels) {
    BPN net;
    ASSERT_EQ(ReadNetwork(net, kTwoOneLinear), kNoError);
    // Layers count from 0 here and from 1 in the file, so layer 1 is the one written as layer:2.
    net.SetWeight(1, 0, 0, 0.123456789);
    const std::string text = NetworkText(net);
    EXPECT_NE(text.find("weights: 0.123457 -2 1 \n"), std::string::npos);
    BPN read;
    ASSERT_EQ(ReadNetwork(read, text), kNoError);
    // An exact comparison is right: the file's decimal and the literal here convert to the same
    // double.
    EXPECT_EQ(read.GetWeight(1, 0, 0), 0.123457);

    // Labels are words taken and not compared.
    std::string relabelled = kTwoOneLinear;
    // Each replacement hits the first occurrence only. Even the number in layer:2 is part of a
    // label, so layer:7 reads just as well, and writing the network puts the usual labels back.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"nrlayers:", "layers"}, {"learnRate:", "x"}, {"layer:2", "layer:7"}, {"node1", "n"}, {"weights:", "w"},
             {"deltas:", "d"}, {"   nrnodes:", " size"}})
        relabelled.replace(relabelled.find(from), from.size(), to);
    BPN relabel;
    ASSERT_EQ(ReadNetwork(relabel, relabelled), kNoError);
    EXPECT_EQ(NetworkText(relabel), kTwoOneLinear);

    BPN empty;
    ASSERT_EQ(ReadNetwork(empty, kTwoOneLinear), kNoError);
    empty.SetNameLearnSet("x");
    std::string unnamed = NetworkText(empty);
    // The name is first set to x to have something to find. The pattern includes both spaces, so
    // the replacement cannot hit an x inside another word.
    unnamed.replace(unnamed.find(" x "), 3, " \"\" ");
    BPN emptyName;
    ASSERT_EQ(ReadNetwork(emptyName, unnamed), kNoError);
    EXPECT_EQ(emptyName.GetNameLearnSet(), "");
    EXPECT_EQ(NetworkText(emptyName), unnamed);  // an empty name is written as ""
}

TEST(BPNFile, Refusals) {
    const std::string r = "[BPN::ReadFromStream] ";
    // Replaces the first occurrence in a copy. A pattern that is not in the text makes replace
    // throw, so a row cannot quietly test the unaltered file.
    auto with = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each row after the first spoils one thing in a good file. A count that is not a number is
    // refused like one that is too small, and counts beyond what the rest of the text could hold
    // are refused by name, such as nrnodes 1000. Numbers must be finite: nan, inf and 1e999, which
    // is too large for a double, all fail.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"QZ_CFS BPN x Linear", r + "invalid start mark for bpn stream"},
        {with(kTwoOneLinear, "Linear", "Tanh"), "[StrToEnum] illegal value for parameter, value = Tanh"},
        {with(kTwoOneLinear, "Bias\n", "bias\n"), "[StrToEnum] illegal value for parameter, value = bias"},
        {with(kTwoOneLinear, "nrlayers: 2", "nrlayers: 1"), r + "network has at least 2 layers"},
        {with(kTwoOneLinear, "nrlayers: 2", "nrlayers: x"), r + "network has at least 2 layers"},
        {with(kTwoOneLinear, "layer:2   nrnodes: 1", "layer:2   nrnodes: 0"), r + "each layer should have at least one node"},
        {with(kTwoOneLinear, "layer:1   nrnodes: 2", "layer:1   nrnodes: -2"), r + "each layer should have at least one node"},
        {with(kTwoOneLinear, "minMaxInputs: 2\n(0,1)\n(0,1)", "minMaxInputs: 1\n(0,1)"),
         r + "size input layer != size minMaxInput"},
        {with(kTwoOneLinear, "minMaxInputs: 2", "minMaxInputs: -2"), "[operator>> MinMaxInputTab] read from inputstream failed"},
        {with(kTwoOneLinear, "minMaxInputs: 2", "minMaxInputs: x"), "[operator>> MinMaxInputTab] read from inputstream failed"},
        {with(kTwoOneLinear, "minMaxInputs: 2", "minMaxInputs: 99999"), r + "minMaxInputs 99999 exceeds the file"},
        {with(kTwoOneLinear, "nrlayers: 2", "nrlayers: 100000"), r + "nrlayers 100000 exceeds the file"},
        {with(kTwoOneLinear, "layer:2   nrnodes: 1", "layer:2   nrnodes: 1000"), r + "nrnodes 1000 exceeds the file"},
        {with(kTwoOneLinear, "(0,1)\n(0,1)", "(0,1)\n(0,x)"), r + "error read min/max input/output"},
        {with(kTwoOneLinear, "weights: 0.5 -2 1", "weights: 0.5 nan 1"), r + "invalid weightTab value"},
        {with(kTwoOneLinear, "learnRate: 0.1", "learnRate: x"), r + "error read learnrate or momentum"},
        {with(kTwoOneLinear, "momentum: 0", "momentum: -"), r + "error read learnrate or momentum"},
        {with(kTwoOneLinear, "learnError: 0", "learnError: inf"), r + "error read learnError"},
        {with(kTwoOneLinear, "output: 0", "output: x"), r + "invalid outputs or error value"},
        {with(kTwoOneLinear, "error: 0", "error: 1e999"), r + "invalid outputs or error value"},
        {with(kTwoOneLinear, "deltas: 0 0 0", "deltas: 0 0"), r + "invalid inputs value"},
        {with(kTwoOneLinear, "\n0 0 \n", "\n0 z \n"), r + "error reading value for layer 1"},
    };
    for (const auto& [text, error] : cases) {
        BPN net;
        EXPECT_EQ(ReadNetwork(net, text), error) << text;
    }
}

// A file cut at each of its field boundaries fails there; the fields read before keep their
// values and the list of layers its length from the moment it was read.
TEST(BPNFile, CutAtEveryFieldBoundary) {
    // A 1-1-2 network without bias, so each node has one weight: 2 for the middle node, 3 and 4
    // for the two outputs.
    const std::string file =
        NetworkFile("BPN", "Linear", "NoBias", {{0, 1}}, 0, 1, {1, {{{2}}, {{3}, {4}}}}, 0.5, 0.25);
    struct Cut {
        std::string upTo;
        std::string error;
        std::string type;
        int layers;
        double learnRate;
    };
    const std::string r = "[BPN::ReadFromStream] ";
    // Each row names the text after whose first occurrence the file ends, then the error and what
    // the network holds. The layer count is checked against the remaining text before the learn
    // rate is stored, so a cut after momentum still leaves 0 layers and rate 0. One field later
    // both are set, to 3 and 0.5. The last row is the whole file.
    const std::vector<Cut> cuts = {
        {"", r + "invalid start mark for bpn stream", "", 0, 0},
        {"QZ_BPN", r + "invalid type", "", 0, 0},
        {"QZ_BPN BPN", r + "invalid nameLearnSet", "BPN", 0, 0},
        {"<not_specified>", "[StrToEnum] empty string not allowed as value for parameter", "BPN", 0, 0},
        {"Linear", r + "network has at least 2 layers", "BPN", 0, 0},
        {"nrlayers:", r + "network has at least 2 layers", "BPN", 0, 0},
        {"nrlayers: 3", r + "nrlayers 3 exceeds the file", "BPN", 0, 0},
        // Two more layers take more than what is left after these cuts.
        {"learnRate: 0.5", r + "nrlayers 3 exceeds the file", "BPN", 0, 0},
        {"momentum: 0.25\n", r + "nrlayers 3 exceeds the file", "BPN", 0, 0},
        {"learnError: 0\n", "[operator>> MinMaxInputTab] read from inputstream failed", "BPN", 3, 0.5},
        {"minMaxInputs: 1", r + "minMaxInputs 1 exceeds the file", "BPN", 3, 0.5},
        {"(0,1)\n", r + "error read min/max input/output", "BPN", 3, 0.5},
        {"minOutput: 0", r + "error read min/max input/output", "BPN", 3, 0.5},
        {"maxOutput: 1\n", "[StrToEnum] empty string not allowed as value for parameter", "BPN", 3, 0.5},
        {"NoBias\n", r + "each layer should have at least one node", "BPN", 3, 0.5},
        {"layer:1   nrnodes: 1", r + "nrnodes 1 exceeds the file", "BPN", 3, 0.5},
        {"layer:1   nrnodes: 1\n0 ", r + "each layer should have at least one node", "BPN", 3, 0.5},
        {"layer:2   nrnodes: 1", r + "nrnodes 1 exceeds the file", "BPN", 3, 0.5},
        {"node1 output: 0", r + "nrnodes 1 exceeds the file", "BPN", 3, 0.5},
        {"node1 output: 0 error: 0", r + "invalid weightTab value", "BPN", 3, 0.5},
        {"node1 output: 0 error: 0\n", r + "invalid weightTab value", "BPN", 3, 0.5},
        {"weights: 2 ", r + "invalid inputs value", "BPN", 3, 0.5},
        {"deltas: 0 \nlayer:3", r + "each layer should have at least one node", "BPN", 3, 0.5},
        {file, kNoError, "BPN", 3, 0.5},
    };
    for (const Cut& cut : cuts) {
        // Without this check a text that is not found would give npos, and adding its length wraps
        // round: for a text of 6 characters the cut would fall at 5.
        ASSERT_NE(file.find(cut.upTo), std::string::npos) << cut.upTo;
        const std::size_t at = cut.upTo.empty() ? 0 : file.find(cut.upTo) + cut.upTo.size();
        BPN net;
        EXPECT_EQ(ReadNetwork(net, file.substr(0, at)), cut.error) << cut.upTo;
        EXPECT_EQ(net.GetType(), cut.type) << cut.upTo;
        EXPECT_EQ(net.NrLayers(), cut.layers) << cut.upTo;
        EXPECT_EQ(net.GetLearnRate(), cut.learnRate) << cut.upTo;
    }
}

TEST(BPNFile, ACutInTheDeltasKeepsWhatWasRead) {
    // Each node has two weights, for its one input and then for the bias: 2 and 5 in the middle
    // layer, 3 and 6, then 4 and 7 in the last.
    const std::string file =
        NetworkFile("BPN", "Sigmoid", "Bias", {{0, 1}}, 0, 1, {1, {{{2, 5}}, {{3, 6}, {4, 7}}}}, 0.5);
    // The 10 is the length of the text searched for. The last node thus keeps its first delta and
    // loses its second.
    const std::string cut = file.substr(0, file.rfind("deltas: 0 ") + 10);
    BPN net;
    EXPECT_EQ(ReadNetwork(net, cut), "[BPN::ReadFromStream] invalid inputs value");
    // A node's weights stand before its deltas, so the last node has both weights although its
    // deltas are incomplete.
    EXPECT_EQ(net.GetWeight(2, 1, 0), 4);
    EXPECT_EQ(net.GetWeight(2, 1, 1), 7);
    EXPECT_EQ(net.GetWeight(1, 0, 1), 5);
    EXPECT_EQ(net.GetDelta(2, 1, 1), 0);
    std::vector<double> outputs;
    net.Produce({0.5}, outputs);  // its layers fit together: the unread delta is 0
    EXPECT_EQ(outputs.size(), 2u);
    // A network cut before its last layer was reached is not initialised for the passes that
    // walk every layer.
    BPN early;
    // The error text is ignored here, since the test is about the state left behind: three layers,
    // the last without nodes.
    ReadNetwork(early, file.substr(0, file.find("layer:3")));
    EXPECT_EQ(early.NrLayers(), 3);
    EXPECT_EQ(early.GetSizeLayer(2), 0);
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { early.Produce({0.5}, outputs); }),
              "[BPN::Produce] network is not initialised");
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { early.Train(0.1, 0, {0.5}, {1, 1}); }),
              "[BPN::Train] network is not initialised");
    double avg = 0;
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { early.TrainSet(1, 0.1, 0, {{0.5}}, {{1, 1}}, avg); }),
              "[BPN::TrainSet] network is not initialised");
    // Reset and writing do accept such a network, unlike the three calls above; the empty layer is
    // written with 0 nodes.
    early.Reset(-1, 1);
    EXPECT_EQ(NetworkText(early).substr(NetworkText(early).rfind("layer:3")), "layer:3   nrnodes: 0\n");
    // A read into a network that had other layers: a failure leaves a mix that does not fit.
    BPN mixed(Hyperbolic, {1, 4, 4}, NoBias, {{0, 1}}, -1, 1);
    // The first two layers now come from the file and have one node each, while the third is still
    // that of the 1-4-4 network, with four weights a node. One output and a bias cannot feed it.
    ReadNetwork(mixed, file.substr(0, file.find("layer:3")));
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { mixed.Produce({0.5}, outputs); }),
              "[BPN::Produce] network is not initialised");
    // A complete read into the same object replaces all of the mix and makes it usable again.
    ASSERT_EQ(ReadNetwork(mixed, file), kNoError);
    mixed.Produce({0.5}, outputs);
    EXPECT_EQ(outputs.size(), 2u);
}

TEST(BPNFile, ANetworkWithoutLayersIsNotWritten) {
    const std::string fileName = NetworkTempFile("none.bpn");
    const BPN net;
    // The check comes before the file is opened, so a refused write leaves no empty file behind.
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { net.WriteToFile(fileName); }),
              "[BPN::WriteToFile] network is not initialised");
    EXPECT_FALSE(std::filesystem::exists(fileName));
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { NetworkText(net); }),
              "[BPN::WriteToStream] network is not initialised");
}

// The input scaling follows the ranges and the output function a file brings, also into a
// network that has scaled inputs with others before.
TEST(BPNFile, ReadingANetworkAnewScalesByItsOwnRanges) {
    // 5 is the middle of 0 to 10 and scales to 0. This first pass matters: it makes the network
    // scale by these ranges before others are read.
    BPN net(Hyperbolic, {1, 1}, NoBias, MinMaxInputTab{{0, 10}}, -1, 1);
    Values out;
    net.Produce({5}, out);
    EXPECT_EQ(net.GetLayer(0).outputs, Values{0});
    std::istringstream is(NetworkFile("BPN", "Sigmoid", "NoBias", {{0, 4}}, 0, 1, {1, {{{1}}}}));
    net.ReadFromStream(is);
    net.Produce({3}, out);
    // Had the old range 0 to 10 still been in use, the same input 3 would have given 0.1 x 3 - 0.5
    // = -0.2.
    EXPECT_EQ(net.GetLayer(0).outputs, Values{0.25});  // (0.5 - -0.5) / 4 x 3 - 0.5
    // Init must replace the scaling as well: 3 is the middle of 2 to 4 and gives 0, where the
    // scaling from the file would give 0.25 again.
    net.Init(Hyperbolic, {1, 1}, NoBias, MinMaxInputTab{{2, 4}}, -1, 1);
    net.Produce({3}, out);
    EXPECT_EQ(net.GetLayer(0).outputs, Values{0});
}
