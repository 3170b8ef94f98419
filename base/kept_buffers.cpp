#include "base/kept_buffers.h"

#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include "base/scratch_memory.h"

namespace QZ_Korvcore_V3 {

namespace {

// Two buffers are enough for an image that is replaced again and again (the old one is still
// alive while its successor is filled); the scratch owner's bound caps what they hold.
constexpr std::size_t kMaxKept = 2;

struct Kept {
    std::mutex mutex;
    std::deque<std::pair<void*, std::size_t>> buffers;  // oldest first
    std::size_t bytes = 0;
};

void ReleaseKept();

Kept& KeptStore() {
    // Never destroyed: images may be freed during exit.
    static Kept* kept = [] {
        RegisterScratchStore(ReleaseKept);
        return new Kept;
    }();
    return *kept;
}

void ReleaseKept() {
    std::deque<std::pair<void*, std::size_t>> buffers;
    {
        Kept& kept = KeptStore();
        const std::lock_guard lock(kept.mutex);
        buffers.swap(kept.buffers);
        CountScratchTaken(kept.bytes);
        kept.bytes = 0;
    }
    for (const auto& [mem, bytes] : buffers) std::free(mem);
}

}  // namespace

void* TakeKeptBuffer(std::size_t bytes) {
    if (bytes < kKeptBufferMin) return nullptr;
    Kept& kept = KeptStore();
    std::lock_guard lock(kept.mutex);
    for (auto it = kept.buffers.rbegin(); it != kept.buffers.rend(); ++it) {
        if (it->second != bytes) continue;
        void* mem = it->first;
        kept.bytes -= bytes;
        CountScratchTaken(bytes);
        kept.buffers.erase(std::next(it).base());
        return mem;
    }
    return nullptr;
}

void FreeOrKeepBuffer(void* mem, std::size_t bytes) {
    if (mem == nullptr) return;
    if (bytes < kKeptBufferMin || bytes > ScratchBound()) return std::free(mem);
    void* pushedOut[kMaxKept + 1] = {};
    std::size_t nPushedOut = 0;
    {
        Kept& kept = KeptStore();
        std::lock_guard lock(kept.mutex);
        kept.buffers.emplace_back(mem, bytes);
        kept.bytes += bytes;
        CountScratchKept(bytes);
        while (kept.buffers.size() > kMaxKept || kept.bytes > ScratchBound()) {
            pushedOut[nPushedOut++] = kept.buffers.front().first;
            kept.bytes -= kept.buffers.front().second;
            CountScratchTaken(kept.buffers.front().second);
            kept.buffers.pop_front();
        }
    }
    // Unmapping a large buffer takes a while: outside the lock.
    for (std::size_t i = 0; i < nPushedOut; ++i) std::free(pushedOut[i]);
}

}  // namespace QZ_Korvcore_V3
