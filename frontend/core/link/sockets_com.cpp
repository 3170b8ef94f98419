/*
 * Moves exact byte counts over the descriptor in socket_, which the derived client opens, and
 * builds words, arrays, doubles and strings on top of them. The byte-level calls share one
 * pattern: wait until the socket is ready, make one recv or send, try again on EINTR, and raise on
 * failure. Words and arrays are swapped when native_ is false and then go through ReceiveBytes or
 * SendBytes. System error numbers become WinSock codes, whose texts end up in the exception
 * message. Nothing is buffered between calls, so both ends must transfer the same items in the
 * same order.
 */
#include "frontend/core/link/sockets_com.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "net/socket_error.h"
#include "net/socket_wait.h"

namespace Korvane {
namespace {

struct CodeText {
    int code;
    const char* text;
};

// WinSockErrorText searches from the front, so the order is free. Code 0 has to stay absent:
// callers of RaiseError pass it when there is no WinSock code to report.
constexpr CodeText kWinSockTexts[] = {
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Protocol not available"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references: can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network sub-system is unusable"},
    {10092, "WinSock DLL cannot support this application"},
    {10093, "WinSock not initialized"},
    {11001, "Host not found"},
    {11002, "Non-authoritative host not found"},
    {11003, "Non-recoverable error"},
    {11004, "No Data"},
};

// Receive calls of a byte array ask for at most this many bytes each.
constexpr int kByteArrayChunk = 100'000;

// Must run straight after the failing call, before another call can overwrite errno.
int LastError() { return WinSockCodeOf(errno); }

// Converts between host and network order; the same swap serves both directions. On a
// little-endian host 0x0102 becomes 0x0201, while a big-endian host already holds network order.
template <class Word>
Word Swapped(Word value) {
    if constexpr (std::endian::native == std::endian::big) {
        return value;
    } else if constexpr (sizeof(Word) == 2) {
        return static_cast<Word>(__builtin_bswap16(static_cast<std::uint16_t>(value)));
    } else {
        return static_cast<Word>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
    }
}

// The byte size of n elements, refused when it leaves the 32-bit range the transfers count in.
int ByteCount(int n, int elementSize) {
    // Multiplied in 64 bits so that the product itself cannot overflow. 268,435,455 doubles give
    // 2,147,483,640 bytes and pass; one more gives 2,147,483,648 and is refused.
    const std::int64_t bytes = std::int64_t{n} * elementSize;
    if (bytes > std::numeric_limits<std::int32_t>::max()) TSocketsCom::RaiseError("Integer overflow", 0);
    return static_cast<int>(bytes);
}

}  // namespace

const char* WinSockErrorText(int code) {
    for (const auto& entry : kWinSockTexts) {
        if (entry.code == code) return entry.text;
    }
    return "Not a WinSock error";
}

// The cases listed here are answered directly; every other value is left to the QZ_Sockets
// mapping.
int WinSockCodeOf(int errnoValue) {
    switch (errnoValue) {
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        default: return QZ_Sockets::WinSockCodeOfErrno(errnoValue);
    }
}

// POSIX sockets need no library start-up or clean-up.
TSocketsCom::TSocketsCom(bool nativeByteOrder, int timeOutSeconds) : native_(nativeByteOrder), timeOut_(timeOutSeconds) {}

// Does not close socket_; TSocketsClient owns that step and does it in its own destructor.
TSocketsCom::~TSocketsCom() = default;

void TSocketsCom::RaiseError(const std::string& what, int code) {
    throw ESocketsCom("Error in SocketsCom: " + what + " " + WinSockErrorText(code));
}

