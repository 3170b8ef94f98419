/*
 * Plays both the main window and the request link for the class windows' models, so that a test
 * can script what they get and check what they did. Requests() returns the object itself, which is
 * why requests, pictures and displays land in the same list. A test first sets the answers,
 * failures, files or replies, then runs a model, then reads the list with Take, which empties it.
 * File dialogs, questions and errors are kept apart from that list and pile up over the whole
 * test.
 */
#pragma once
// A desktop for the class windows' models: a recording shell, a fake request link (answers by
// request or first word, failures named), an initialisation file of the test's own, and a
// record of what was asked of the main window, all in one list of lines in the order they came.

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/core/classify/class_desktop.h"
#include "frontend/core/link/server_interface.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace fe_classify_test {

using Strings = std::vector<std::string>;

// The shell, the link and the initialisation file are handed out as references into this object,
// so it must outlive the models that use them.
class FakeClassDesktop : public Korvane::ClassDesktop, public Korvane::RequestLink {
public:
    explicit FakeClassDesktop(const Strings& iniLines = {}) : file(iniLines) {}

    // --- RequestLink
    std::string Ask(const std::string& request) override {
        // Recorded before the failure check, so a refused request still shows up in Take.
        lines.push_back(request);
        shownTime = "time of " + request;
        // The whole text must match. A failing request neither calls onRequest nor uses up a
        // queued answer.
        if (failing.contains(request)) throw Korvane::EServerInterface("[" + request + "] failed", true);
        // Runs before the lookups, so the hook can still set the answer to this very request.
        if (onRequest) onRequest(request);
        const auto queued = queues.find(request.substr(0, request.find(' ')));
        // A used up queue falls through to the table instead of failing.
        if (queued != queues.end() && !queued->second.empty()) {
            std::string answer = queued->second.front();
            queued->second.pop_front();
            return answer;
        }
        // The full request wins over its first word, so one set can answer differently from the
        // rest.
        const auto exact = answers.find(request);
        if (exact != answers.end()) return exact->second;
        const auto byWord = answers.find(request.substr(0, request.find(' ')));
        // A request without an entry succeeds with an empty answer, which is enough for commands
        // such as cis_create.
        return byWord == answers.end() ? std::string() : byWord->second;
    }

    // --- ClassDesktop
    Korvane::Shell& GetShell() override { return shell; }
    Korvane::RequestLink& Requests() override { return *this; }
    Korvane::TInitFile& Ini() override { return file.Ini(); }
    std::string SecondImageName() override { return second; }
    Korvane::Picture DisplayPicture(const std::string& imageName, std::int32_t height, std::int32_t width) override {
        lines.push_back("picture " + imageName + " " + std::to_string(height) + "x" + std::to_string(width));
        return Korvane::BlankPicture(height, width, 0xff808080u);
    }
    void DisplayImage(const std::string& imageName, bool activate) override {
        lines.push_back("display " + imageName + (activate ? " activated" : ""));
    }
    int ReduceFactorOf(const std::string& imageName) override {
        const auto found = reduceFactors.find(imageName);
        return found == reduceFactors.end() ? 0 : found->second;
    }
    void SetReduceFactor(const std::string& imageName, int reduceFactor) override {
        // Only recorded: ReduceFactorOf keeps returning what the test put in reduceFactors, or 0.
        lines.push_back("reduce " + imageName + " " + std::to_string(reduceFactor));
    }
    std::string SaveFileName(const Korvane::SaveDialog& dialog) override {
        saveDialogs.push_back(dialog);
        return saveFile;
    }
    std::vector<std::string> OpenFileNames(const std::vector<Korvane::FileFilter>& filters,
                                           const std::string& fileName) override {
        openDialogs.push_back({filters, fileName});
        // Left empty, this acts as a cancelled dialog.
        return openFiles;
    }
    Korvane::EditorPrompts::Answer Confirm(const std::string& question, bool offerCancel) override {
        // The suffix lets a test see from the text alone whether Cancel was offered.
        questions.push_back(question + (offerCancel ? " (Cancel)" : ""));
        // Without a scripted reply each question is answered Yes; scripted ones are used up in
        // order.
        if (replies.empty()) return Korvane::EditorPrompts::Answer::Yes;
        const auto reply = replies.front();
        replies.pop_front();
        return reply;
    }
    std::string ShownExecTime() override { return shownTime; }
    bool ServerOnThisMachine() override { return local; }
    void ProcessEvents() override {
        ++pumps;
        if (onPump) onPump();
    }

    // The lines since the last call.
    Strings Take() {
        Strings taken = lines;
        lines.clear();
        return taken;
    }
    // The errors shown, without the emptying of the panel.
    Strings Errors() const {
        // Reads without clearing, so a later call returns the earlier errors again.
        Strings shown;
        for (const auto& text : shell.errors) {
            if (!text.empty()) shown.push_back(text);
        }
        return shown;
    }

    fe_test::RecordingShell shell;
    fe_test::IniLines file;
    std::map<std::string, std::string> answers;
    // Answers given in turn to requests of one first word, before the table's.
    std::map<std::string, std::deque<std::string>> queues;
    // Whole request texts, in force until the test removes them.
    std::set<std::string> failing;
    std::function<void(const std::string&)> onRequest;
    std::function<void()> onPump;
    Strings lines;
    // Overwritten by each request, including a refused one.
    std::string shownTime;
    std::string second;
    std::map<std::string, int> reduceFactors;
    std::vector<Korvane::SaveDialog> saveDialogs;
    std::string saveFile;
    std::vector<std::pair<std::vector<Korvane::FileFilter>, std::string>> openDialogs;
    Strings openFiles;
    Strings questions;
    std::deque<Korvane::EditorPrompts::Answer> replies;
    bool local = true;
    int pumps = 0;
};

}  // namespace fe_classify_test
