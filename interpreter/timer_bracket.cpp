/*
 * Starts a timer, reset first unless accumulating, and on stopping deducts the overhead with a
 * floor: 50 ticks less 80 give 0.
 */
#include "interpreter/timer_bracket.h"

namespace QZ_Korvcore_V3 {

void StartTimerBracket(Timer& timer, bool accumulate) {
    if (!accumulate) timer.Reset();
    timer.Start();
}

void StopTimerBracket(Timer& timer, std::int64_t overhead) {
    timer.Stop();
    if (overhead <= 0) return;
    const auto cost = static_cast<std::uint64_t>(overhead);
    timer.elapsedTicks = timer.elapsedTicks > cost ? timer.elapsedTicks - cost : 0;
}

}  // namespace QZ_Korvcore_V3
