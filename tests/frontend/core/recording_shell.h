/*
 * Stands in for the front end's shell in tests: most overrides turn a call into a pair of kind and
 * text, which Add appends to the public event list in call order. Status and error texts are also
 * kept in lists of their own, while server log lines go to their own list alone and leave no
 * event. Code under test calls through Korvane::Shell, and the test then reads the lists, or asks
 * Of for one kind. Nothing here is ever cleared, so a test that reuses a shell must clear what it
 * compares.
 */
#pragma once
// A shell that records what the front end's core shows, in one list of events, and never
// waits.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/shell/shell.h"

namespace fe_test {

class RecordingShell : public Korvane::Shell {
public:
    void ShowExecTime(const std::string& text) override { Add("time", text); }
    void ShowStatus(const std::string& text) override {
        statuses.push_back(text);
        Add("status", text);
    }
    void ShowError(const std::string& text) override {
        errors.push_back(text);
        Add("error", text);
    }
    void BeginBusy(bool clear) override {
        ++depth;
        Add("busy", clear ? "clear" : "keep");
    }
    void EndBusy() override {
        --depth;
        Add("idle", "");
    }
    void MessageBox(const std::string& text, const std::string& caption) override { Add("box", caption + ": " + text); }
    void LogServerLine(const std::string& line) override { log.push_back(line); }
    void StopContinuousMode() override { Add("stop-continuous", ""); }
    void ShowServerInfo(const std::string& text) override { Add("about", text); }
    void BringMainWindowForward() override { Add("forward", ""); }
    void Sleep(int milliseconds) override { Add("sleep", std::to_string(milliseconds)); }
    // A picture of 2 rows and 3 columns for every file.
    void ReadPictureFile(const std::string& fileName, int& height, int& width,
                         std::vector<std::int32_t>& pixels) override {
        Add("picture", fileName);
        height = 2;
        width = 3;
        // Six values, to match the 2 times 3 reported above; a change of either size needs a new
        // list.
        pixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    }

    // The events of one kind, in order.
    std::vector<std::string> Of(const std::string& kind) const {
        std::vector<std::string> found;
        for (const auto& [k, text] : events) {
            if (k == kind) found.push_back(text);
        }
        return found;
    }

    std::vector<std::pair<std::string, std::string>> events;
    std::vector<std::string> statuses, errors, log;
    // Back at 0 when BeginBusy and EndBusy calls balance, and negative after an extra EndBusy.
    int depth = 0;

private:
    void Add(const char* kind, const std::string& text) { events.emplace_back(kind, text); }
};

}  // namespace fe_test
