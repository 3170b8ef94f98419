#pragma once
// Blocking transfers over one connected TCP socket: bytes, 16- and 32-bit words and arrays of
// them, doubles, length-prefixed strings and zero-terminated texts, in network (big-endian) or
// native byte order. Every chunk sent or received waits, at most the time-out, until the socket
// is ready. Every failure raises QZ_Sockets::Error and leaves the connection at an undefined
// position: the owner drops it.

#include <cstdint>
#include <string>
#include <vector>

#include "net/byte_order.h"

namespace QZ_Sockets {

// The wait before each chunk. Both parts are 32-bit, like the select() time-out it stands for.
struct TimeOut {
    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
};

// Longest string a peer may send, terminating zero included.
inline constexpr std::uint32_t kMaxStringLength = 30'000'000;

// The layer neither connects nor closes sockets: the owner sets the connected socket.
class SocketsCom {
public:
    // byteOrder: a ByteOrder value; any non-zero value means native order.
    SocketsCom(int byteOrder, int timeOutSeconds);

    int GetSocket() const { return socket_; }
    // Bytes read ahead from the socket before belong to it alone.
    void SetSocket(int socket) {
        socket_ = socket;
        aheadBegin_ = aheadEnd_ = 0;
    }
    std::uint16_t GetPort() const { return port_; }
    void SetPort(std::uint16_t port) { port_ = port; }
    int GetByteOrder() const { return byteOrder_; }
    bool IsNativeOrder() const { return byteOrder_ != 0; }
    const TimeOut& GetTimeOut() const { return timeOut_; }
    void SetTimeOut(const TimeOut& timeOut) { timeOut_ = timeOut; }

    // Wait until the socket is readable / writable, at most the time-out.
    void TimeOutReceive();
    void TimeOutSend();

    // Exactly n bytes; n of 0 or less receives nothing.
    void ReceiveBytes(std::int64_t n, void* destination);
    unsigned char ReceiveByte();
    std::uint16_t ReceiveWord16();
    std::uint32_t ReceiveWord32();
    // count values, each converted from the connection's order; a count of 0 or less reads nothing.
    void ReceiveWords16(std::int64_t count, std::uint16_t* destination);
    void ReceiveWords32(std::int64_t count, std::uint32_t* destination);
    // A 32-bit length N (at most kMaxStringLength, checked before anything else is read), then
    // N bytes; the result is the text up to the first zero byte.
    std::string ReceiveString();
    // Bytes up to and including a zero byte into a buffer of bufferSize bytes; returns the
    // number stored, zero included. The text must leave the buffer's last byte free.
    int ReceiveText(int bufferSize, char* buffer);

    // Exactly n bytes; waits once and sends nothing for n of 0 or less.
    void SendBytes(std::int64_t n, const void* source);
    void SendByte(unsigned char value);
    void SendWord16(std::uint16_t value);
    void SendWord32(std::uint32_t value);
    void SendWords16(std::int64_t count, const std::uint16_t* values);
    void SendWords32(std::int64_t count, const std::uint32_t* values);
    // 8 bytes each, IEEE 754; in network order all 8 bytes reversed.
    void SendDoubles(std::int64_t count, const double* values);
    // Length size + 1, the characters and one zero byte.
    void SendString(const std::string& text);
    // The characters and the zero byte, no length.
    void SendText(const char* text);

private:
    // Each raises the socket error (or records it inside a parallel region) and returns false
    // when the operation must end.
    bool WaitReadable();
    bool WaitWritable();
    bool SendAll(std::int64_t n, const unsigned char* bytes);
    bool ReceiveAll(std::int64_t n, unsigned char* bytes);
    // Moves up to n bytes read ahead into bytes; how many.
    std::int64_t TakeAhead(std::int64_t n, unsigned char* bytes);
    // The kernel's own wait inside recv() and send() stands for the wait before each chunk: one
    // system call per chunk, and no wake-up of its own. True when it is in force for the socket
    // and the time-out (a positive one, no longer than the one the socket holds; a longer wait
    // is made of several); otherwise each chunk waits in poll() first.
    bool KernelWaits();
    // Whether the chunk that waited since `since` (steady-clock nanoseconds) has waited the
    // whole time-out.
    bool WaitedTheTimeOut(std::int64_t since) const;
    template <class Word>
    void SendWordArray(std::int64_t count, const Word* values);
    template <class Word>
    void ReceiveWordArray(std::int64_t count, Word* destination);

    std::uint16_t port_ = 0;
    int socket_ = -1;
    std::int32_t byteOrder_;
    TimeOut timeOut_;
    // Words converted to network order on their way out; grown once, reused by every send.
    std::vector<unsigned char> staging_;
    // A short item is received together with whatever follows it on the socket (a request's
    // length word with its text): one system call instead of two, the rest kept for the next
    // receive. Items of kReadAhead bytes and more go straight to their destination.
    static constexpr std::int64_t kReadAhead = 64 * 1024;
    std::vector<unsigned char> readAhead_;
    std::int64_t aheadBegin_ = 0, aheadEnd_ = 0;
    // The socket and the wait the kernel waits for it (SO_RCVTIMEO, SO_SNDTIMEO).
    int waitSocket_ = -1;
    std::int64_t kernelWaitMicroseconds_ = 0;
};

}  // namespace QZ_Sockets
