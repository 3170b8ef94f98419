/*
 * Holds one process-wide function pointer that LoopClockNs calls for the time; SetLoopClock swaps
 * it atomically and returns the previous one, so a caller can restore it later.
 */
#include "parallel/loop_clock.h"

#include <atomic>

#include "platform/timer.h"

namespace QZ_Korvcore_V3 {

namespace {

std::int64_t MonotonicNs() noexcept {
    std::int64_t stamp = 0;
    GetTimeStamp(stamp);
    return stamp;
}

std::atomic<LoopClock> loopClock{&MonotonicNs};

}  // namespace

std::int64_t LoopClockNs() noexcept { return loopClock.load(std::memory_order_relaxed)(); }

LoopClock SetLoopClock(LoopClock clock) noexcept {
    return loopClock.exchange(clock != nullptr ? clock : &MonotonicNs, std::memory_order_relaxed);
}

}  // namespace QZ_Korvcore_V3
