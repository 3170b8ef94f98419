/*
 * Replaces the main window so that a tool or dialog model can be driven without a user interface.
 * What a model asks to have shown, redrawn or recorded goes into public vectors and counters,
 * while answers such as the second image or the save file come from fields the test sets
 * beforehand. Requests pass through one link, and Requests reads them back from the shell's log
 * and empties it. The image windows are owned here and share that link and one source of new image
 * names. Only Show changes the active window.
 */
#pragma once
// A desktop for the tool windows' and mask dialogs' models: a recording shell, a link (to a real
// korvhost when one is given), an initialisation file of the test's own, image windows on
// recording canvases, and a record of what was asked of the main window.

#include <memory>
#include <string>
#include <vector>

#include "frontend/core/app/menu_commands.h"
#include "frontend/core/image/image_rules.h"
#include "frontend/core/tools/tool_desktop.h"
#include "tests/frontend/core/image/image_test_support.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace fe_tools_test {

class FakeToolDesktop : public Korvane::ToolDesktop {
public:
    // `port` 0: a link that is never connected.
    FakeToolDesktop(const std::vector<std::string>& iniLines, std::uint16_t port = 0)
        : file(iniLines),
          link(shell, file.Ini(), "", "127.0.0.1", 30, true, port == 0 ? 1 : port) {
        // Port 0 still builds the link, with port 1 in its place, but skips TryConnect. With a
        // real port the outcome is only stored in `connected`, so a caller has to check it.
        if (port != 0) connected = link.TryConnect();
    }

    Korvane::Shell& GetShell() override { return shell; }
    Korvane::TServerInterface& Link() override { return link; }
    Korvane::TInitFile& Ini() override { return file.Ini(); }
    Korvane::ImageWindowModel* ActiveImageWindow() override { return active; }
    bool ScriptWindowActive() override { return scriptActive; }
    void InsertCmdLine(const std::string& line) override { recorded.push_back(line); }
    std::string NewImageName(const std::string& base) override { return numbers.NewImageName(base); }
    std::string SecondImageName() override { return second; }
    std::string ThirdImageName() override { return third; }
    Korvane::ImageWindowModel* FindImageWindow(const std::string& imageName) override {
        for (auto& w : windows) {
            if (w->model.GetImageName() == imageName) return &w->model;
        }
        return nullptr;
    }
    Korvane::ImageWindowModel& DisplayImage(const std::string& imageName, bool activate) override {
        // Recorded before the lookup, so `shown` holds the request even if displaying then fails.
        // `activate` affects only this record; `active` stays as it was.
        shown.push_back(imageName + (activate ? " activated" : ""));
        if (Korvane::ImageWindowModel* window = FindImageWindow(imageName)) {
            window->Redisplay();
            return *window;
        }
        Window& window = NewWindow();
        window.model.Display(imageName, 1);
        return window.model;
    }
    Korvane::ImageWindowModel& NewEmptyImageWindow(const std::string& imageName, std::int32_t height,
                                                   std::int32_t width, std::int32_t reduceFactor) override {
        placeholders.push_back(imageName + " " + std::to_string(height) + "x" + std::to_string(width) + " r" +
                               std::to_string(reduceFactor));
        Window& window = NewWindow();
        window.model.SetEmptyImage(imageName, height, width, reduceFactor);
        return window.model;
    }
    bool Redisplay(Korvane::ImageWindowModel& window, bool activate) override {
        redisplayed.push_back(window.GetImageName() + (window.IsLocked() ? " locked" : "") +
                              (activate ? " activated" : ""));
        return window.Redisplay();
    }
    void DisableServerLog() override { ++logDisabled; }
    void EnableServerLog() override { --logDisabled; }
    void SetLogModeFromIni() override {
        ++logModeRestored;
        // The qualifier is needed: inside the class the plain name finds this method, which takes
        // no arguments.
        Korvane::SetLogModeFromIni(link, file.Ini());
    }
    std::string SaveFileName(const Korvane::SaveDialog& dialog) override {
        saveDialogs.push_back(dialog);
        return saveFile;
    }

    // An image window showing a server image, made the active one.
    Korvane::ImageWindowModel& Show(const std::string& imageName, int reduceFactor = 1) {
        Window& window = NewWindow();
        window.model.Display(imageName, reduceFactor);
        active = &window.model;
        return window.model;
    }
    std::vector<std::string>& Calls(const Korvane::ImageWindowModel& model) {
        for (auto& w : windows) {
            // Matched by address, because Show can open a second window on the same image name.
            if (&w->model == &model) return w->canvas.calls;
        }
        static std::vector<std::string> none;
        return none;
    }
    // The requests sent since the last call.
    std::vector<std::string> Requests() {
        // Keeps the lines that start with ">> " without those three characters, so ">> copy a b"
        // gives "copy a b". Clearing the log drops its other lines too.
        std::vector<std::string> sent;
        for (const auto& line : shell.log) {
            if (line.rfind(">> ", 0) == 0) sent.push_back(line.substr(3));
        }
        shell.log.clear();
        return sent;
    }
    std::string Exec(const std::string& request) {
        std::string answer;
        link.ExecCmd(request, false, answer);
        return answer;
    }
    // The errors shown, without the emptying before each request.
    std::vector<std::string> Errors() const {
        std::vector<std::string> shown;
        for (const auto& text : shell.errors) {
            if (!text.empty()) shown.push_back(text);
        }
        return shown;
    }

    struct Window {
        explicit Window(Korvane::TServerInterface& link, Korvane::ImageNumbers& numbers)
            : model(link, canvas, host, numbers) {}
        // The canvas and host stand before the model because its constructor is handed both; in
        // this order they also outlive it.
        fe_image_test::RecordingCanvas canvas;
        fe_image_test::RecordingHost host;
        Korvane::ImageWindowModel model;
    };

    // The order of the members matters: the link is built from the shell and the file, and the
    // windows from the link and the numbers, so the windows are destroyed first.
    fe_test::RecordingShell shell;
    fe_test::IniLines file;
    Korvane::TServerInterface link;
    bool connected = false;
    Korvane::ImageNumbers numbers;
    // Held by pointer so that the references given to tests and models stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<Window>> windows;
    Korvane::ImageWindowModel* active = nullptr;
    bool scriptActive = false;
    std::string second, third;
    std::vector<std::string> recorded, shown, placeholders, redisplayed;
    int logDisabled = 0, logModeRestored = 0;
    std::vector<Korvane::SaveDialog> saveDialogs;
    std::string saveFile;

private:
    Window& NewWindow() {
        windows.push_back(std::make_unique<Window>(link, numbers));
        return *windows.back();
    }
};

}  // namespace fe_tools_test
