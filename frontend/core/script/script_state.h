#pragma once
// State shared by every script window of one Korvane process; it belongs to the application
// state object, so each test starts fresh.

namespace Korvane {

struct ScriptRunState {
    // Ends every run loop and every debug window; set by Abort, cleared by the run buttons.
    bool abortScripts = false;
    // A "break" line stops a run only while this is 0.
    int breakDisableCount = 0;
    // Called scripts running inside one another; a script that calls itself ends at the limit
    // instead of in a stack overflow.
    int callDepth = 0;
    static constexpr int kMaxCallDepth = 100;
};

}  // namespace Korvane
