#pragma once
// Process-wide multi-core settings and the rule that decides, just before a pixel loop,
// whether the loop runs on all threads or on the calling thread alone.

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "parallel/op_code.h"

namespace QZ_Korvcore_V3 {

// The calibration of one operation.
struct MCPOpVals {
    double best = 0.0;          // the factor the parallel decision reads
    double last = 0.0;          // the smaller factor kept by SetOp
    double defaultVal = 0.0;    // built-in factor; 0: no benchmark, never calibrated or saved
};

using MCPCalibTab = std::array<MCPOpVals, OpCode::NrOfOpCodes>;

// The benchmark of one operation, used by the calibration. Objects live for the whole run.
class MCPCommand {
public:
    explicit MCPCommand(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    virtual bool Init(int side) = 0;            // build the test images side x side
    virtual void Scale(double factor) = 0;      // prepare the runs at this scale, (0, 1]
    virtual void Reset() = 0;                   // copy the working image to the run image
    virtual void Run() = 0;                     // one timed run
    virtual void KeepReference() = 0;           // keep this run's result as the reference
    virtual void Verify() = 0;                  // raise when this run's result differs
    virtual int GetNrPixels() = 0;              // pixels one run at this scale processes
    virtual void Free() = 0;                    // release the test images

protected:
    ~MCPCommand() = default;

private:
    std::string name_;
};

// Times one call of a benchmark's Run in whole microseconds. The calibration takes the timing
// as a parameter so that a test can stand in a clock of its own.
using RunTimer = std::function<std::int32_t(MCPCommand&)>;
std::int32_t TimeRunMicroseconds(MCPCommand& cmd);

// The largest thread count a setting may ask for.
inline constexpr int kMaxNrOfThreads = 1024;

class MCPCalib {
public:
    std::int32_t nrThreads = 1;
    std::string affinityMask = "0xFF";
    std::int32_t threshold = 50000;
    bool autoMultiCore = true;
    bool nestedParallel = false;
    double gain = 1.2;
    std::int32_t imageSize = 1000000;
    MCPCalibTab calibTab{};
    std::array<MCPCommand*, OpCode::NrOfOpCodes> cmdTab{};

    // best becomes the larger and last the smaller of the old best and value.
    void SetOp(OpCode op, double value);
    void SetOpVals(OpCode op, double best, double last, double defaultVal);
    void SetGain(double newGain);
    // n > 0: n threads; otherwise the number of physical cores. Stores n as given.
    void SetNrOfThreads(int n);
    int GetNrOfThreads();
    bool SetNestedParallel(bool on);
    bool GetNestedParallel();
    void SetAffinityMaskText(const std::string& text) { affinityMask = text; }

    // Calibration by timing. CreateMCPCommands puts a benchmark into every slot of cmdTab.
    // CalculateThresholdOp gives the pixel count above which op pays off on nrThreads threads,
    // or 2147483647; CalibOp the factor threshold / that count (0 for an op without a built-in
    // factor); CalibAutoMCP makes Threshold's count the global threshold.
    void CreateMCPCommands();
    std::int32_t CalculateThresholdOp(OpCode op, const RunTimer& timeRun = TimeRunMicroseconds);
    double CalibOp(OpCode op, const RunTimer& timeRun = TimeRunMicroseconds);
    std::int32_t CalibAutoMCP(const RunTimer& timeRun = TimeRunMicroseconds);

    // The built-in table, the start-up load and the calibration file.
    void SetDefaultCalibTab();
    void Init();
    void ReadFromFile(const std::string& fileName);
    void WriteToFile(const std::string& fileName);
};

// The built-in factors: the 105 operations that have a benchmark, all others 0.
const MCPCalibTab& DefaultCalibTab();

// The calibration file: the settings line, the entry count and one line per entry.
std::istream& operator>>(std::istream& is, MCPCalib& calib);
std::istream& operator>>(std::istream& is, MCPCalibTab& tab);
std::ostream& operator<<(std::ostream& os, const MCPCalib& calib);
std::ostream& operator<<(std::ostream& os, const MCPCalibTab& tab);

extern MCPCalib mcpCalib;

// The parallel decision for an operation with code `op` about to loop over `n` pixels, with
// the operation's work factor `w`. Ties and NaN quotients choose the calling thread.
inline bool UseParallel(OpCode op, std::int32_t n, double w = 1.0) {
    if (!mcpCalib.autoMultiCore) return true;
    const double best = mcpCalib.calibTab[op].best;
    if (best == 0.0) return false;
    return static_cast<double>(n) > static_cast<double>(mcpCalib.threshold) / (best * w);
}

// The same decision for a 64-bit count, taken as the signed 32-bit count the rule is defined on.
inline bool UseParallel(OpCode op, std::int64_t n, double w = 1.0) {
    return UseParallel(op, static_cast<std::int32_t>(n), w);
}

}  // namespace QZ_Korvcore_V3
