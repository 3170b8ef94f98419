/*
 * Measures elapsed time in clock ticks and turns it into whole units or text. Ticks come from the
 * monotonic clock, or from the time of day when that cannot be read, and one cached frequency
 * fixes their unit for the process. A Timer copies that frequency when it is built, collects ticks
 * between its outermost Start and Stop, and scales them only when it is read.
 */
#include "platform/timer.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>

namespace QZ_Korvcore_V3 {
namespace {

constexpr std::uint64_t kMonotonicFrequency = 1000000000;  // nanoseconds
constexpr std::uint64_t kFallbackFrequency = 1000000;      // microseconds of the time of day

// Zero means not yet probed; neither real frequency is zero.
std::uint64_t cachedFrequency = 0;

bool ReadMonotonic(std::int64_t& nanoseconds) {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    // The cast comes first so that the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    nanoseconds = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return true;
}

// Elapsed ticks scaled by `unitsPerSecond`, rounded half up, in double precision.
double ScaledTicks(std::uint64_t ticks, std::uint64_t frequency, double unitsPerSecond) {
    // The 0.5 rounds only together with the caller's truncation: 1500 ticks at 1 GHz are 1.5 us,
    // become 2.0 here and 2 after the cast.
    return static_cast<double>(ticks) * unitsPerSecond / static_cast<double>(frequency) + 0.5;
}

std::int32_t SaturatedInt32(double v) {
    // The test comes before the cast because converting a double outside the integer's range is
    // undefined.
    if (!(v < 2147483647.0)) return std::numeric_limits<std::int32_t>::max();  // NaN too
    return static_cast<std::int32_t>(v);
}

std::uint64_t SaturatedUint64(double v) {
    // The limit is 2^64, which a double holds exactly; the largest 64-bit value itself would be
    // rounded up to it.
    if (!(v < 18446744073709551616.0)) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

}  // namespace

void GetTimeStamp(std::int64_t& stamp) {
    if (ReadMonotonic(stamp)) return;
    // No monotonic clock: microseconds of the time of day, in the ticks the frequency names.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t micro = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
    std::uint64_t frequency = 0;
    GetTimerFrequency(frequency);
    // The factor is 1 with the microsecond frequency, and 1000 when the first probe found the
    // monotonic clock but this reading failed, so stamps keep the unit of the cached frequency.
    stamp = micro * static_cast<std::int64_t>(frequency / kFallbackFrequency);
}

std::string TimerFrequencyLine(std::uint64_t frequency) {
    std::ostringstream line;
    line << "Timer frequency  = "
         << static_cast<double>(static_cast<float>(frequency)) / 1000000.0 << " Mhz";
    return line.str();
}

void GetTimerFrequency(std::uint64_t& frequency) {
    if (cachedFrequency == 0) {
        std::int64_t probe = 0;
        // Only the success of the reading matters; the probed time is dropped.
        cachedFrequency = ReadMonotonic(probe) ? kMonotonicFrequency : kFallbackFrequency;
        std::cout << TimerFrequencyLine(cachedFrequency) << std::endl;
    }
    frequency = cachedFrequency;
}

Timer::Timer() { GetTimerFrequency(frequency); }

void Timer::Start() {
    if (nestingCount++ == 0) GetTimeStamp(startStamp);
}

void Timer::Stop() {
    // Compares the count before the decrement: after Start, Start, the first Stop sees 2 and only
    // lowers it, the second sees 1 and adds the time.
    if (nestingCount-- == 1) {
        std::int64_t now = 0;
        GetTimeStamp(now);
        elapsedTicks += static_cast<std::uint64_t>(now - startStamp);
    }
}

void Timer::Reset() {
    // A running timer is also stopped by this, since the nesting count goes back to 0.
    elapsedTicks = 0;
    nestingCount = 0;
}

void Timer::Update() {
    if (nestingCount < 1) return;
    std::int64_t now = 0;
    GetTimeStamp(now);
    elapsedTicks = static_cast<std::uint64_t>(now - startStamp);
}

std::int32_t Timer::MicroSeconds() const {
    return SaturatedInt32(ScaledTicks(elapsedTicks, frequency, 1000000.0));
}

std::int32_t Timer::MilliSeconds() const {
    return SaturatedInt32(ScaledTicks(elapsedTicks, frequency, 1000.0));
}

std::string Timer::TicksToStr(std::int64_t ticks) const {
    const std::uint64_t u = SaturatedUint64(ScaledTicks(static_cast<std::uint64_t>(ticks), frequency, 1000000.0));
    const std::uint64_t s = u / 1000000, m = (u / 1000) % 1000, r = u % 1000;
    std::string text;
    char group[32];
    // Only the first group printed goes without leading zeros: 7 us gives "7 us", 5042 us "5.042
    // us" and 2000007 us "2,000.007 us".
    if (s > 0) {
        std::snprintf(group, sizeof group, "%llu,", static_cast<unsigned long long>(s));
        text += group;
    }
    if (s > 0 || m > 0) {
        std::snprintf(group, sizeof group, text.empty() ? "%llu." : "%.3llu.", static_cast<unsigned long long>(m));
        text += group;
    }
    std::snprintf(group, sizeof group, text.empty() ? "%llu us" : "%.3llu us", static_cast<unsigned long long>(r));
    return text + group;
}

std::string Timer::ToStr() const { return TicksToStr(static_cast<std::int64_t>(elapsedTicks)); }

}  // namespace QZ_Korvcore_V3
