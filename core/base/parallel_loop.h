#pragma once
// The one shape of every parallel pixel loop: a static split into one contiguous block per
// thread when `parallel` is true, a plain loop on the calling thread otherwise. Errors raised
// inside the parallel form are deferred and rethrown after the join; the plain form lets them
// leave at once.

#include <cstdint>
#include <exception>

#include <omp.h>

#include "core/base/error.h"

namespace QZ_Korvcore_V3 {

// body(begin, end) handles the elements [begin, end).
template <class RangeBody>
void ParallelRanges(bool parallel, std::int64_t n, RangeBody&& body) {
    if (n <= 0) return;
    if (!parallel) {
        body(std::int64_t{0}, n);
        return;
    }
#pragma omp parallel
    {
        const std::int64_t threads = omp_get_num_threads();
        const std::int64_t id = omp_get_thread_num();
        const std::int64_t chunk = n / threads, extra = n % threads;
        const std::int64_t begin = id * chunk + (id < extra ? id : extra);
        const std::int64_t end = begin + chunk + (id < extra ? 1 : 0);
        try {
            if (begin < end) body(begin, end);
        } catch (const std::exception& e) {
            DeferError(e.what());
        } catch (...) {
            DeferError("[ParallelRanges] unknown error");
        }
    }
    RethrowDeferred();
}

// body(i) handles element i.
template <class Body>
void ParallelFor(bool parallel, std::int64_t n, Body&& body) {
    ParallelRanges(parallel, n, [&body](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) body(i);
    });
}

}  // namespace QZ_Korvcore_V3
