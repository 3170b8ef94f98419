#include "base/random.h"

#include <atomic>
#include <cstdint>

namespace QZ_Util {

namespace {
std::atomic<std::uint32_t> randomState{1};

int NextRandom() {
    std::uint32_t state = randomState.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = NextRandomState(state);  // unsigned: wraps modulo 2^32 by definition
    } while (!randomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return RandomNumberOf(next);
}
}  // namespace

void RandomSeed(int seed) { randomState.store(static_cast<std::uint32_t>(seed), std::memory_order_relaxed); }

std::uint32_t AdvanceRandomState(std::uint32_t state, std::uint64_t steps) {
    // The step is s -> a s + c; (a, c) applied twice is (a a, a c + c).
    std::uint32_t a = 214013u, c = 2531011u;
    for (; steps != 0; steps >>= 1) {
        if (steps & 1) state = state * a + c;
        c = a * c + c;
        a = a * a;
    }
    return state;
}

std::uint32_t TakeRandomNumbers(std::uint64_t count) {
    std::uint32_t state = randomState.load(std::memory_order_relaxed);
    while (!randomState.compare_exchange_weak(state, AdvanceRandomState(state, count), std::memory_order_relaxed)) {
    }
    return state;
}

double Random(double low, double high) { return RandomValueOf(NextRandom(), low, high); }

float Random(float low, float high) {
    return static_cast<float>(Random(static_cast<double>(low), static_cast<double>(high)));
}

int Random(int low, int high) {
    const int r = NextRandom();
    // In 64 bits: high - low + 1 overflows int for wide ranges, and an empty range must not
    // reach the modulus.
    const std::int64_t range = static_cast<std::int64_t>(high) - low + 1;
    if (range <= 0) return low;
    return static_cast<int>(low + r % range);
}

}  // namespace QZ_Util
