#pragma once
// Delays: sleeping ones, and busy waits for short exact pauses.

#include <cstdint>

namespace QZ_OS_Specific {

// Sleeps `seconds` whole seconds; 0 or less returns at once.
void Delay(std::int32_t seconds);

// Spins on the monotonic clock without yielding until `microseconds` have passed and returns
// the last microsecond reading (0 for a request of 0 or less).
std::int32_t MicroDelay(std::int32_t microseconds);

// MicroDelay of milliseconds × 1,000, the product taken in 64 bits; a reading beyond the
// 32-bit range gives the largest 32-bit value.
std::int32_t MilliDelay(std::int32_t milliseconds);

}  // namespace QZ_OS_Specific
