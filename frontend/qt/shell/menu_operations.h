#pragma once
// What the main window's operation menu items need beyond the core: the opener of the debug
// script windows their "scriptparam" scripts run in (as a script called with lcall runs). The
// main window's helpers for these items are defined beside it.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/script/script_host.h"

namespace KorvaneQt {

class ScriptEditor;

// Opens and frees debug windows; the run itself happens in them, so the rest of a script
// window's host is not used here.
class MenuScriptOpener : public Korvane::ScriptHost {
public:
    using MakeWindow = std::function<ScriptEditor*(const std::string& caption)>;
    MenuScriptOpener(Korvane::ScriptDesktopServices& desktop, MakeWindow makeWindow)
        : desktop_(desktop), makeWindow_(std::move(makeWindow)) {}

    Korvane::ScriptExecutor& OpenDebugWindow(const std::string& caption) override;
    // Closes the window's frame; a window the run left open on a failure stays.
    void FreeDebugWindow(Korvane::ScriptExecutor& window) override;
    Korvane::ScriptDesktopServices& Desktop() override { return desktop_; }

    std::vector<std::string> Lines() override { return {}; }
    void SetText(const std::string&) override {}
    void ShowProgramCounter(int) override {}
    void RunStarted() override {}
    void RunEnded() override {}
    void ProcessMessages() override {}
    void WaitForMessage() override {}
    void RestoreWindow() override {}

private:
    Korvane::ScriptDesktopServices& desktop_;
    MakeWindow makeWindow_;
    // Each window's executor (compared, never reached through) and what holds it on the screen.
    struct Opened {
        const Korvane::ScriptExecutor* executor;
        QPointer<QWidget> frame;
    };
    std::vector<Opened> windows_;
};

}  // namespace KorvaneQt
