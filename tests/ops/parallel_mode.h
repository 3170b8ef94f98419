#pragma once
// Sets the parallel decision one way for the life of the object, so a test can run an
// operation's pixel loop on all threads and then on the calling thread alone.

#include <cstdint>

#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace korv_test {

class ParallelMode {
public:
    explicit ParallelMode(bool parallel) : savedAuto_(QZ_Korvcore_V3::mcpCalib.autoMultiCore),
                                           savedTab_(QZ_Korvcore_V3::mcpCalib.calibTab),
                                           savedSmallLoop_(QZ_Korvcore_V3::SmallLoopLimit()) {
        // Small test images would otherwise stay on the calling thread.
        if (parallel) QZ_Korvcore_V3::SetSmallLoopLimit(0);
        // Automatic mode off: every loop runs in parallel. On with every factor 0: none does.
        QZ_Korvcore_V3::mcpCalib.autoMultiCore = !parallel;
        if (!parallel)
            for (auto& op : QZ_Korvcore_V3::mcpCalib.calibTab) op.best = 0.0;
    }
    ~ParallelMode() {
        QZ_Korvcore_V3::mcpCalib.autoMultiCore = savedAuto_;
        QZ_Korvcore_V3::mcpCalib.calibTab = savedTab_;
        QZ_Korvcore_V3::SetSmallLoopLimit(savedSmallLoop_);
    }
    ParallelMode(const ParallelMode&) = delete;
    ParallelMode& operator=(const ParallelMode&) = delete;

private:
    bool savedAuto_;
    QZ_Korvcore_V3::MCPCalibTab savedTab_;
    std::int64_t savedSmallLoop_;
};

}  // namespace korv_test
