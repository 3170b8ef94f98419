/*
 * Keeps one process-wide error text and a flag, through which a failure in an OpenMP region
 * reaches the code after it.
 */
#include "core/base/error.h"

#include <omp.h>

#include <atomic>
#include <mutex>

namespace QZ_Korvcore_V3 {
namespace {
std::atomic<bool> pending{false};
std::mutex textMutex;
std::string& StoredText() {
    static std::string* text = new std::string;  // lives to process exit, also for late users
    return *text;
}
}  // namespace

// The level also counts regions run by a single thread, which omp_in_parallel would not report.
bool InParallelRegion() { return omp_get_level() > 0; }

bool DeferredErrorPending() { return pending.load(std::memory_order_acquire); }

std::string DeferredErrorText() {
    std::lock_guard<std::mutex> lock(textMutex);
    return StoredText();
}

void DeferError(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(textMutex);
        StoredText() = text;
    }
    // Set after the text, with release order, so a thread that sees the flag finds a text stored.
    pending.store(true, std::memory_order_release);
}

void RethrowDeferred() {
    if (!pending.load(std::memory_order_acquire)) return;
    if (InParallelRegion()) return;
    // Cleared before the throw, or the same error would be raised again by the next call.
    pending.store(false, std::memory_order_release);
    throw Error(DeferredErrorText());
}

}  // namespace QZ_Korvcore_V3
