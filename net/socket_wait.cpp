/*
 * Turns a relative time-out into one fixed deadline on the monotonic clock, then calls poll()
 * until the socket is ready, the deadline passes or an error ends the wait.
 */
#include "net/socket_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace QZ_Sockets {
namespace {
// Milliseconds of the monotonic clock: a deadline of 2^31 seconds still fits.
std::int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

WaitResult WaitForSocket(int socket, short events, const TimeOut& timeOut, int& errnoValue) {
    if (socket < 0) {
        errnoValue = ENOTSOCK;
        return WaitResult::Failed;
    }
    if (timeOut.seconds < 0 || timeOut.microseconds < 0) {
        errnoValue = EINVAL;
        return WaitResult::Failed;
    }
    // Microseconds round up: 1 gives (1 + 999) / 1000 = 1 ms, not an immediate time-out.
    const std::int64_t total =
        std::int64_t{timeOut.seconds} * 1000 + (std::int64_t{timeOut.microseconds} + 999) / 1000;
    const std::int64_t deadline = NowMilliseconds() + total;
    for (;;) {
        // Recomputed on each pass, so signals cannot stretch the wait. The floor of 0 matters:
        // poll() takes a negative time-out as endless.
        const std::int64_t remaining = std::max<std::int64_t>(0, deadline - NowMilliseconds());
        pollfd entry{socket, events, 0};
        const int result = poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(remaining, INT_MAX)));
        if (result > 0) {
            if (entry.revents & POLLNVAL) {
                errnoValue = EBADF;
                return WaitResult::Failed;
            }
            return WaitResult::Ready;
        }
        if (result < 0) {
            if (errno == EINTR) continue;
            errnoValue = errno;
            return WaitResult::Failed;
        }
        // A result of 0 may only end a slice capped at INT_MAX ms, about 24.8 days.
        if (NowMilliseconds() >= deadline) return WaitResult::TimedOut;
    }
}

}  // namespace QZ_Sockets
