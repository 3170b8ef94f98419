#pragma once
// The benchmark table: one MCPCommand per operation code. Operations without a benchmark of
// their own are served by DummyCmd, which declines to be measured.
//
// The benchmark classes need images and image operations, which sit above this library. The
// library that builds them installs a function here; CreateMCPCommands calls it after filling
// every slot with the DummyCmd, whenever the table is built.

#include <array>

#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

class DummyCmd final : public MCPCommand {
public:
    DummyCmd() : MCPCommand("DummCmd") {}
    bool Init(int) override { return false; }
    void Scale(double) override {}
    void Reset() override {}
    void Run() override {}
    void KeepReference() override {}
    void Verify() override {}
    int GetNrPixels() override { return 0; }
    void Free() override {}
};

using MCPCommandTab = std::array<MCPCommand*, OpCode::NrOfOpCodes>;
using BenchmarkInstaller = void (*)(MCPCommandTab& cmdTab);

// Replaces the installer (null: none). Takes effect the next time a table is built.
void SetBenchmarkInstaller(BenchmarkInstaller installer);

// The one DummyCmd every slot without a benchmark points to; it holds no state.
MCPCommand& TheDummyCmd();

// True for an empty slot and for the DummyCmd.
bool IsDummyCmd(const MCPCommand* cmd);

}  // namespace QZ_Korvcore_V3
