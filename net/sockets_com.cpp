#include "net/sockets_com.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

#include "base/word_swap.h"
#include "net/socket_error.h"
#include "net/socket_wait.h"
#include "platform/page_advice.h"
#include "simd/network_order.h"

namespace QZ_Sockets {
namespace {

// Converted words go out in chunks of this many bytes, through one buffer that the connection
// keeps, so a large array in network order needs no copy of its own size.
constexpr std::int64_t kChunkBytes = std::int64_t{1} << 20;

// Strings up to this length (zero included) go out with their length word in one send.
constexpr std::uint32_t kShortString = 4096;

// Raises the socket error for an errno value (0: none) and tells the caller to stop.
bool Fail(const char* message, int errnoValue) {
    QZ_Korvcore_V3::RaiseOrDefer(Error(message, WinSockCodeOfErrno(errnoValue)));
    return false;
}

bool Transient(int errnoValue) {
    return errnoValue == EAGAIN || errnoValue == EWOULDBLOCK || errnoValue == EINTR;
}

// Below this a destination is taken as it is.
constexpr std::int64_t kLargeBlock = std::int64_t{1} << 20;

// A large destination, typically a new image's untouched buffer, is backed before the bytes
// arrive: by huge pages where the system grants them, and made present in one call, so the
// copy out of the socket does not stop at every fresh page. Both are hints; a refusal
// changes nothing, and the contents stay as they are.
void PrepareDestination(unsigned char* destination, std::int64_t n) {
    if (n < kLargeBlock) return;
    QZ_OS_Specific::AdviseHugePages(destination, static_cast<std::size_t>(n));
    QZ_OS_Specific::PopulateForWrite(destination, static_cast<std::size_t>(n));
}

}  // namespace

SocketsCom::SocketsCom(int byteOrder, int timeOutSeconds) : byteOrder_(byteOrder) {
    // Nothing to start: POSIX sockets need no library start-up.
    timeOut_.seconds = timeOutSeconds;
    timeOut_.microseconds = 0;
}

bool SocketsCom::WaitReadable() {
    int errnoValue = 0;
    switch (WaitForSocket(socket_, POLLIN, timeOut_, errnoValue)) {
        case WaitResult::Ready: return true;
        case WaitResult::TimedOut: return Fail("[SocketsCom::TimeOutReceive] Timeout in ReceiveXxx", 0);
        case WaitResult::Failed: break;
    }
    return Fail("[SocketsCom::TimeOutReceive] Error in ReceiveXxx(select)", errnoValue);
}

bool SocketsCom::WaitWritable() {
    int errnoValue = 0;
    switch (WaitForSocket(socket_, POLLOUT, timeOut_, errnoValue)) {
        case WaitResult::Ready: return true;
        case WaitResult::TimedOut: return Fail("[SocketsCom::TimeOutSend] Timeout in SendXxx ", 0);
        case WaitResult::Failed: break;
    }
    return Fail("[SocketsCom::TimeOutSend] Error in SendXxx (select)", errnoValue);
}

namespace {
std::int64_t NowNanoseconds() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t Microseconds(const TimeOut& t) { return std::int64_t{t.seconds} * 1000000 + t.microseconds; }
}  // namespace

bool SocketsCom::KernelWaits() {
    const std::int64_t wanted = Microseconds(timeOut_);
    if (socket_ < 0 || timeOut_.seconds < 0 || timeOut_.microseconds < 0 || wanted <= 0) return false;
    if (socket_ == waitSocket_ && wanted >= kernelWaitMicroseconds_) return true;
    // A wait longer than a day is waited a day at a time.
    const std::int64_t kernel = std::min<std::int64_t>(wanted, std::int64_t{86400} * 1000000);
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(kernel / 1000000);
    limit.tv_usec = static_cast<suseconds_t>(kernel % 1000000);
    if (setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
        waitSocket_ = -1;
        return false;
    }
    waitSocket_ = socket_;
    kernelWaitMicroseconds_ = kernel;
    return true;
}

bool SocketsCom::WaitedTheTimeOut(std::int64_t since) const {
    return (NowNanoseconds() - since) / 1000 >= Microseconds(timeOut_);
}

void SocketsCom::TimeOutReceive() { WaitReadable(); }

void SocketsCom::TimeOutSend() { WaitWritable(); }

void SocketsCom::ReceiveBytes(std::int64_t n, void* destination) {
    auto* bytes = static_cast<unsigned char*>(destination);
    PrepareDestination(bytes, n);
    ReceiveAll(n, bytes);
}

std::int64_t SocketsCom::TakeAhead(std::int64_t n, unsigned char* bytes) {
    const std::int64_t taken = std::min(n, aheadEnd_ - aheadBegin_);
    if (taken <= 0) return 0;
    std::memcpy(bytes, readAhead_.data() + aheadBegin_, static_cast<std::size_t>(taken));
    aheadBegin_ += taken;
    return taken;
}

bool SocketsCom::ReceiveAll(std::int64_t n, unsigned char* bytes) {
    std::int64_t received = n > 0 ? TakeAhead(n, bytes) : 0;
    while (received < n) {
        const bool ahead = n - received < kReadAhead;
        if (ahead && readAhead_.empty()) readAhead_.resize(static_cast<std::size_t>(kReadAhead));
        unsigned char* into = ahead ? readAhead_.data() : bytes + received;
        const std::size_t missing = static_cast<std::size_t>(ahead ? kReadAhead : n - received);
        ssize_t result = 0;
        if (KernelWaits()) {
            // recv returns as soon as bytes are there, or fails with EAGAIN when none came
            // within the socket's wait.
            const std::int64_t since = NowNanoseconds();
            result = recv(socket_, into, missing, 0);
            if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!WaitedTheTimeOut(since)) continue;
                return Fail("[SocketsCom::TimeOutReceive] Timeout in ReceiveXxx", 0);
            }
            if (result < 0 && errno == EINTR) continue;
        } else {
            if (!WaitReadable()) return false;
            // Never block inside recv: the wait above is what bounds the time.
            result = recv(socket_, into, missing, MSG_DONTWAIT);
            if (result < 0 && Transient(errno)) continue;
        }
        if (result <= 0) return Fail("[SocketsCom::ReceiveBytes] Error in recv", result == 0 ? 0 : errno);
        if (ahead) {
            aheadBegin_ = 0;
            aheadEnd_ = result;
            received += TakeAhead(n - received, bytes + received);
        } else {
            received += result;
        }
    }
    return true;
}

