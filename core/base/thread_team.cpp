#include "core/base/thread_team.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace QZ_Korvcore_V3 {
namespace {

// No lock on the way in or out of a piece of work: a team thread enters by counting itself in
// `users_`, so a woken thread never queues behind the others for a mutex.
class Team {
public:
    void Run(int helpers, void (*work)(void*) noexcept, void* context) {
        std::unique_lock<std::mutex> owner(owner_, std::try_to_lock);
        if (helpers <= 0 || !owner.owns_lock()) {
            work(context);
            return;
        }
        Grow(helpers);
        work_ = work;
        context_ = context;
        seats_.store(helpers, std::memory_order_relaxed);
        // A thread that woke for an earlier piece of work may be counting itself in and out.
        for (int closed = kClosed; !users_.compare_exchange_weak(closed, 0, std::memory_order_acq_rel);)
            closed = kClosed;
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
        work(context);
        // All pieces are taken now: close the door and wait for those still inside.
        int users = users_.fetch_or(kClosed, std::memory_order_acq_rel) | kClosed;
        while (users != kClosed) {
            users_.wait(users, std::memory_order_acquire);
            users = users_.load(std::memory_order_acquire);
        }
    }

private:
    static constexpr int kClosed = 1 << 30;

    // Called by the owner only, before the work is published.
    void Grow(int size) {
        while (static_cast<int>(threads_.size()) < size)
            threads_.emplace_back([this, seen = generation_.load()] { Serve(seen); });
    }

    void Serve(int seen) {
        for (;;) {
            generation_.wait(seen, std::memory_order_acquire);
            seen = generation_.load(std::memory_order_acquire);
            const int place = users_.fetch_add(1, std::memory_order_acq_rel);
            if ((place & kClosed) == 0 && place < seats_.load(std::memory_order_relaxed)) work_(context_);
            if (users_.fetch_sub(1, std::memory_order_acq_rel) - 1 == kClosed) users_.notify_all();
        }
    }

    std::mutex owner_;  // one piece of work on the team at a time
    std::vector<std::thread> threads_;
    // What the woken threads only read, on a cache line apart from the count every thread
    // changes on its way in and out.
    alignas(64) std::atomic<int> generation_{0};
    std::atomic<int> seats_{0};  // team threads the current work may take
    void (*work_)(void*) noexcept = nullptr;
    void* context_ = nullptr;
    alignas(64) std::atomic<int> users_{kClosed};  // team threads inside the current work, and the closed bit
};

}  // namespace

void RunWithHelpers(int helpers, void (*work)(void*) noexcept, void* context) {
    // Never destroyed: the threads wait to process exit.
    static Team* team = new Team;
    team->Run(helpers, work, context);
}

}  // namespace QZ_Korvcore_V3