// Returns only when the socket is ready. The last two cases need no break because RaiseError never
// returns. The failure's errno comes back through errnoValue, so later changes to errno do not
// matter.
void TSocketsCom::Wait(short events, const char* timeOutText, const char* errorText) {
    int errnoValue = 0;
    switch (QZ_Sockets::WaitForSocket(socket_, events, {timeOut_, 0}, errnoValue)) {
        case QZ_Sockets::WaitResult::Ready: return;
        case QZ_Sockets::WaitResult::TimedOut: RaiseError(timeOutText, 0);
        case QZ_Sockets::WaitResult::Failed: RaiseError(errorText, WinSockCodeOf(errnoValue));
    }
}

void TSocketsCom::TimeOutReceive() { Wait(POLLIN, "Timeout in ReceiveXxx", "Error in ReceiveXxx(select)"); }

void TSocketsCom::TimeOutSend() { Wait(POLLOUT, "Timeout in SendXxx", "Error in SendXxx(select)"); }

// recv may deliver less than asked, so the loop continues behind what has arrived: for n = 10, a
// first piece of 4 leaves 6 to ask for. Each pass waits anew, so the time-out limits each wait and
// not the whole transfer. With n of 0 or less it returns without touching the socket.
void TSocketsCom::ReceiveBytes(int n, void* buffer) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (int received = 0; received < n;) {
        TimeOutReceive();
        const ssize_t got = recv(socket_, bytes + received, static_cast<std::size_t>(n - received), 0);
        if (got < 0 && errno == EINTR) continue;
        // A result of 0 means the peer closed the connection. errno is not set then, so code 0 is
        // passed instead of a stale value.
        if (got <= 0) RaiseError("ReceiveBytes ", got == 0 ? 0 : LastError());
        received += static_cast<int>(got);
    }
}

void TSocketsCom::SendBytes(int n, const void* buffer) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    int sent = 0;
    // The body runs at least once, so even n = 0 waits for the socket and makes one empty send.
    do {
        TimeOutSend();
        // The max keeps a negative n from turning into a huge size_t. MSG_NOSIGNAL makes a closed
        // connection an error result; without it SIGPIPE would by default end the process.
        const ssize_t put = send(socket_, bytes + sent, static_cast<std::size_t>(std::max(n - sent, 0)), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) RaiseError("SendBytes ", LastError());
        sent += static_cast<int>(put);
    } while (sent < n);
}

unsigned char TSocketsCom::ReceiveByte() {
    unsigned char value = 0;
    for (;;) {
        TimeOutReceive();
        const ssize_t got = recv(socket_, &value, 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) RaiseError("ReceiveByte ", got == 0 ? 0 : LastError());
        return value;
    }
}

void TSocketsCom::SendByte(unsigned char value) {
    for (;;) {
        TimeOutSend();
        const ssize_t put = send(socket_, &value, 1, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put != 1) RaiseError("SendByte ", put < 0 ? LastError() : 0);
        return;
    }
}

void TSocketsCom::ReceiveByteArray(unsigned char* array, int highest) {
    const int n = highest + 1;
    for (int received = 0; received < n;) {
        TimeOutReceive();
        // For highest = 249,999 the requests are 100,000, 100,000 and 50,000 bytes if each is
        // filled; a short read just adds passes.
        const int ask = std::min(n - received, kByteArrayChunk);
        const ssize_t got = recv(socket_, array + received, static_cast<std::size_t>(ask), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) RaiseError("ReceiveBytes ", got == 0 ? 0 : LastError());
        received += static_cast<int>(got);
    }
}

void TSocketsCom::SendByteArray(const unsigned char* array, int highest) { SendBytes(highest + 1, array); }

std::int16_t TSocketsCom::ReceiveWord16() {
    std::int16_t value;
    ReceiveBytes(sizeof value, &value);
    return native_ ? value : Swapped(value);
}

void TSocketsCom::SendWord16(std::int16_t value) {
    const std::int16_t wire = native_ ? value : Swapped(value);
    SendBytes(sizeof wire, &wire);
}

std::int32_t TSocketsCom::ReceiveWord32() {
    std::int32_t value;
    ReceiveBytes(sizeof value, &value);
    return native_ ? value : Swapped(value);
}