unsigned char SocketsCom::ReceiveByte() {
    unsigned char value = 0;
    ReceiveBytes(1, &value);
    return value;
}

std::uint16_t SocketsCom::ReceiveWord16() {
    std::uint16_t value = 0;
    ReceiveWords16(1, &value);
    return value;
}

std::uint32_t SocketsCom::ReceiveWord32() {
    std::uint32_t value = 0;
    ReceiveWords32(1, &value);
    return value;
}

template <class Word>
void SocketsCom::ReceiveWordArray(std::int64_t count, Word* destination) {
    if (count <= 0) return;
    if (count > std::numeric_limits<std::int64_t>::max() / static_cast<std::int64_t>(sizeof(Word))) {
        Fail("[SocketsCom::ReceiveBytes] Error in recv", EMSGSIZE);
        return;
    }
    ReceiveBytes(count * static_cast<std::int64_t>(sizeof(Word)), destination);
    if (IsNativeOrder()) return;
    QZ_Korvcore_V3::NetworkOrderWords<Word>(destination, destination, count);
}

void SocketsCom::ReceiveWords16(std::int64_t count, std::uint16_t* destination) {
    ReceiveWordArray(count, destination);
}

void SocketsCom::ReceiveWords32(std::int64_t count, std::uint32_t* destination) {
    ReceiveWordArray(count, destination);
}

