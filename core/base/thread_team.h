#pragma once
// The worker threads of the parallel loops: created once, on first need, and kept for the
// life of the process. They wait without spinning, so an idle team costs no processor time
// and a busy machine is not made busier by threads waiting for work.

namespace QZ_Korvcore_V3 {

// Runs work(context) on the calling thread and on up to `helpers` team threads at once, and
// returns when every thread that took part has returned. The work divides itself: each call
// takes pieces from a shared counter until none is left. A team thread that wakes after the
// work is all taken stays out, so a thread the system runs late delays nothing. While another
// thread's work holds the team, the calling thread does its work alone.
void RunWithHelpers(int helpers, void (*work)(void*) noexcept, void* context);

}  // namespace QZ_Korvcore_V3
