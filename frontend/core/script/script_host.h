#pragma once
// What a script window offers its executor: its memo lines and controls, the pump of waiting
// window messages, debug windows for called scripts, and the parts of the main window that
// script statements reach (selected images, image windows, dialogs, refreshes, options). The
// Qt script window implements it; tests fake it.

#include <string>
#include <vector>

namespace Korvane {

class ScriptExecutor;

// The parts of the main window that script statements reach.
class ScriptDesktopServices {
public:
    virtual ~ScriptDesktopServices() = default;

    // --- The main window
    // Image names of the script, second and third image windows; empty when none is selected.
    virtual std::string ScriptImageName() = 0;
    virtual std::string SecondImageName() = 0;
    virtual std::string ThirdImageName() = 0;
    // The folder of the front end's executable, without a trailing separator.
    virtual std::string StartupFolder() = 0;
    // The options' script synchronisation setting reads "synchronise".
    virtual bool SynchroniseScripts() = 0;
    // Refresh every image window / the variables window, keeping the status panel texts.
    virtual void SynchroniseImages() = 0;
    virtual void SynchroniseVars() = 0;
    // The server's log mode back to the one of the initialisation file.
    virtual void SetLogModeFromIni() = 0;

    // --- Image windows
    // Shows the server image in its window (an existing window is reused) and activates it.
    virtual void DisplayImage(const std::string& image) = 0;
    // False when no window shows the image.
    virtual bool HasImageWindow(const std::string& image) = 0;
    virtual void MoveImageWindow(const std::string& image, int top, int left) = 0;
    virtual void RenameImageWindow(const std::string& oldName, const std::string& newName) = 0;
    virtual void CloseImageWindow(const std::string& image) = 0;
    // Writes the image as the front end displays it to a local BMP file.
    virtual void WriteDisplayBMP(const std::string& file, const std::string& image) = 0;

    // --- Dialogs
    // The parameter dialog described inline (caption, then the fields); the values entered,
    // or empty when cancelled. Errors of the description raise EScript.
    virtual std::string ShowDialogFromText(const std::string& description) = 0;
    // A local file statement whose file word came from a server value: may it go ahead?
    virtual bool ConfirmServerFileWord(const std::string& statement, const std::string& file) = 0;
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // --- The window itself
    // The memo's lines; read at the start of every run (the memo is read-only while it runs).
    virtual std::vector<std::string> Lines() = 0;
    // Replaces the memo text (debug windows, decrypted scripts).
    virtual void SetText(const std::string& text) = 0;
    // Focuses the memo, selects the line (0-based) and shows its 1-based number.
    virtual void ShowProgramCounter(int line) = 0;
    // Start of a run: Execute disabled, Abort enabled.
    virtual void RunStarted() = 0;
    // End of a run: Execute, Continue, Single step, Step into and Reset enabled, Abort
    // disabled, the window in front, the main window's menus back in the script state.
    virtual void RunEnded() = 0;
    // Lets waiting window messages run; button and menu handlers may call the executor's
    // request operations from inside.
    virtual void ProcessMessages() = 0;
    // Waits for the next window message and lets it run: a debug window between its runs.
    virtual void WaitForMessage() = 0;
    // Restores a minimised or maximised window to normal size.
    virtual void RestoreWindow() = 0;

    // --- Called scripts
    // A new debug window captioned `caption`: read-only memo, Execute, Reset and Store hidden.
    // Returns the window's executor, which lives until FreeDebugWindow.
    virtual ScriptExecutor& OpenDebugWindow(const std::string& caption) = 0;
    virtual void FreeDebugWindow(ScriptExecutor& window) = 0;

    // --- The rest of the desktop: selected images, image windows, refreshes and dialogs.
    virtual ScriptDesktopServices& Desktop() = 0;
};

}  // namespace Korvane
