/*
 * Sets the flags of a script window's controls as runs begin, end or stop. RunEnded enables the
 * buttons but leaves the memo read-only; AfterRun or Stopped then derives that flag from
 * protection and debug window.
 */
#include "frontend/core/editor/editor_controls.h"

namespace Korvane {

void EditorControls::MakeDebugWindow() {
    debugWindow = true;
    executeVisible = resetVisible = storeVisible = false;
    // With debugWindow set, later recalculations keep this true.
    readOnly = true;
}

void EditorControls::SetProtected(bool on) {
    isProtected = on;
    readOnly = on || debugWindow;
}

void EditorControls::BeforeRun() {
    continueEnabled = stepEnabled = stepIntoEnabled = resetEnabled = false;
    abortEnabled = true;
    readOnly = true;
}

void EditorControls::RunStarted() {
    executeEnabled = false;
    abortEnabled = true;
    readOnly = true;
}

void EditorControls::RunEnded() {
    executeEnabled = continueEnabled = stepEnabled = stepIntoEnabled = resetEnabled = true;
    abortEnabled = false;
}

void EditorControls::Stopped() {
    readOnly = isProtected || debugWindow;
    continueEnabled = stepEnabled = stepIntoEnabled = resetEnabled = true;
}

}  // namespace Korvane
