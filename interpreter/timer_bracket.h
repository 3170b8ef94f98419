#pragma once
// The timer bracket that command wrappers put around each library call.

#include <cstdint>

#include "platform/timer.h"

namespace QZ_Korvcore_V3 {

// Without accumulation every bracket starts from zero, an inner one too.
void StartTimerBracket(Timer& timer, bool accumulate);
// Ends a bracket and takes the calibrated cost of an empty bracket off the elapsed ticks; a
// bracket shorter than that cost shows 0, never a wrapped-around count.
void StopTimerBracket(Timer& timer, std::int64_t overhead);

}  // namespace QZ_Korvcore_V3