void TSocketsCom::SendWord32(std::int32_t value) {
    const std::int32_t wire = native_ ? value : Swapped(value);
    SendBytes(sizeof wire, &wire);
}

template <class Word>
void TSocketsCom::ReceiveArray(int n, Word* buffer) {
    if (n <= 0) return;
    const int bytes = ByteCount(n, sizeof(Word));
    if (native_) return ReceiveBytes(bytes, buffer);
    // Words arrive in a scratch buffer, so a failed swapped transfer leaves the caller's buffer
    // untouched. The native path above writes directly and may leave it partly filled.
    std::vector<Word> wire(static_cast<std::size_t>(n));
    ReceiveBytes(bytes, wire.data());
    for (int i = 0; i < n; ++i) buffer[i] = Swapped(wire[static_cast<std::size_t>(i)]);
}

template <class Word>
void TSocketsCom::SendArray(int n, const Word* buffer) {
    if (n <= 0) return;
    const int bytes = ByteCount(n, sizeof(Word));
    if (native_) return SendBytes(bytes, buffer);
    // Swaps a copy because the caller's array is const.
    std::vector<Word> wire(buffer, buffer + n);
    for (auto& word : wire) word = Swapped(word);
    SendBytes(bytes, wire.data());
}

void TSocketsCom::ReceiveWords16(int n, std::int16_t* buffer) { ReceiveArray(n, buffer); }
void TSocketsCom::SendWords16(int n, const std::int16_t* buffer) { SendArray(n, buffer); }
void TSocketsCom::ReceiveWords32(int n, std::int32_t* buffer) { ReceiveArray(n, buffer); }
void TSocketsCom::SendWords32(int n, const std::int32_t* buffer) { SendArray(n, buffer); }

void TSocketsCom::ReceiveDoubles(int n, double* buffer) {
    if (n <= 0) return;
    const int bytes = ByteCount(n, sizeof(double));
    ReceiveBytes(bytes, buffer);
    if (native_) return;
    // Reverses each group of 8 bytes in place, working on raw bytes so that no half-converted
    // value is handled as a double.
    auto* raw = reinterpret_cast<unsigned char*>(buffer);
    for (int i = 0; i < n; ++i) std::reverse(raw + 8 * i, raw + 8 * i + 8);
}

// Reads one byte per call so that nothing behind the zero is taken from the stream. For "ab" and
// its zero, a maximum of 10 returns 3. A maximum of 2 returns 2, with no terminator in the buffer
// and the zero still unread.
int TSocketsCom::ReceiveText(int maximum, char* buffer) {
    int count = 0;
    while (count < maximum) {
        TimeOutReceive();
        const ssize_t got = recv(socket_, buffer + count, 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) RaiseError("ReceiveBytes ", got == 0 ? 0 : LastError());
        if (buffer[count++] == '\0') break;
    }
    return count;
}

void TSocketsCom::SendText(const char* text) { SendBytes(static_cast<int>(std::strlen(text)) + 1, text); }

std::string TSocketsCom::ReceiveString() {
    const std::int32_t n = ReceiveWord32();
    // Checked before the allocation: a negative length would become an enormous size_t.
    if (n < 0 || n > kMaxStringLength) RaiseError("ReceiveString, insane length: " + std::to_string(n), 0);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ReceiveBytes(n, bytes.data());
    // All n bytes are consumed before the cut, which keeps the stream in step. SendString sends
    // "abc" as length 4, and the cut drops the counted zero.
    const auto zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

void TSocketsCom::SendString(const std::string& text) {
    // Uses >= because the terminating zero is added next: 2,147,483,646 characters still give a
    // length that fits in an int32.
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) RaiseError("Integer overflow", 0);
    const int length = static_cast<int>(text.size()) + 1;
    SendWord32(length);
    // The text and its terminating zero as one block.
    SendBytes(length, text.c_str());
}

}  // namespace Korvane
