#pragma once
// Which controls of a script window are enabled or shown and whether its memo is read-only,
// through runs, steps and stops. The memo is read-only while a script runs; afterwards
// "Protected" decides, except in a debug window, which stays read-only.

namespace Korvane {

struct EditorControls {
    bool executeEnabled = true;
    bool abortEnabled = false;
    bool continueEnabled = true;
    bool stepEnabled = true;
    bool stepIntoEnabled = true;
    bool resetEnabled = true;
    bool jumpEnabled = false;
    // Hidden in debug windows.
    bool executeVisible = true;
    bool resetVisible = true;
    bool storeVisible = true;
    bool isProtected = false;
    bool readOnly = false;
    bool debugWindow = false;

    // A window that runs a called script: Execute, Reset and Store hidden, memo read-only.
    void MakeDebugWindow();
    void SetProtected(bool on);
    // Execute and Continue of an ordinary window, before the run.
    void BeforeRun();
    // Single step and Step into of an ordinary window, before the step.
    void BeforeStep() { readOnly = true; }
    // Around every run of the executor.
    void RunStarted();
    void RunEnded();
    // An ordinary window's button handler has returned from its run.
    void AfterRun() { readOnly = isProtected || debugWindow; }
    // The window's stop operation.
    void Stopped();
    void LineNumberEdited() { jumpEnabled = true; }
    void Jumped() { jumpEnabled = false; }
};

}  // namespace Korvane
