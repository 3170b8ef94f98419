#include "core/base/random.h"

#include <atomic>
#include <cstdint>

namespace QZ_Util {

namespace {
std::atomic<std::uint32_t> randomState{1};

int NextRandom() {
    std::uint32_t state = randomState.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = state * 214013u + 2531011u;  // unsigned: wraps modulo 2^32 by definition
    } while (!randomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7fffu);
}
}  // namespace

void RandomSeed(int seed) { randomState.store(static_cast<std::uint32_t>(seed), std::memory_order_relaxed); }

double Random(double low, double high) {
    const double r = NextRandom();
    return r / 32767.0 * (high - low) + low;
}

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
