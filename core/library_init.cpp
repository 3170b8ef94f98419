#include "core/library_init.h"

#include <atomic>
#include <iostream>

#include "core/base/error.h"
#include "parallel/mcp_calib.h"
#include "platform/process_priority.h"

namespace QZ_Korvcore_V3 {
namespace {
std::atomic<int> libraryInitialised{0};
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
    mcpCalib.Init();
    return 0;
}

// The library keeps no run-long tables of its own, so there is nothing to release.
void ExitLibrary() {}

}  // namespace QZ_Korvcore_V3
