/*
 * Holds the factors behind the parallel decision and passes thread count and nesting on to OpenMP,
 * whose current state the two getters copy back into the fields.
 */
#include "parallel/mcp_calib.h"

#include <omp.h>

#include <string>

#include "base/error.h"
#include "platform/processor_info.h"

namespace QZ_Korvcore_V3 {

MCPCalib mcpCalib;

void MCPCalib::SetOp(OpCode op, double value) {
    MCPOpVals& entry = calibTab[op];
    const double oldBest = entry.best;
    // The old last is dropped either way: from best 2 and last 1, value 3 gives 3 and 2, value 0.5
    // gives 2 and 0.5.
    if (value >= oldBest) {
        entry.best = value;
        entry.last = oldBest;
    } else {
        entry.last = value;
    }
}

void MCPCalib::SetOpVals(OpCode op, double best, double last, double defaultVal) {
    calibTab[op] = MCPOpVals{best, last, defaultVal};
}

void MCPCalib::SetGain(double newGain) {
    // The negated test also rejects NaN, which gain <= 0 would let through.
    if (!(newGain > 0.0)) throw Error("[MCPCalib::SetGain] gain <= 0");
    gain = newGain;
}

void MCPCalib::SetNrOfThreads(int n) {
    // The OpenMP run time aborts the process when a region cannot start its threads.
    if (n > kMaxNrOfThreads)
        throw Error("MCPCalib::SetNrOfThreads",
                    "number of threads too large: " + std::to_string(n) + " (at most " +
                        std::to_string(kMaxNrOfThreads) + ")");
    omp_set_num_threads(n > 0 ? n : QZ_OS_Specific::GetNrOfPhysicalCores());
    // A stored 0 or negative n lasts until GetNrOfThreads overwrites it with OpenMP's count.
    nrThreads = n;
}

int MCPCalib::GetNrOfThreads() {
    nrThreads = omp_get_max_threads();
    return nrThreads;
}

bool MCPCalib::SetNestedParallel(bool on) {
    const bool previous = nestedParallel;
    nestedParallel = on;
    // With one active level, a region nested inside a parallel one runs on a single thread.
    omp_set_max_active_levels(on ? 8 : 1);
    return previous;
}

bool MCPCalib::GetNestedParallel() {
    nestedParallel = omp_get_max_active_levels() > 1;
    return nestedParallel;
}

}  // namespace QZ_Korvcore_V3
