#pragma once
// The OpenCL commands: set-up, queries, contexts, queues, events, programs, kernels, runs,
// buffers, images, transfers and pinned images.

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Registers the option words, makes a fresh OpenCL environment (not initialised) and registers
// the 32 commands, without replacing any.
void InsertOpenCLCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
