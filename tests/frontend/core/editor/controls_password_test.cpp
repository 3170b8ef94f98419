/*
 * Checks which editor controls are enabled through a script run, and how passwords are accepted
 * and wiped. A run passes through BeforeRun, RunStarted, RunEnded and AfterRun in that order, and
 * the protected flag set beforehand decides whether the text is editable again afterwards.
 */
#include <gtest/gtest.h>

#include "frontend/core/editor/editor_controls.h"
#include "frontend/core/editor/password_entry.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

TEST(EditorControlsTest, ReadOnlyWhileRunningThenAsProtectedSays) {
    Korvane::EditorControls controls;
    EXPECT_FALSE(controls.abortEnabled);
    EXPECT_FALSE(controls.jumpEnabled);
    // Both values are needed: the text is read-only during either run, but afterwards only the
    // protected script may stay so.
    for (const bool isProtected : {false, true}) {
        controls.SetProtected(isProtected);
        controls.BeforeRun();
        controls.RunStarted();
        EXPECT_TRUE(controls.readOnly);
        EXPECT_FALSE(controls.executeEnabled);
        EXPECT_FALSE(controls.continueEnabled);
        EXPECT_TRUE(controls.abortEnabled);
        controls.RunEnded();
        controls.AfterRun();
        EXPECT_EQ(controls.readOnly, isProtected);
        EXPECT_TRUE(controls.executeEnabled && controls.continueEnabled && controls.stepEnabled &&
                    controls.stepIntoEnabled && controls.resetEnabled);
        EXPECT_FALSE(controls.abortEnabled);
    }
    controls.LineNumberEdited();
    EXPECT_TRUE(controls.jumpEnabled);
    controls.Jumped();
    EXPECT_FALSE(controls.jumpEnabled);

    // A debug window stays read-only after a stop even though it is unprotected, so
    // SetProtected(false) must not unlock it.
    Korvane::EditorControls debug;
    debug.MakeDebugWindow();
    EXPECT_FALSE(debug.executeVisible || debug.resetVisible || debug.storeVisible);
    debug.SetProtected(false);
    debug.Stopped();
    debug.AfterRun();
    EXPECT_TRUE(debug.readOnly);
}

TEST(PasswordEntryTest, EmptyPasswordsAreRefusedAndUsedOnesForgotten) {
    fe_test::RecordingShell shell;
    EXPECT_FALSE(Korvane::AcceptPassword(shell, ""));
    EXPECT_EQ(shell.errors, std::vector<std::string>{"enter password"});
    EXPECT_TRUE(Korvane::AcceptPassword(shell, "x"));
    // Still one error, the one from the empty password, so accepting "x" reported nothing.
    EXPECT_EQ(shell.errors.size(), 1u);
    std::string password = "secret";
    Korvane::ForgetPassword(password);
    EXPECT_TRUE(password.empty());
}

}  // namespace
