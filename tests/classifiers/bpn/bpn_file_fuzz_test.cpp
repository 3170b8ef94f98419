// The network reader on mutated files: every read ends in success or a bracketed error, the
// network it leaves can be produced with, trained, reset and written without harm, and (in the
// sanitizer build) no read holds more than a fixed multiple of the file's size.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn.h"
#include "classifiers/bpn/bpn_classifier.h"
#include "base/random.h"
#include "tests/classifiers/file_fuzz.h"

using namespace QZ_BPN;

namespace {
// Also used as a probe below: on a network that a failed read left unfit for writing, the error it
// throws is one of the accepted outcomes.
std::string NetText(const BPN& net) {
    std::ostringstream os;
    net.WriteToStream(os);
    return os.str();
}
}  // namespace

// The two base files differ in bias, number of layers, type and learn set name, one of them quoted
// with spaces inside. Fixed seeds make mutation i the same text in each run, so the file and
// mutation numbers in a failure message are enough to repeat it.
TEST(BPNFileFuzz, NetworkReader) {
    QZ_Util::RandomSeed(3);
    BPN plain(Sigmoid, {3, 4, 2}, Bias, {{0, 1}, {-1, 1}, {0, 10}}, 0, 1);
    plain.Train(0.2, 0.5, {0.5, 0, 5}, {1, 0});
    BPN_Classifier classifier(2, 3, 2, 3, NoBias, {{0, 1}, {0, 1}});
    classifier.SetNameLearnSet("\"a learn set\"");
    const std::vector<std::string> bases = {NetText(plain), NetText(classifier)};
    const bool measured = file_fuzz::AllocationPeak::Available();
    std::mt19937 gen(11);
    for (std::size_t b = 0; b < bases.size(); ++b)
        for (int i = 0; i < 500; ++i) {
            // Mutation 0 is the untouched file.
            const std::string text = i == 0 ? bases[b] : file_fuzz::Mutate(bases[b], gen);
            const std::string where = "file " + std::to_string(b) + ", mutation " + std::to_string(i);
            std::istringstream is(text);
            BPN net;
            // Started after the text, the stream and the network exist, so that only what the read
            // itself allocates is measured.
            file_fuzz::AllocationPeak::Start();
            file_fuzz::ExpectSuccessOrBracketedError([&] { net.ReadFromStream(is); }, where);
            if (measured) {
                EXPECT_LE(file_fuzz::AllocationPeak::PeakAboveStart(), file_fuzz::AllocationBound(text.size())) << where;
            }
            // Writing comes straight after the read, before training and Reset can change what the
            // read left behind.
            file_fuzz::ExpectSuccessOrBracketedError([&] { NetText(net); }, where + ", written");
            file_fuzz::ExpectSuccessOrBracketedError(
                [&] {
                    std::vector<double> outputs;
                    // The input is sized by what the network itself reports, so a size error does
                    // not hide faults in the layers behind it.
                    net.Produce(std::vector<double>(static_cast<std::size_t>(net.NrInputs()), 0.5), outputs);
                },
                where + ", produced");
            file_fuzz::ExpectSuccessOrBracketedError(
                [&] {
                    const std::vector<double> input(static_cast<std::size_t>(net.NrInputs()), 0.5);
                    const std::vector<double> target(static_cast<std::size_t>(net.NrOutputs()), 0.5);
                    net.Train(0.1, 0.1, input, target);
                    double avg = 0;
                    net.TrainSet(2, 0.1, 0.1, {input, input}, {target, target}, avg);
                },
                where + ", trained");
            file_fuzz::ExpectSuccessOrBracketedError([&] { net.Reset(-0.5, 0.5); }, where + ", reset");
        }
}
