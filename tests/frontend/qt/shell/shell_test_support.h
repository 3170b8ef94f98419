#pragma once
// What the main window tests share: a prompt that answers without waiting, a parameter dialog
// that confirms, a folder with an initialisation file, and the requests the server log saw.

#include <unistd.h>

#include <QAction>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/dialogs/param_form.h"
#include "frontend/core/shell/prompt.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/shell/qt_shell.h"
#include "frontend/qt/windows/small_windows.h"
#include "tests/support/run_folders.h"

namespace qt_shell_test {

using Strings = std::vector<std::string>;

class AnsweringPrompt : public Korvane::Prompt {
public:
    void Tell(const std::string& text, const std::string& caption) override { boxes.push_back(caption + ": " + text); }
    bool Confirm(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
        return ok;
    }
    // Yes/No questions: the next of `replies` (Yes when none is left); each asked one is
    // recorded with "(Cancel)" when it offered Cancel.
    Reply AskYesNo(const std::string& text, const std::string& caption, bool withCancel) override {
        questions.push_back(caption + ": " + text + (withCancel ? " (Cancel)" : ""));
        if (replies.empty()) return Reply::Yes;
        const Reply reply = replies.front();
        replies.pop_front();
        return reply;
    }
    bool Input(const std::string&, const std::string&, std::string& value) override {
        if (inputs.empty()) return false;
        value = inputs.front();
        inputs.pop_front();
        return true;
    }
    bool Choose(const std::string&, const std::string&, const std::vector<std::string>& items,
                std::string& choice) override {
        chosenFrom = items;
        return !choice.empty() && ok;
    }
    std::vector<std::string> chosenFrom;
    bool Password(std::string& password) override {
        password = "secret";
        return true;
    }
    std::vector<std::string> OpenFileNames(const std::vector<Korvane::FileFilter>&) override {
        auto files = openFiles;
        openFiles.clear();
        return files;
    }
    std::string SaveFileName(const Korvane::SaveDialog& dialog) override {
        saveDialogs.push_back(dialog);
        return saveFile;
    }

    Strings boxes;
    Strings questions;
    std::deque<Reply> replies;
    std::vector<Korvane::SaveDialog> saveDialogs;
    std::deque<std::string> inputs;
    Strings openFiles;
    std::string saveFile;
    bool ok = true;
};

class ConfirmingDialog : public Korvane::ParamViews {
public:
    bool ShowModal(Korvane::ParamForm& form) override {
        captions.push_back(form.caption);
        return true;
    }
    Strings captions;
};

// A temporary folder removed with its contents.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qt_shell_test_XXXXXX";
        path_ = std::string(mkdtemp(pattern)) + "/";
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const Strings& lines) const {
        std::ofstream file(path_ + name);
        for (const auto& line : lines) file << line << '\n';
    }

private:
    std::string path_;
};

// The shipped initialisation file with the server's host, port and start-up settings replaced.
inline Strings ShippedIni(const std::string& host, int port, const std::string& startup = "no",
                          const std::string& exename = "") {
    std::ifstream file(korv_test::DataFolder() + "Korvane.ini");
    Strings lines;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("hostname=", 0) == 0) line = "hostname=" + host;
        if (line.rfind("portnumber=", 0) == 0) line = "portnumber=" + std::to_string(port);
        if (line.rfind("timeout=", 0) == 0) line = "timeout=10";
        if (line.rfind("startup=", 0) == 0) line = "startup=" + startup;
        if (line.rfind("exename=", 0) == 0 && !exename.empty()) line = "exename=" + exename;
        lines.push_back(line);
    }
    return lines;
}

// The requests among the server log lines, in order; the log is emptied.
inline Strings TakeRequests(Strings& log) {
    Strings sent;
    for (const auto& line : log) {
        if (line.rfind(">> ", 0) == 0) sent.push_back(line.substr(3));
    }
    log.clear();
    return sent;
}

// A main window over an initialisation file in its own folder, recording the server log.
struct ShellUnderTest {
    explicit ShellUnderTest(const Strings& iniLines) {
        folder.Write("Korvane.ini", iniLines);
        KorvaneQt::MainWindowOptions options;
        options.iniFolder = folder.Path();
        options.prompt = &prompt;
        options.paramViews = &dialog;
        options.lockFolder = folder.Path();
        window = std::make_unique<KorvaneQt::MainWindow>(options);
        window->Shell().SetLogSink([this](const std::string& line) { log.push_back(line); });
        window->Shell().SetBeep([this] { ++beeps; });
        // The About window closes without its three-second show.
        window->About()->SetScheduler([](int, std::function<void()> step) { step(); });
    }
    ~ShellUnderTest() {
        // Nothing asks at the end: the windows are closed without questions.
        window.reset();
    }
    // The requests sent since the last call, in order.
    Strings Requests() { return TakeRequests(log); }
    void Trigger(const char* name) {
        QAction* action = window->Action(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    TempFolder folder;
    AnsweringPrompt prompt;
    ConfirmingDialog dialog;
    std::unique_ptr<KorvaneQt::MainWindow> window;
    Strings log;
    int beeps = 0;
};

}  // namespace qt_shell_test
