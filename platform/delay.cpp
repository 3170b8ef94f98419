/*
 * Waits either by sleeping in the kernel or by spinning on a timer until its rounded reading
 * reaches the request.
 */
#include "platform/delay.h"

#include <time.h>

#include <cerrno>
#include <limits>

#include "platform/timer.h"

namespace QZ_OS_Specific {
namespace {

// Spins on a Timer; the readings are whole microseconds, rounded, in 64 bits.
std::int64_t SpinMicroseconds(std::int64_t microseconds) {
    QZ_Korvcore_V3::Timer timer;
    timer.Start();
    for (;;) {
        // The added 0.5 makes the cast round to nearest: 2.6 becomes 3.1, then 3.
        const double reading = static_cast<double>(timer.elapsedTicks) * 1000000.0 /
                               static_cast<double>(timer.frequency) + 0.5;
        const auto whole = static_cast<std::int64_t>(reading);
        if (whole >= microseconds) return whole;
        timer.Update();
    }
}

std::int32_t ClampToInt32(std::int64_t v) {
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(v);
}

}  // namespace

void Delay(std::int32_t seconds) {
    if (seconds <= 0) return;
    timespec remaining{seconds, 0};
    // When a signal interrupts the sleep, the unslept time is written back to remaining, so the
    // loop continues the wait instead of restarting it.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

std::int32_t MicroDelay(std::int32_t microseconds) {
    return ClampToInt32(SpinMicroseconds(microseconds));
}

std::int32_t MilliDelay(std::int32_t milliseconds) {
    // 3,000,000 ms is 3,000,000,000 microseconds, beyond 32 bits, so the operand is widened before
    // multiplying.
    return ClampToInt32(SpinMicroseconds(std::int64_t{milliseconds} * 1000));
}

}  // namespace QZ_OS_Specific
