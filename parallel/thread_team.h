#pragma once
// The worker threads of the parallel loops: created once, on first need, and kept for the
// life of the process. A thread that finishes its share watches for the next piece of work while
// the rest of that work runs and for a short while after before it sleeps: waking a sleeping
// thread (and on a virtual machine the processor it slept on) costs longer than many whole loops,
// and loops tend to come one after another.
// An idle team sleeps and costs no processor time. OMP_WAIT_POLICY=passive in the environment
// makes the threads sleep at once.

#include <cstdint>

namespace QZ_Korvcore_V3 {

// Runs work(context, 0) on the calling thread and work(context, k) on team thread k for k in
// 1 .. helpers at once, and returns when every thread that took part has returned. The same
// team thread gets the same k every time, so work split by k finds its data in the cache of the
// processor that handled it last. The work divides itself: each call takes its own pieces first,
// then those other threads have not taken yet. A team thread that comes after the work is all
// taken stays out, so a thread the system runs late delays nothing. While another thread's work
// holds the team, the calling thread does all the work alone. False when the team was not
// offered the work (no helpers, or the team busy).
bool RunWithHelpers(int helpers, void (*work)(void*, int) noexcept, void* context);

// True while every team thread is watching for work (none asleep, none made yet is not
// awake), or with `anyWatching` while one is: new work reaches it within a microsecond or so,
// and the others join as they come. Waking the threads can take longer than a whole loop, so a
// loop that waited for every thread to be up could run alone again and again while its team was
// being woken for it.
bool TeamAwake(bool anyWatching = false);

// Keeps `helpers` team threads watching for work while held (made first when missing): the
// sleeping ones are woken without waiting for them, one by the caller and the others by it, so
// the caller pays for one wake-up, not one per thread. For an operation whose loops are each too
// small to wake the team but together worth it. False, and nothing held, while the watch time
// is 0; each true is undone by one ReleaseTeam.
bool HoldTeam(int helpers);
// Wakes the sleeping team threads (the first `helpers`) the same way, without holding them: they
// watch for the watch time and sleep again if no work comes. For a loop about to share its
// pieces again after runs alone: its trial finds the team watching.
void WakeTeam(int helpers);
void ReleaseTeam();
// True while some thread holds the team.
bool TeamHeld();

// How long (nanoseconds, on the loops' clock: parallel/loop_clock.h) a team thread watches for
// new work after the last work ended before it sleeps; 0 sleeps at once.
std::int64_t TeamWatchNanoseconds();
void SetTeamWatchNanoseconds(std::int64_t nanoseconds);

}  // namespace QZ_Korvcore_V3
