/*
 * Lets a script executor run against recorded doubles instead of a real server and real windows. A
 * FakeDesktop owns the windows, and each FakeScriptWindow acts as host and as desktop services for
 * its own executor, passing most calls on to the shared FakeDesktop, which stores them as text
 * events. A test sets the answer function, the pump hook and the flags first, opens a window,
 * drives its executor, and then compares the recorded requests, events and program counters. The
 * server and the desktop are held by reference, so both must outlive the windows.
 */
#pragma once
// Fakes for the script executor: a server that answers from a function and records every
// request, and a desktop of script windows whose message pump a test scripts.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/script/script_executor.h"
#include "frontend/core/util/words.h"
#include "tests/frontend/core/recording_shell.h"

namespace fe_script_test {

using Strings = std::vector<std::string>;

// Answers by `answer` (empty when not set); an answer beginning with "[" is an error answer.
class FakeScriptServer : public Korvane::ScriptServer {
public:
    // The request is recorded before it is answered, so a refused request also shows up in `sent`.
    // A refusal leaves `lastAnswer` at the previous good reply.
    std::string ExecCmd(const std::string& line, bool) override {
        sent.push_back(line);
        const std::string reply = answer ? answer(line) : std::string();
        // The message is what follows the first "]": "[5] no image" throws " no image", leading
        // blank included. Without a "]" the search gives npos, npos + 1 wraps to 0, and the whole
        // reply becomes the message.
        if (reply.starts_with('[')) throw Korvane::EServerInterface(reply.substr(reply.find(']') + 1), true);
        lastAnswer = reply;
        return reply;
    }
    // Neither asks `answer` nor touches `lastAnswer`; the text is kept between angle brackets
    // after the request so that one string holds both.
    std::string ExecWithText(const std::string& request, const std::string& text) override {
        sent.push_back(request + " <" + text + ">");
        return {};
    }
    std::string LastAnswer() const override { return lastAnswer; }
    std::string LastExecTime() const override { return "17"; }
    // The operation is stored as its enum number, so reordering LocalImageFile changes the strings
    // tests compare with. Value 1 on image a and file f gives "file 1 a f"; an empty type adds no
    // trailing blank.
    void ImageFile(Korvane::LocalImageFile operation, const std::string& image, const std::string& file,
                   const std::string& type) override {
        sent.push_back("file " + std::to_string(static_cast<int>(operation)) + " " + image + " " + file +
                       (type.empty() ? "" : " " + type));
    }
    // The requests that are not evaluations ("= ...").
    Strings Commands() const {
        // Keeps the order of `sent`, and also returns the entries made by ExecWithText and
        // ImageFile, since these do not begin with "= ".
        Strings found;
        for (const auto& line : sent) {
            if (!line.starts_with("= ")) found.push_back(line);
        }
        return found;
    }

    std::function<std::string(const std::string&)> answer;
    // Everything asked of the server in call order; nothing here empties it, so a test that wants
    // a fresh start clears it itself.
    Strings sent;
    std::string lastAnswer;
};

// Needed because the window refers to the desktop while the desktop owns windows. Window members
// that use the desktop are therefore defined after both classes.
class FakeDesktop;

// One script window: its lines, and every program counter it was shown.
class FakeScriptWindow : public Korvane::ScriptHost, public Korvane::ScriptDesktopServices {
public:
    FakeScriptWindow(FakeDesktop& desktop, Korvane::ScriptServer& server, Strings lines, std::string caption);

    Strings Lines() override { return lines; }
    void SetText(const std::string& text) override { lines = Korvane::SplitLines(text); }
    void ShowProgramCounter(int line) override { counters.push_back(line); }
    void RunStarted() override;
    void RunEnded() override;
    void ProcessMessages() override;
    // Does not block: waiting is one more pump, so an executor that loops here runs the hook and
    // counts towards the pump limit.
    void WaitForMessage() override { ProcessMessages(); }
    void RestoreWindow() override;
    Korvane::ScriptExecutor& OpenDebugWindow(const std::string& caption) override;
    void FreeDebugWindow(Korvane::ScriptExecutor& window) override;
    Korvane::ScriptDesktopServices& Desktop() override { return *this; }
    std::string ScriptImageName() override;
    std::string SecondImageName() override;
    std::string ThirdImageName() override;
    std::string StartupFolder() override { return "/opt/korvane"; }
    bool SynchroniseScripts() override;
    void SynchroniseImages() override;
    void SynchroniseVars() override;
    void SetLogModeFromIni() override;
    void DisplayImage(const std::string& image) override;
    bool HasImageWindow(const std::string& image) override;
    void MoveImageWindow(const std::string& image, int top, int left) override;
    void RenameImageWindow(const std::string& oldName, const std::string& newName) override;
    void CloseImageWindow(const std::string& image) override;
    void WriteDisplayBMP(const std::string& file, const std::string& image) override;
    std::string ShowDialogFromText(const std::string& description) override;
    bool ConfirmServerFileWord(const std::string& statement, const std::string& file) override;

    FakeDesktop& desktop;
    Strings lines;
    std::string caption;
    std::vector<int> counters;
    // Declared last so that `lines` and `caption` are already set when the executor's constructor
    // receives this window, and so that the executor is destroyed before them.
    Korvane::ScriptExecutor executor;
};

// The windows, the main window's state and what the executor asked of them, in one list.
class FakeDesktop {
public:
    explicit FakeDesktop(Korvane::ScriptServer& server) : server_(server) {}

