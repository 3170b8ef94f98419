/*
 * Keeps one object per slot between calls, together with a running byte count that separately
 * registered stores add to as well. A taker empties the slot with Take and fills it again with
 * Keep, while Release may empty it from another thread. The registry mutex guards the lists of
 * slots and stores, and a flag in each slot guards its object. Keep holds the bound against a
 * single object, ReleaseScratchAboveBound against the total.
 */
#include "base/scratch_memory.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace QZ_Korvcore_V3 {

namespace {

// A bound above any one store's working set (the label memory of a large labelling, a kept
// 64 MiB image or two), well below what a request that keeps the process busy would miss.
constexpr std::size_t kDefaultBound = std::size_t{256} << 20;

std::atomic<std::size_t> bound{kDefaultBound};
// Signed, because counts in and out from several threads may be seen in an order that dips below
// zero; ScratchBytes then reports 0.
std::atomic<std::int64_t> total{0};
std::atomic<int> unwrittenFill{-1};

}  // namespace

struct scratch_detail::Slot::State {
    std::atomic_flag locked;
    void* object = nullptr;
    std::size_t bytes = 0;
    void (*destroy)(void*);

    explicit State(void (*d)(void*)) : destroy(d) {}

    // The object and its bytes, taken out under the lock.
    std::pair<void*, std::size_t> Exchange(void* newObject, std::size_t newBytes) {
        // Spinning is enough here, as the holder only swaps two fields. Acquire and release make
        // the object's contents visible to the thread that takes it next.
        while (locked.test_and_set(std::memory_order_acquire)) {
        }
        const std::pair<void*, std::size_t> old{object, bytes};
        object = newObject;
        bytes = newBytes;
        locked.clear(std::memory_order_release);
        return old;
    }
};

namespace {

// The registered slots and stores. Never destroyed: threads that end during the process's exit
// still unregister their slots.
struct Registry {
    std::mutex mutex;
    std::vector<scratch_detail::Slot*> slots;
    std::vector<void (*)()> stores;

    static Registry& Get() {
        static Registry* registry = new Registry;
        return *registry;
    }
};

}  // namespace

scratch_detail::Slot::Slot(void (*destroy)(void*)) : state_(new State(destroy)) {
    Registry& r = Registry::Get();
    const std::lock_guard lock(r.mutex);
    r.slots.push_back(this);
}

scratch_detail::Slot::~Slot() {
    {
        Registry& r = Registry::Get();
        const std::lock_guard lock(r.mutex);
        // Unlisting comes first and waits for a running ReleaseScratch, so no walk can still reach
        // state_ when it is deleted.
        std::erase(r.slots, this);
    }
    Release();
    delete state_;
}

void* scratch_detail::Slot::Take() {
    const auto [object, bytes] = state_->Exchange(nullptr, 0);
    if (object != nullptr) CountScratchTaken(bytes);
    return object;
}

void scratch_detail::Slot::Keep(void* object, std::size_t bytes) {
    if (bytes > ScratchBound()) return state_->destroy(object);
    // Counted in before the swap: once the object is in the slot, another thread may release it
    // and count it out.
    CountScratchKept(bytes);
    const auto [old, oldBytes] = state_->Exchange(object, bytes);
    // An object is already there when two leases of one kind overlapped in a thread: the inner one
    // handed back first, and the outer one now displaces its object.
    if (old != nullptr) {
        CountScratchTaken(oldBytes);
        state_->destroy(old);
    }
}

void scratch_detail::Slot::Release() {
    const auto [object, bytes] = state_->Exchange(nullptr, 0);
    if (object == nullptr) return;
    CountScratchTaken(bytes);
    state_->destroy(object);
}

std::size_t ScratchBound() { return bound.load(std::memory_order_relaxed); }
void SetScratchBound(std::size_t bytes) { bound.store(bytes, std::memory_order_relaxed); }

std::size_t ScratchBytes() {
    return static_cast<std::size_t>(std::max<std::int64_t>(total.load(std::memory_order_relaxed), 0));
}

void ReleaseScratch() {
    Registry& r = Registry::Get();
    // Held during the whole walk and not recursive, so nothing called from here may register a
    // store or create or destroy a slot.
    const std::lock_guard lock(r.mutex);
    for (scratch_detail::Slot* slot : r.slots) slot->Release();
    for (void (*release)() : r.stores) release();
}

void ReleaseScratchAboveBound() {
    if (ScratchBytes() > ScratchBound()) ReleaseScratch();
}

void RegisterScratchStore(void (*release)()) {
    Registry& r = Registry::Get();
    const std::lock_guard lock(r.mutex);
    r.stores.push_back(release);
}

void CountScratchKept(std::size_t bytes) {
    total.fetch_add(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
}
void CountScratchTaken(std::size_t bytes) {
    total.fetch_sub(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
}

// Only the low eight bits count: 300 is stored as 44, and any negative value as -1.
void SetUnwrittenFill(int byte) { unwrittenFill.store(byte < 0 ? -1 : (byte & 0xFF), std::memory_order_relaxed); }
int UnwrittenFill() { return unwrittenFill.load(std::memory_order_relaxed); }

}  // namespace QZ_Korvcore_V3
