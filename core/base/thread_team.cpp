#include "core/base/thread_team.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace QZ_Korvcore_V3 {
namespace {

class Team {
public:
    void Run(int helpers, void (*work)(void*) noexcept, void* context) {
        std::unique_lock<std::mutex> owner(owner_, std::try_to_lock);
        if (helpers <= 0 || !owner.owns_lock()) {
            work(context);
            return;
        }
        Grow(helpers);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work_ = work;
            context_ = context;
            seats_ = helpers;
            ++generation_;
        }
        wake_.notify_all();
        work(context);
        // All pieces are taken now: close the door and wait for those still inside.
        std::unique_lock<std::mutex> lock(mutex_);
        work_ = nullptr;
        seats_ = 0;
        done_.wait(lock, [this] { return active_ == 0; });
    }

private:
    // Called by the owner only, before the work is published.
    void Grow(int size) {
        std::uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            generation = generation_;
        }
        while (static_cast<int>(threads_.size()) < size)
            threads_.emplace_back([this, generation] { Serve(generation); });
    }

    void Serve(std::uint64_t seen) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            if (work_ == nullptr || seats_ == 0) continue;
            --seats_;
            ++active_;
            void (*work)(void*) noexcept = work_;
            void* context = context_;
            lock.unlock();
            work(context);
            lock.lock();
            if (--active_ == 0 && work_ == nullptr) done_.notify_one();
        }
    }

    std::mutex owner_;  // one piece of work on the team at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    void (*work_)(void*) noexcept = nullptr;
    void* context_ = nullptr;
    std::uint64_t generation_ = 0;
    int seats_ = 0;   // team threads that may still join the current work
    int active_ = 0;  // team threads inside it
};

}  // namespace

void RunWithHelpers(int helpers, void (*work)(void*) noexcept, void* context) {
    // Never destroyed: the threads wait to process exit.
    static Team* team = new Team;
    team->Run(helpers, work, context);
}

}  // namespace QZ_Korvcore_V3