std::string SocketsCom::ReceiveString() {
    // The length is checked before anything is allocated or read of the body.
    const std::uint32_t length = ReceiveWord32();
    if (length > kMaxStringLength) {
        Fail("[SocketsCom::ReceiveString] insane size", 0);
        return {};
    }
    std::string text(length, '\0');
    ReceiveBytes(length, text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

int SocketsCom::ReceiveText(int bufferSize, char* buffer) {
    if (bufferSize <= 0) return 0;
    int stored = 0;
    while (stored < bufferSize) {
        ssize_t result = TakeAhead(1, reinterpret_cast<unsigned char*>(buffer + stored));
        if (result == 0) {
            if (!WaitReadable()) return 0;
            result = recv(socket_, buffer + stored, 1, MSG_DONTWAIT);
        }
        if (result < 0 && Transient(errno)) continue;
        if (result < 1) {
            Fail("[SocketsCom::ReceiveText] Error in recv", result == 0 ? 0 : errno);
            return 0;
        }
        ++stored;
        if (buffer[stored - 1] == '\0') {
            // The last byte of the buffer must stay free.
            if (stored < bufferSize) return stored;
            break;
        }
    }
    Fail("[SocketsCom::ReceiveText] buffer too small", 0);
    return 0;
}

bool SocketsCom::SendAll(std::int64_t n, const unsigned char* bytes) {
    n = std::max<std::int64_t>(n, 0);
    std::int64_t sent = 0;
    do {
        const std::size_t left = static_cast<std::size_t>(n - sent);
        ssize_t result = 0;
        // MSG_NOSIGNAL: a peer that has gone is an error here, never a SIGPIPE.
        if (n > 0 && KernelWaits()) {
            // send returns once every byte is queued, with fewer when the socket's wait ran
            // out, or fails with EAGAIN when none could be queued within it.
            const std::int64_t since = NowNanoseconds();
            result = send(socket_, bytes + sent, left, MSG_NOSIGNAL);
            if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!WaitedTheTimeOut(since)) continue;
                return Fail("[SocketsCom::TimeOutSend] Timeout in SendXxx ", 0);
            }
        } else {
            if (!WaitWritable()) return false;
            result = send(socket_, bytes + sent, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (result < 0) {
            if (Transient(errno)) continue;
            return Fail("[SocketsCom::SendBytes] Error in send", errno);
        }
        sent += result;
    } while (sent < n);
    return true;
}

void SocketsCom::SendBytes(std::int64_t n, const void* source) {
    SendAll(n, static_cast<const unsigned char*>(source));
}

void SocketsCom::SendByte(unsigned char value) { SendAll(1, &value); }

void SocketsCom::SendWord16(std::uint16_t value) { SendWords16(1, &value); }

void SocketsCom::SendWord32(std::uint32_t value) { SendWords32(1, &value); }

template <class Word>
void SocketsCom::SendWordArray(std::int64_t count, const Word* values) {
    count = std::max<std::int64_t>(count, 0);
    if (count > std::numeric_limits<std::int64_t>::max() / static_cast<std::int64_t>(sizeof(Word))) {
        Fail("[SocketsCom::SendBytes] Error in send", EMSGSIZE);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    if (IsNativeOrder() || count == 0) {
        SendAll(count * static_cast<std::int64_t>(sizeof(Word)), bytes);
        return;
    }
    constexpr std::int64_t kChunkWords = kChunkBytes / sizeof(Word);
    const std::int64_t chunkBytes = std::min(count, kChunkWords) * static_cast<std::int64_t>(sizeof(Word));
    if (static_cast<std::int64_t>(staging_.size()) < chunkBytes) staging_.resize(static_cast<std::size_t>(chunkBytes));
    unsigned char* chunk = staging_.data();
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t n = std::min(count - done, kChunkWords);
        QZ_Korvcore_V3::NetworkOrderWords<Word>(bytes + done * static_cast<std::int64_t>(sizeof(Word)), chunk, n);
        if (!SendAll(n * static_cast<std::int64_t>(sizeof(Word)), chunk)) return;
        done += n;
    }
}

void SocketsCom::SendWords16(std::int64_t count, const std::uint16_t* values) { SendWordArray(count, values); }

void SocketsCom::SendWords32(std::int64_t count, const std::uint32_t* values) { SendWordArray(count, values); }

void SocketsCom::SendDoubles(std::int64_t count, const double* values) {
    static_assert(sizeof(double) == sizeof(std::uint64_t));
    // Read as 8-byte words through memcpy inside SendWordArray.
    SendWordArray(count, reinterpret_cast<const std::uint64_t*>(values));
}

void SocketsCom::SendString(const std::string& text) {
    // The length word cannot describe a longer text.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        Fail("[SocketsCom::SendBytes] Error in send", EMSGSIZE);
        return;
    }
    const auto length = static_cast<std::uint32_t>(text.size() + 1);
    if (length > kShortString) {
        SendWord32(length);
        SendBytes(length, text.c_str());
        return;
    }
    // A short string goes out in one piece: one segment, one wake-up of the peer.
    unsigned char frame[4 + kShortString];
    const std::uint32_t word = IsNativeOrder() ? length : QZ_Korvcore_V3::NetworkOrder(length);
    std::memcpy(frame, &word, 4);
    std::memcpy(frame + 4, text.c_str(), length);
    SendAll(4 + std::int64_t{length}, frame);
}

void SocketsCom::SendText(const char* text) { SendBytes(static_cast<std::int64_t>(std::strlen(text)) + 1, text); }

}  // namespace QZ_Sockets
