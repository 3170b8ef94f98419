/*
 * Times a scope: the timer starts on entry and, on exit, is stopped less the overhead or, after a
 * new exception, merely has its nesting undone.
 */
#include "workspace/timer_bracket.h"

#include <exception>

#include "workspace/korvsys_cmd_int.h"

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

void CancelTimerBracket(Timer& timer) { --timer.nestingCount; }

TimerBracket::TimerBracket(KorvsysCmdInt& ws) : ws(ws), exceptionsOnEntry(std::uncaught_exceptions()) {
    ws.StartTimer();
}

TimerBracket::~TimerBracket() {
    // Comparing counts lets a bracket opened during unwinding, with 1 on entry and 1 on exit,
    // still stop normally.
    if (std::uncaught_exceptions() > exceptionsOnEntry) {
        ws.CancelTimer();
    } else {
        ws.StopTimer();
    }
}

}  // namespace QZ_Korvcore_V3
