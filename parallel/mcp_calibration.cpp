// Calibration by timing: the single-thread run of an operation against its run on nrThreads
// threads, on a test image that shrinks step by step until the parallel run stops paying.

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/error.h"
#include "parallel/mcp_calib.h"
#include "parallel/mcp_commands.h"
#include "platform/timer.h"

namespace QZ_Korvcore_V3 {
namespace {

constexpr int kRepetitions = 10;
constexpr int kStepLimit = 50;  // scales 1.00, 0.98, ... 0.04: at most 49 timed steps
constexpr std::int32_t kNeverPays = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSmallestImageSize = 51;
// The largest benchmark image is 5·side square, and pixel counts are 32-bit: 25 times the
// test size must stay below 2^31.
constexpr std::int32_t kLargestImageSize = 85899345;

void CheckOpCode(OpCode op, const char* operation) {
    if (op < 0 || op >= OpCode::NrOfOpCodes)
        throw Error(operation, "illegal operation code " + std::to_string(static_cast<int>(op)));
}

// autoMultiCore is off while an operation is measured, so the operation's own decision always
// takes the parallel path and the thread count alone says how many threads run.
class AutoMultiCoreOff {
public:
    explicit AutoMultiCoreOff(bool& flag) : flag_(flag), saved_(flag) { flag_ = false; }
    ~AutoMultiCoreOff() { flag_ = saved_; }
    AutoMultiCoreOff(const AutoMultiCoreOff&) = delete;
    AutoMultiCoreOff& operator=(const AutoMultiCoreOff&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// One repetition: shrink the image until the parallel run (times gain) is slower than the
// single-thread run, or the smallest scale has been measured. Returns the pixels of the last
// scale measured.
std::int32_t MeasureRepetition(MCPCommand& cmd, const RunTimer& timeRun, int nrThreads, double gain) {
    double scale = 1.0;
    for (int step = 1;;) {
        omp_set_num_threads(1);
        cmd.Scale(scale);
        cmd.Reset();
        const std::int32_t single = timeRun(cmd);
        cmd.KeepReference();

        omp_set_num_threads(nrThreads);
        cmd.Reset();
        const std::int32_t multi = timeRun(cmd);
        cmd.Verify();

        if (static_cast<double>(multi) * gain > static_cast<double>(single)) break;
        scale = 1.0 - static_cast<double>(step) / kStepLimit;
        if (++step >= kStepLimit) break;
    }
    return cmd.GetNrPixels();
}

}  // namespace

std::int32_t TimeRunMicroseconds(MCPCommand& cmd) {
    Timer timer;
    timer.Reset();
    timer.Start();
    cmd.Run();
    timer.Stop();
    return timer.MicroSeconds();
}

std::int32_t MCPCalib::CalculateThresholdOp(OpCode op, const RunTimer& timeRun) {
    CheckOpCode(op, "CalculateThresholdOp");
    if (nrThreads <= 1) throw Error("[CalculateThresholdOp] nrThreads must be >= 2");
    if (imageSize < kSmallestImageSize) throw Error("[CalculateThresholdOp] imageSize must be > 50");
    if (imageSize > kLargestImageSize)
        throw Error("[CalculateThresholdOp] imageSize must be <= " + std::to_string(kLargestImageSize));

    MCPCommand* cmd = cmdTab[op];
    if (IsDummyCmd(cmd)) cmd = &TheDummyCmd();  // declines to be measured: never pays

    AutoMultiCoreOff measuring(autoMultiCore);
    const int threadsFound = omp_get_max_threads();
    std::int32_t candidate = kNeverPays;
    try {
        const int side = static_cast<int>(std::sqrt(static_cast<double>(imageSize)));
        if (cmd->Init(side)) {
            std::array<std::int32_t, kRepetitions> counts{};
            for (std::int32_t& count : counts) count = MeasureRepetition(*cmd, timeRun, nrThreads, gain);
            cmd->Free();
            candidate = *std::min_element(counts.begin(), counts.end());
        }
    } catch (...) {
        omp_set_num_threads(threadsFound);
        throw;
    }
    if (static_cast<double>(candidate) <= 0.95 * static_cast<double>(imageSize)) return candidate;
    return kNeverPays;
}

double MCPCalib::CalibOp(OpCode op, const RunTimer& timeRun) {
    CheckOpCode(op, "CalibOp");
    if (calibTab[op].defaultVal == 0.0) return 0.0;
    return static_cast<double>(threshold) / static_cast<double>(CalculateThresholdOp(op, timeRun));
}

std::int32_t MCPCalib::CalibAutoMCP(const RunTimer& timeRun) {
    threshold = CalculateThresholdOp(OpCode::Threshold, timeRun);
    return threshold;
}

}  // namespace QZ_Korvcore_V3
