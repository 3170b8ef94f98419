#pragma once
// The loops' clock in every test of the program: it starts at the monotonic clock's time and
// moves only when a test or a piece moves it, so the times the loops' policy and the team's watch
// see are the tests' own, and no test waits for real time to pass.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "parallel/loop_clock.h"

namespace korv_test {

inline std::atomic<std::int64_t> testClockNs{0};
inline std::int64_t TestClockNow() noexcept { return testClockNs.load(); }
// Moves the tests' clock on by ns.
inline void Advance(std::int64_t ns) { testClockNs.fetch_add(ns); }

class TestClock : public testing::Environment {
public:
    void SetUp() override {
        testClockNs.store(QZ_Korvcore_V3::LoopClockNs());
        QZ_Korvcore_V3::SetLoopClock(TestClockNow);
    }
    void TearDown() override { QZ_Korvcore_V3::SetLoopClock(nullptr); }
};
inline testing::Environment* const kTestClock = testing::AddGlobalTestEnvironment(new TestClock);

}  // namespace korv_test
