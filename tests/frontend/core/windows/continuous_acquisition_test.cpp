// The continuous acquisition loop: what it asks of the main window, in order, on each way out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/core/windows/small_windows.h"

namespace {

using Strings = std::vector<std::string>;

// Records every call; the Stop button is pressed after `stopAfter` snapshots, the active child
// stops being an image after `imageFor` checks, and snapshot number `failAt` raises.
class ScriptedAcquisition : public Korvane::ContinuousAcquisition {
public:
    void ShowWindow() override { calls.push_back("show"); }
    void HideWindow() override { calls.push_back("hide"); }
    void LockMenus() override { calls.push_back("lock"); }
    void UnlockMenus() override { calls.push_back("unlock"); }
    void Snapshot() override {
        ++snapshots;
        calls.push_back("snapshot");
        // The call is recorded before it raises, so a failed snapshot still appears in the
        // expected lists.
        if (snapshots == failAt) throw std::runtime_error("no camera");
    }
    int SetImageCreation(int index) override {
        calls.push_back("creation " + std::to_string(index));
        // The previous value is handed back so that the loop can restore it on the way out.
        const int previous = creation;
        creation = index;
        return previous;
    }
    // The count goes up after the comparison: with imageFor = 1 the first check succeeds and the
    // second fails.
    bool ActiveChildIsImage() override { return imageChecks++ < imageFor; }
    int StopRequested() override { return stopped || snapshots >= stopAfter ? -1 : 0; }
    void PressStop() override {
        calls.push_back("press stop");
        stopped = true;
    }

    // The value 1000 is out of reach for these runs, and failAt = 0 never matches, as counting
    // starts at 1. Each case thus has one way to end.
    int stopAfter = 1000, imageFor = 1000, failAt = 0;
    int snapshots = 0, imageChecks = 0, creation = 0;
    bool stopped = false;
    Strings calls;
};

TEST(ContinuousAcquisition, EveryWayOutHidesUnlocksAndRestores) {
    struct Case {
        const char* name;
        int stopAfter, imageFor, failAt;
        Strings calls;
        bool raises;
    };
    // The first snapshot comes before the creation setting changes, so every run that gets past it
    // begins like this.
    const Strings start = {"show", "lock", "snapshot", "creation 1"};
    auto with = [&](Strings tail) {
        Strings all = start;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // If the first snapshot raises, the creation setting was never changed, so no "creation 0" may
    // follow. With failAt = 3, two snapshots of the loop are listed after the one in the common
    // start, and the second raises.
    const Case cases[] = {
        {"stop after three snapshots", 3, 1000, 0,
         with({"snapshot", "snapshot", "unlock", "creation 0", "hide"}), false},
        {"a non-image child presses stop", 1000, 1, 0,
         with({"snapshot", "press stop", "unlock", "creation 0", "hide"}), false},
        {"the first snapshot fails before the creation changes", 1000, 1000, 1,
         {"show", "lock", "snapshot", "unlock", "hide"}, true},
        {"a snapshot in the loop fails", 1000, 1000, 3,
         with({"snapshot", "snapshot", "unlock", "creation 0", "hide"}), true},
    };
    for (const auto& c : cases) {
        ScriptedAcquisition views;
        views.stopAfter = c.stopAfter;
        views.imageFor = c.imageFor;
        views.failAt = c.failAt;
        if (c.raises) {
            EXPECT_THROW(Korvane::RunContinuousAcquisition(views), std::runtime_error) << c.name;
        } else {
            Korvane::RunContinuousAcquisition(views);
        }
        // Checked after a throw as well: the cleanup must be complete by the time the exception
        // reaches the caller.
        EXPECT_EQ(views.calls, c.calls) << c.name;
        EXPECT_EQ(views.creation, 0) << c.name;
    }
}

}  // namespace
