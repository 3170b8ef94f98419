#include "base/error.h"

#include <omp.h>

#include <atomic>
#include <mutex>

namespace QZ_Korvcore_V3 {

struct DeferredSlot {
    std::atomic<bool> pending{false};
    std::mutex mutex;  // guards error and text: stores from several threads must not interleave
    std::exception_ptr error;
    std::string text;
};

namespace {
thread_local DeferredSlot* current = nullptr;
// Scopes of parallel-loop work open on this thread: their pieces defer errors as they would
// in an OpenMP region, without paying for opening one (microseconds each time).
thread_local int loopWork = 0;

// The slot of the operations this thread opens itself.
DeferredSlot& Home() {
    thread_local DeferredSlot home;
    return home;
}

// Regions opened with a bare OpenMP pragma do not hand their slot to their threads; the
// threads other than the opening one defer here, and the opener collects it afterwards.
DeferredSlot& Shared() {
    static DeferredSlot* shared = new DeferredSlot;  // lives to process exit, also for late users
    return *shared;
}

// In a team the thread numbered 0 is the thread that met the construct, so a thread numbered
// 0 at every level is the one that runs the code outside all regions.
bool IsOutermostThread() {
    for (int level = omp_get_level(); level > 0; --level)
        if (omp_get_ancestor_thread_num(level) != 0) return false;
    return true;
}

DeferredSlot& Effective() {
    if (current != nullptr) return *current;
    return IsOutermostThread() ? Home() : Shared();
}

void StoreDeferred(DeferredSlot& slot, std::exception_ptr error, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.error = std::move(error);
        slot.text = text;
    }
    slot.pending.store(true, std::memory_order_release);
}

std::string TextOf(DeferredSlot& slot) {
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.text;
}
}  // namespace

bool InParallelRegion() { return loopWork > 0 || omp_get_level() > 0; }

DeferredSlot* CurrentDeferredSlot() { return &Effective(); }

DeferredSlotScope::DeferredSlotScope(DeferredSlot* slot) : saved_(current) {
    current = slot;
    ++loopWork;
}

DeferredSlotScope::~DeferredSlotScope() {
    current = saved_;
    --loopWork;
}

bool DeferredErrorPending() {
    return Effective().pending.load(std::memory_order_acquire) ||
           Shared().pending.load(std::memory_order_acquire);
}

std::string DeferredErrorText() {
    DeferredSlot& own = Effective();
    if (!own.pending.load(std::memory_order_acquire) && Shared().pending.load(std::memory_order_acquire))
        return TextOf(Shared());
    std::string text = TextOf(own);
    return text.empty() && &own != &Shared() ? TextOf(Shared()) : text;
}

void DeferError(std::exception_ptr error, const std::string& text) { StoreDeferred(Effective(), std::move(error), text); }

void DeferCurrentException() {
    std::string text = "[ParallelRanges] unknown error";
    try {
        throw;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    DeferError(std::current_exception(), text);
}

void DeferError(const std::string& text) { DeferError(std::make_exception_ptr(Error(text)), text); }

void RethrowDeferred() {
    DeferredSlot& own = Effective();
    DeferredSlot& shared = Shared();
    const bool ownPending = own.pending.load(std::memory_order_acquire);
    if (!ownPending && !shared.pending.load(std::memory_order_acquire)) return;
    if (InParallelRegion()) return;
    // One error per region: a bare region may have left one in both slots.
    DeferredSlot& slot = ownPending ? own : shared;
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        error = std::exchange(slot.error, nullptr);
        if (!error) error = std::make_exception_ptr(Error(slot.text));
    }
    own.pending.store(false, std::memory_order_release);
    shared.pending.store(false, std::memory_order_release);
    std::rethrow_exception(error);
}

}  // namespace QZ_Korvcore_V3
