#pragma once
// The clock the parallel loops' policy and the thread team's watch read: the monotonic clock, or
// one a test puts in its place, so that a test drives the time the loops see instead of sleeping.

#include <cstdint>

namespace QZ_Korvcore_V3 {

using LoopClock = std::int64_t (*)() noexcept;

// Nanoseconds on the loops' clock.
std::int64_t LoopClockNs() noexcept;

// Makes `clock` the loops' clock (nullptr: the monotonic clock again); returns the one before.
LoopClock SetLoopClock(LoopClock clock) noexcept;

}  // namespace QZ_Korvcore_V3
