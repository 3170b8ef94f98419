/*
 * Holds one replaceable installer and lets it overwrite a command table prefilled with the shared
 * dummy.
 */
#include "parallel/mcp_commands.h"

namespace QZ_Korvcore_V3 {
namespace {
BenchmarkInstaller installedBenchmarks = nullptr;
}  // namespace

void SetBenchmarkInstaller(BenchmarkInstaller installer) { installedBenchmarks = installer; }

MCPCommand& TheDummyCmd() {
    // A single instance, so IsDummyCmd can recognise it by address alone.
    static DummyCmd dummy;
    return dummy;
}

bool IsDummyCmd(const MCPCommand* cmd) { return cmd == nullptr || cmd == &TheDummyCmd(); }

void MCPCalib::CreateMCPCommands() {
    cmdTab.fill(&TheDummyCmd());
    if (installedBenchmarks != nullptr) installedBenchmarks(cmdTab);
}

}  // namespace QZ_Korvcore_V3
