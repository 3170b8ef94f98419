#pragma once
// The in-process transcript runner: every transcript (every *.txt of a folder, in name order)
// against a fresh workspace with the built-in command sets per section, each answer that
// differs reported with its file and line.

#include <functional>

#include "workspace/korvsys_cmd_int.h"

namespace korv_transcript {

struct RunnerSetup {
    // What the server's start-up registers on the fresh workspace before its first request.
    std::function<void(QZ_Korvcore_V3::KorvsysCmdInt&)> startUp;
    // Each section runs in a fresh temporary working folder, as a server the end-to-end fixture
    // starts does, so the files its cases write start from nothing.
    bool freshWorkingFolder = false;
    // Lays files into that fresh folder (the current directory then) before the workspace is
    // built, as they would lie beside a server before it starts.
    std::function<void()> prepareFolder;
};

// argv[1...]: transcript files or folders. Exit status 0 when everything matched.
int RunTranscriptFiles(int argc, char** argv, const RunnerSetup& setup);

}  // namespace korv_transcript