    // The returned reference survives later calls, because the vector holds pointers and growing
    // it does not move the windows. It ends when the window is freed.
    FakeScriptWindow& Open(const Strings& lines, const std::string& caption = "script") {
        windows.push_back(std::make_unique<FakeScriptWindow>(*this, server_, lines, caption));
        return *windows.back();
    }
    // Finds the window by the address of its executor, not by caption, since captions may repeat.
    // After the call the executor passed in no longer exists.
    void Free(Korvane::ScriptExecutor& executor) {
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            if (&(*it)->executor == &executor) {
                // Recorded before the erase, because the caption is destroyed with the window.
                events.push_back("free " + (*it)->caption);
                windows.erase(it);
                return;
            }
        }
        // An executor that belongs to no open window leaves an event instead of throwing, so a
        // test sees it only by looking at `events`.
        events.push_back("free unknown window");
    }
    // The open window with this caption, or null.
    FakeScriptWindow* Find(const std::string& caption) {
        // With equal captions the window opened first is found.
        for (auto& window : windows) {
            if (window->caption == caption) return window.get();
        }
        return nullptr;
    }
    // Events that begin with `prefix`.
    Strings Of(const std::string& prefix) const {
        Strings found;
        for (const auto& e : events) {
            if (e.starts_with(prefix)) found.push_back(e);
        }
        return found;
    }

    fe_test::RecordingShell shell;
    // One run state for all windows: each executor is constructed with this same object.
    Korvane::ScriptRunState state;
    // Declared after `shell` and `state`, so the executors are destroyed before the objects they
    // were constructed with.
    std::vector<std::unique_ptr<FakeScriptWindow>> windows;
    Strings events;
    // Runs at every message pump; a window that waits and is never woken fails the test.
    std::function<void(FakeScriptWindow&)> onPump;
    // Counts the pumps of all windows together and is not reset between runs.
    int idlePumps = 0;
    std::string scriptImage, secondImage, thirdImage;
    // Kept up to date by displaying, renaming and closing, and read by HasImageWindow; a test may
    // also fill it beforehand.
    std::set<std::string> imageWindows;
    bool synchronise = false;
    bool confirmFiles = false;
    std::string dialogValues = "7 eight";

private:
    Korvane::ScriptServer& server_;
};

inline FakeScriptWindow::FakeScriptWindow(FakeDesktop& d, Korvane::ScriptServer& server, Strings l, std::string c)
    : desktop(d), lines(std::move(l)), caption(std::move(c)), executor(*this, server, d.shell, d.state) {}

inline void FakeScriptWindow::RunStarted() { desktop.events.push_back("run " + caption); }
inline void FakeScriptWindow::RunEnded() { desktop.events.push_back("end " + caption); }
// The hook runs before the count, so it can change what the executor waits for. It must not free
// the window it is given, because `desktop` is read through that window afterwards. Pump 100001
// throws, which turns an endless wait into a failure.
inline void FakeScriptWindow::ProcessMessages() {
    if (desktop.onPump) desktop.onPump(*this);
    if (++desktop.idlePumps > 100000) throw std::runtime_error("a script window waits for ever");
}
inline void FakeScriptWindow::RestoreWindow() { desktop.events.push_back("restore " + caption); }
// The new window starts without lines. The desktop owns it, and the caller hands its executor back
// through FreeDebugWindow.
inline Korvane::ScriptExecutor& FakeScriptWindow::OpenDebugWindow(const std::string& c) {
    desktop.events.push_back("open " + c);
    return desktop.Open({}, c).executor;
}
inline void FakeScriptWindow::FreeDebugWindow(Korvane::ScriptExecutor& window) { desktop.Free(window); }
inline std::string FakeScriptWindow::ScriptImageName() { return desktop.scriptImage; }
inline std::string FakeScriptWindow::SecondImageName() { return desktop.secondImage; }
inline std::string FakeScriptWindow::ThirdImageName() { return desktop.thirdImage; }
inline bool FakeScriptWindow::SynchroniseScripts() { return desktop.synchronise; }
inline void FakeScriptWindow::SynchroniseImages() { desktop.events.push_back("sync images"); }
inline void FakeScriptWindow::SynchroniseVars() { desktop.events.push_back("sync vars"); }
inline void FakeScriptWindow::SetLogModeFromIni() {}
inline void FakeScriptWindow::DisplayImage(const std::string& image) {
    desktop.events.push_back("display " + image);
    desktop.imageWindows.insert(image);
}
inline bool FakeScriptWindow::HasImageWindow(const std::string& image) { return desktop.imageWindows.contains(image); }
inline void FakeScriptWindow::MoveImageWindow(const std::string& image, int top, int left) {
    desktop.events.push_back("move " + image + " " + std::to_string(top) + " " + std::to_string(left));
}
// The old name is erased before the new one is inserted, so renaming an image to its own name
// keeps it in the set. The new name is added even if the old one had no window.
inline void FakeScriptWindow::RenameImageWindow(const std::string& oldName, const std::string& newName) {
    desktop.events.push_back("rename " + oldName + " " + newName);
    desktop.imageWindows.erase(oldName);
    desktop.imageWindows.insert(newName);
}
inline void FakeScriptWindow::CloseImageWindow(const std::string& image) {
    desktop.events.push_back("close " + image);
    desktop.imageWindows.erase(image);
}
inline void FakeScriptWindow::WriteDisplayBMP(const std::string& file, const std::string& image) {
    desktop.events.push_back("bmp " + file + " " + image);
}
inline std::string FakeScriptWindow::ShowDialogFromText(const std::string& description) {
    desktop.events.push_back("dialog " + description);
    return desktop.dialogValues;
}
// The question is recorded whatever the reply; the reply is no unless the test sets
// `confirmFiles`.
inline bool FakeScriptWindow::ConfirmServerFileWord(const std::string& statement, const std::string& file) {
    desktop.events.push_back("confirm " + statement + " " + file);
    return desktop.confirmFiles;
}

}  // namespace fe_script_test
