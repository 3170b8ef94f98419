/*
 * Plays the main window's part around a camera set-up dialog, so a test can drive the dialog and
 * then read what it did. Calls coming in through the host interface leave short text entries in
 * `events`, in call order, and questions go to the prompt's `asked` list. What the dialog reads
 * back, such as the active image, the histogram or the execution time, comes from public fields
 * the test sets beforehand. The hooks `onMessages` and `snapshot` let a test act in the middle of
 * a dialog's call.
 */
#pragma once
// What the camera dialogs' tests share: a host for the set-up dialog that records what it is
// asked, over a recording shell, an initialisation file of the test's own and a request link
// that answers from a table; a prompt that answers Yes.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/core/cameras/camera_setup.h"
#include "tests/frontend/core/app/fake_request_link.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace fe_cameras_test {

using Strings = std::vector<std::string>;

class YesPrompt : public Korvane::Prompt {
public:
    void Tell(const std::string& text, const std::string& caption) override { asked.push_back(caption + ": " + text); }
    bool Confirm(const std::string& text, const std::string& caption) override {
        asked.push_back(caption + ": " + text);
        return yes;
    }
    // The answer follows `yes`, as in Confirm, so a test that sets it to false gets both kinds of
    // question refused; the last argument plays no part.
    Reply AskYesNo(const std::string& text, const std::string& caption, bool) override {
        asked.push_back(caption + ": " + text);
        return yes ? Reply::Yes : Reply::No;
    }
    bool Input(const std::string&, const std::string&, std::string&) override { return false; }
    bool Choose(const std::string&, const std::string&, const std::vector<std::string>&, std::string&) override {
        return false;
    }
    bool Password(std::string&) override { return false; }
    std::vector<std::string> OpenFileNames(const std::vector<Korvane::FileFilter>&) override { return {}; }
    std::string SaveFileName(const Korvane::SaveDialog&) override { return {}; }
    bool yes = true;
    Strings asked;
};

class FakeCameraHost : public Korvane::CameraSetupHost {
public:
    explicit FakeCameraHost(const Strings& iniLines) : file(iniLines) {}

    Korvane::Shell& GetShell() override { return shell; }
    Korvane::TInitFile& Ini() override { return file.Ini(); }
    Korvane::RequestLink& Requests() override { return link; }
    Korvane::Prompt& Questions() override { return prompt; }
    Korvane::HistogramData Histogram(const std::string& image) override {
        events.push_back("histogram " + image);
        return histogram;
    }
    void SetupItemEnabled(bool enabled) override { events.push_back(enabled ? "setup on" : "setup off"); }
    void CameraItemsEnabled(bool enabled) override { events.push_back(enabled ? "camera items on" : "camera items off"); }
    void SnapshotRois() override {
        events.push_back("snapshotrois");
        if (snapshot) snapshot();
    }
    // An empty `activeName` stands for no active image: the result is false and both output
    // strings keep what they held.
    bool ActiveImage(std::string& name, std::string& type) override {
        if (activeName.empty()) return false;
        name = activeName;
        type = activeType;
        return true;
    }
    void DisplayImage(const std::string& name) override { events.push_back("display " + name); }
    void LockMenus() override { events.push_back("lock"); }
    void UnlockMenus() override { events.push_back("unlock"); }
    void EnableAllMenus() override { events.push_back("enable all"); }
    void DisableImageMenus() override {}
    // Returns the index that was set before, so a caller can put it back: from the initial 0,
    // setting 2 returns 0 and setting 0 again returns 2.
    int SetImageCreation(int index) override {
        events.push_back("image creation " + std::to_string(index));
        const int before = imageCreation;
        imageCreation = index;
        return before;
    }
    std::string ExecTimeText() override { return execTime; }
    void ProcessMessages() override {
        ++pumped;
        // The hook may be unset, and calling an empty std::function throws. The count goes up
        // first, so the hook already sees its own round counted.
        if (onMessages) onMessages();
    }
    bool ToolsStayOnTop() override { return false; }

    // The requests sent since the last call.
    Strings Sent() {
        // Copied before the clear, so a second call straight after this one returns an empty list.
        Strings sent = link.requests;
        link.requests.clear();
        return sent;
    }
    Strings Errors() const {
        Strings shown;
        for (const auto& e : shell.errors) {
            // Empty entries are dropped, so a test compares only errors that have a text.
            if (!e.empty()) shown.push_back(e);
        }
        return shown;
    }
    // The lines of the initialisation file from the section's header up to the empty line that
    // ends it.
    Strings Section(const std::string& name) {
        Strings lines;
        Korvane::TInitFile& ini = file.Ini();
        // A negative index from FindSection ends the loop at once and gives an empty list. The
        // line count is tested before GetLine, which covers a last section with no empty line
        // after it.
        for (int i = ini.FindSection(name); i >= 0 && i < ini.LineCount() && !ini.GetLine(i).empty(); ++i) {
            lines.push_back(ini.GetLine(i));
        }
        return lines;
    }
    Strings Lines() {
        Strings lines;
        for (int i = 0; i < file.Ini().LineCount(); ++i) lines.push_back(file.Ini().GetLine(i));
        return lines;
    }

    fe_test::RecordingShell shell;
    fe_test::IniLines file;
    fe_test::FakeRequestLink link;
    YesPrompt prompt;
    Korvane::HistogramData histogram{0, 2, 1, {5, 6, 7}};
    Strings events;
    std::string activeName, activeType = "ByteImage";
    std::string execTime = "{snap}";
    int imageCreation = 0;
    int pumped = 0;
    std::function<void()> onMessages;
    std::function<void()> snapshot;
};

}  // namespace fe_cameras_test
