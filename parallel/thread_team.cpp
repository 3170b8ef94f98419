#include "parallel/thread_team.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "parallel/loop_clock.h"
#include "parallel/team_asleep.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3 {
namespace {

// OpenMP's own wait policy setting holds for the team too: "passive" never watches (a machine
// shared with other busy processes, such as a test run).
std::int64_t DefaultWatchNanoseconds() {
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    return policy != nullptr && strcasecmp(policy, "passive") == 0 ? 0 : 100000;
}

std::atomic<std::int64_t> watchNanoseconds{DefaultWatchNanoseconds()};
// Holders of the team: while any, a watching thread does not fall asleep.
std::atomic<int> holds{0};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// A team thread done with its share keeps watching while the rest of that work runs, up to this
// many watch times: the watch then counts from the end of the work, when the next loop can
// come. Counted from the end of its own share, a thread fell asleep whenever another's share
// outlasted it by the watch time; the next loop waited for its wake-up, another thread took its
// rows, and that thread's read of them from the other's cache made the next loop uneven in turn,
// loop after loop.
inline constexpr std::int64_t kMostWatchesWhileBusy = 10;

// Waits until value != old: first by watching it for up to the watch time (longer while the
// team is held; counted from when `busy` clears, for up to kMostWatchesWhileBusy watch times),
// then asleep. `sleepers` counts the threads asleep on `value`, so that a notifier can skip the
// system call when every thread is still watching. `asleepOn`, where given, holds `old` while the
// thread sleeps and -1 otherwise: unlike the count, which a thread joins before its last look
// and may leave again at once, it tells which value the thread sleeps on.
void AwaitChange(std::atomic<int>& value, int old, std::atomic<int>& sleepers,
                 const std::atomic<bool>* busy = nullptr, std::atomic<int>* asleepOn = nullptr) {
    const std::int64_t watch = watchNanoseconds.load(std::memory_order_relaxed);
    for (;;) {
        if (watch > 0) {
            const std::int64_t start = LoopClockNs();
            const std::int64_t busyUntil = start + kMostWatchesWhileBusy * watch;
            std::int64_t until = start + watch;
            for (;;) {
                for (int i = 0; i < 64; ++i) {
                    if (value.load(std::memory_order_acquire) != old) return;
                    CpuRelax();
                }
                const std::int64_t now = LoopClockNs();
                if (busy != nullptr && now < busyUntil && busy->load(std::memory_order_relaxed)) {
                    until = now + watch;
                    continue;
                }
                if (now < until) continue;
                if (holds.load(std::memory_order_relaxed) == 0) break;
                until = now + watch;
            }
        }
        // Counted before the last look, so a notifier that changed the value either sees the
        // count or this thread sees the change, and a holder that came meanwhile either sees the
        // count (and wakes it) or this thread sees the hold (all sequentially consistent).
        sleepers.fetch_add(1, std::memory_order_seq_cst);
        if (watch > 0 && holds.load(std::memory_order_seq_cst) > 0) {
            sleepers.fetch_sub(1, std::memory_order_relaxed);
            continue;
        }
        if (asleepOn != nullptr) asleepOn->store(old, std::memory_order_seq_cst);
        while (value.load(std::memory_order_seq_cst) == old) value.wait(old, std::memory_order_seq_cst);
        if (asleepOn != nullptr) asleepOn->store(-1, std::memory_order_relaxed);
        sleepers.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
}

void NotifySleepers(std::atomic<int>& value, std::atomic<int>& sleepers) {
    if (sleepers.load(std::memory_order_seq_cst) > 0) value.notify_all();
}

// No lock on the way in or out of a piece of work: a team thread enters by counting itself in
// `users_`, so a woken thread never queues behind the others for a mutex.
class Team {
public:
    bool Run(int helpers, void (*work)(void*, int) noexcept, void* context) {
        std::unique_lock<std::mutex> owner(owner_, std::try_to_lock);
        if (helpers <= 0 || !owner.owns_lock()) {
            work(context, 0);
            return false;
        }
        Grow(helpers);
        work_ = work;
        context_ = context;
        seats_.store(helpers, std::memory_order_relaxed);
        busy_.store(true, std::memory_order_relaxed);
        // A thread that woke for an earlier piece of work may be counting itself in and out.
        for (int closed = kClosed; !users_.compare_exchange_weak(closed, 0, std::memory_order_acq_rel);)
            closed = kClosed;
        // A thread still watching wakes the sleeping ones as it comes in: the system call then
        // delays none of the work. With none watching, the caller wakes one, which wakes the rest.
        wakeOthers_.store(true, std::memory_order_relaxed);
        generation_.fetch_add(1, std::memory_order_seq_cst);
        const int sleepers = generationSleepers_.load(std::memory_order_seq_cst);
        if (sleepers == 0)
            wakeOthers_.store(false, std::memory_order_relaxed);
        else if (sleepers >= size_.load(std::memory_order_relaxed))
            generation_.notify_one();
        work(context, 0);
        // All pieces are taken now: close the door and wait for those still inside.
        for (int users = users_.fetch_or(kClosed, std::memory_order_acq_rel) | kClosed; users != kClosed;
             users = users_.load(std::memory_order_acquire))
            AwaitChange(users_, users, usersSleepers_);
        busy_.store(false, std::memory_order_relaxed);
        return true;
    }

    // Wakes the sleeping threads for no work: they find the door closed and watch. Only one is
    // woken here; it wakes the rest. Skipped while another thread's work holds the team (then
    // it is awake).
    void Wake(int helpers) {
        std::unique_lock<std::mutex> owner(owner_, std::try_to_lock);
        if (helpers <= 0 || !owner.owns_lock()) return;
        Grow(helpers);
        if (generationSleepers_.load(std::memory_order_seq_cst) == 0) return;
        wakeOthers_.store(true, std::memory_order_relaxed);
        generation_.fetch_add(1, std::memory_order_seq_cst);
        generation_.notify_one();
    }

    // Every thread asleep on the latest generation: none watching, none woken and on its way.
    // Taken as the owner, so no work or wake-up changes the team while it is looked at.
    bool Asleep() {
        std::unique_lock<std::mutex> owner(owner_, std::try_to_lock);
        if (!owner.owns_lock() || !built_.load(std::memory_order_relaxed)) return false;
        const int generation = generation_.load(std::memory_order_seq_cst);
        for (const std::atomic<int>& on : asleepOn_)
            if (on.load(std::memory_order_seq_cst) != generation) return false;
        return true;
    }

    // Every thread watching, or with `anyWatching` one of them.
    bool Awake(bool anyWatching) const {
        if (!built_.load(std::memory_order_relaxed)) return false;
        const int sleepers = generationSleepers_.load(std::memory_order_relaxed);
        return sleepers == 0 || (anyWatching && sleepers < size_.load(std::memory_order_relaxed));
    }

private:
    static constexpr int kClosed = 1 << 30;

    // Called by the owner only, before the work is published.
    void Grow(int size) {
        while (static_cast<int>(threads_.size()) < size) {
            std::atomic<int>& asleepOn = asleepOn_.emplace_back(-1);
            threads_.emplace_back(
                [this, seat = static_cast<int>(threads_.size()) + 1, seen = generation_.load(), &asleepOn] {
                    Serve(seat, seen, asleepOn);
                });
        }
        size_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
        built_.store(true, std::memory_order_relaxed);
    }

    void Serve(int seat, int seen, std::atomic<int>& asleepOn) {
        for (;;) {
            AwaitChange(generation_, seen, generationSleepers_, &busy_, &asleepOn);
            // The generation first, then the request to wake the others: a thread that took a
            // new generation as seen without looking for its request would never pass it on,
            // and a sleeping thread the work counted on would sleep through it.
            seen = generation_.load(std::memory_order_acquire);
            if (wakeOthers_.load(std::memory_order_relaxed) && wakeOthers_.exchange(false, std::memory_order_relaxed))
                NotifySleepers(generation_, generationSleepers_);
            const int place = users_.fetch_add(1, std::memory_order_acq_rel);
            if ((place & kClosed) == 0 && seat <= seats_.load(std::memory_order_relaxed)) work_(context_, seat);
            users_.fetch_sub(1, std::memory_order_seq_cst);
            NotifySleepers(users_, usersSleepers_);
        }
    }

    std::mutex owner_;  // one piece of work on the team at a time
    std::vector<std::thread> threads_;
    std::deque<std::atomic<int>> asleepOn_;  // per thread: the generation it sleeps on, or -1
    std::atomic<bool> built_{false};
    std::atomic<int> size_{0};
    // What the woken threads only read, on a cache line apart from the count every thread
    // changes on its way in and out.
    alignas(64) std::atomic<int> generation_{0};
    std::atomic<int> seats_{0};  // team threads the current work may take
    void (*work_)(void*, int) noexcept = nullptr;
    void* context_ = nullptr;
    std::atomic<bool> wakeOthers_{false};  // the thread a wake-up reaches wakes the others
    std::atomic<bool> busy_{false};  // from the work's start until its last thread is out
    alignas(64) std::atomic<int> users_{kClosed};  // team threads inside the current work, and the closed bit
    alignas(64) std::atomic<int> generationSleepers_{0};
    std::atomic<int> usersSleepers_{0};
};

Team& TheTeam() {
    // Never destroyed: the threads wait to process exit.
    static Team* team = new Team;
    return *team;
}

}  // namespace

bool RunWithHelpers(int helpers, void (*work)(void*, int) noexcept, void* context) {
    return TheTeam().Run(helpers, work, context);
}

bool TeamAwake(bool anyWatching) { return TheTeam().Awake(anyWatching); }

bool TeamAsleep() { return TheTeam().Asleep(); }

bool HoldTeam(int helpers) {
    if (watchNanoseconds.load(std::memory_order_relaxed) == 0) return false;
    holds.fetch_add(1, std::memory_order_seq_cst);
    TheTeam().Wake(helpers);
    return true;
}

void WakeTeam(int helpers) {
    if (watchNanoseconds.load(std::memory_order_relaxed) > 0) TheTeam().Wake(helpers);
}

void ReleaseTeam() { holds.fetch_sub(1, std::memory_order_relaxed); }

bool TeamHeld() { return holds.load(std::memory_order_relaxed) > 0; }

std::int64_t TeamWatchNanoseconds() { return watchNanoseconds.load(); }
void SetTeamWatchNanoseconds(std::int64_t nanoseconds) {
    watchNanoseconds.store(std::max<std::int64_t>(nanoseconds, 0));
}

}  // namespace QZ_Korvcore_V3
