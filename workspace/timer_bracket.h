#pragma once
// The timer bracket that command wrappers put around each library call.

#include <cstdint>

#include "platform/timer.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Without accumulation every bracket starts from zero, an inner one too.
void StartTimerBracket(Timer& timer, bool accumulate);
// Ends a bracket and takes the calibrated cost of an empty bracket off the elapsed ticks; a
// bracket shorter than that cost shows 0, never a wrapped-around count.
void StopTimerBracket(Timer& timer, std::int64_t overhead);
// Ends a bracket whose work failed: the nesting count goes back as Stop would take it, the
// elapsed ticks stay as they were. A failed request so never leaves the timer running.
void CancelTimerBracket(Timer& timer);

// The workspace's timer bracket over one scope: started on construction, stopped on
// destruction; when the scope is left by an exception the bracket is cancelled instead, so the
// answers that follow show what they would have shown had the failed call not been timed.
class TimerBracket {
public:
    explicit TimerBracket(KorvsysCmdInt& ws);
    ~TimerBracket();
    TimerBracket(const TimerBracket&) = delete;
    TimerBracket& operator=(const TimerBracket&) = delete;

private:
    KorvsysCmdInt& ws;
    int exceptionsOnEntry;
};

}  // namespace QZ_Korvcore_V3
