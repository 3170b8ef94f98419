#pragma once
// The thread team's exact state, for a caller that must know it (a test of the loops' policy).
// The policy reads TeamAwake (parallel/thread_team.h) on every loop instead: it takes no lock, and
// a stale answer there only costs one run in the other form.

namespace QZ_Korvcore_V3 {

// True while the team is made and every one of its threads sleeps on the last work or wake-up,
// none woken and still on its way back. TeamAwake's count can take such a thread for a sleeper:
// a thread counts itself before its last look for work, and leaves the count again when that
// look finds some. False while work or a wake-up is under way.
bool TeamAsleep();

}  // namespace QZ_Korvcore_V3
