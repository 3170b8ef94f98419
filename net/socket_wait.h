#pragma once
// The wait before each transfer: poll() on one socket with a time-out of seconds and
// microseconds, as select() takes it, also for time-outs beyond poll()'s own range.

#include "net/sockets_com.h"

namespace QZ_Sockets {

enum class WaitResult { Ready, TimedOut, Failed };

// Waits until `socket` is ready for `events` (POLLIN or POLLOUT); an error or hang-up on the
// socket counts as ready, so the transfer that follows reports it. A negative time-out is an
// invalid argument, as for select(); on Failed `errnoValue` holds the cause.
WaitResult WaitForSocket(int socket, short events, const TimeOut& timeOut, int& errnoValue);

}  // namespace QZ_Sockets
