/*
 * Runs start-up once per process and keeps a list of clean-up functions for its end. An atomic
 * flag picks the one caller that performs the start-up steps; ExitLibrary does not reset it, so
 * start-up is not repeated afterwards. The clean-up list has its own mutex and does not depend on
 * the flag.
 */
#include "core/library_init.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <vector>

#include "base/error.h"
#include "parallel/mcp_calib.h"
#include "platform/heap_reuse.h"
#include "platform/process_priority.h"

namespace QZ_Korvcore_V3 {
namespace {
std::atomic<int> libraryInitialised{0};

std::mutex exitStepsMutex;
std::vector<void (*)()>& ExitSteps() {
    static std::vector<void (*)()> steps;
    return steps;
}
}  // namespace

bool LibraryInitialised() { return libraryInitialised.load(std::memory_order_acquire) != 0; }

int InitLibrary() { return InitLibrary(QZ_OS_Specific::SystemNiceAccess()); }

int InitLibrary(const QZ_OS_Specific::NiceAccess& priorityAccess) {
    // Set before the steps that can fail, so a failure does not make a later call start again.
    if (libraryInitialised.exchange(1) != 0) return 1;

    std::cout << std::endl;
    std::cout << "Korvane lib version V" << kLibraryVersionMajor << "." << kLibraryVersionMinor << std::endl;

    try {
        QZ_OS_Specific::SetProcessPriority(QZ_OS_Specific::High, priorityAccess);
    } catch (const std::exception& e) {
        std::cerr << "warning: " << e.what() << ", the process keeps its priority" << std::endl;
    }
    QZ_OS_Specific::KeepFreedHeapBlocks();
    mcpCalib.Init();
    return 0;
}

void ExitLibrary() {
    std::vector<void (*)()> steps;
    {
        // The list is taken out under the lock and run after its release, so a step may itself
        // call AtLibraryExit without deadlock; what it adds waits for the next ExitLibrary.
        const std::lock_guard lock(exitStepsMutex);
        steps.swap(ExitSteps());
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)();
}

void AtLibraryExit(void (*release)()) {
    const std::lock_guard lock(exitStepsMutex);
    auto& steps = ExitSteps();
    // A repeat keeps its first place: adding A, B, A runs B, then A.
    if (std::find(steps.begin(), steps.end(), release) == steps.end()) steps.push_back(release);
}

}  // namespace QZ_Korvcore_V3
