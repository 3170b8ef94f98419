#pragma once
// Elapsed time in ticks of the monotonic clock, and the duration text of every answer.

#include <cstdint>
#include <string>

namespace QZ_Korvcore_V3 {

// The current tick count: nanoseconds of the monotonic clock.
void GetTimeStamp(std::int64_t& stamp);

// Ticks per second, read once per process; the first read writes the frequency line.
void GetTimerFrequency(std::uint64_t& frequency);

// The console line of a tick frequency, without line end: "Timer frequency  = 1000 Mhz".
std::string TimerFrequencyLine(std::uint64_t frequency);

// A nesting elapsed-time counter. The fields are public: the workspace's timer bracket
// reads and writes them directly.
struct Timer {
    std::int64_t startStamp = 0;     // taken when the count went from 0 to 1
    std::uint64_t elapsedTicks = 0;  // accumulated by the outermost Stop
    std::uint64_t frequency = 0;     // ticks per second
    std::int32_t nestingCount = 0;   // running while above 0

    Timer();

    void Start();
    void Stop();
    void Reset();
    // While running, sets the elapsed ticks to the time since the outermost Start.
    void Update();

    // Whole microseconds and milliseconds, rounded half up; beyond the 32-bit range the
    // largest 32-bit value.
    std::int32_t MicroSeconds() const;
    std::int32_t MilliSeconds() const;

    // "1,234.567 us": seconds, milliseconds and microseconds of a tick count.
    std::string TicksToStr(std::int64_t ticks) const;
    std::string ToStr() const;
};

}  // namespace QZ_Korvcore_V3
