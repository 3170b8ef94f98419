#pragma once
// Standard stream buffers over the connection, for formats that are read and written through
// iostreams. Each byte crosses once between the socket and the reader's or writer's memory:
// small pieces gather in a small buffer, a large block goes straight to or from the caller's
// own memory. A transport failure ends the stream (end of file, or a failed write) and is
// kept, so the caller can raise it in place of whatever error the format reader then reports.

#include <cstdint>
#include <exception>
#include <streambuf>

#include "net/sockets_com.h"

namespace QZ_Sockets {

// The next `size` bytes that the peer sends. Positions run from 0 to size: a reader may ask
// for the current position and for the end (nothing moves), so it can tell how much is left.
class ReceiveStreamBuf : public std::streambuf {
public:
    ReceiveStreamBuf(SocketsCom& connection, std::int64_t size);

    // Receives and drops what is left of the size, so the connection stands after it.
    void Drain();
    bool Failed() const { return static_cast<bool>(failure_); }
    // Raises the kept transport failure; does nothing when there is none.
    void RethrowFailure() const;

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char_type* destination, std::streamsize n) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::int64_t Position() const { return received_ - (egptr() - gptr()); }
    // False after a failure, which is then kept.
    bool Receive(std::int64_t n, char* destination);

    SocketsCom& connection_;
    std::int64_t size_;
    std::int64_t received_ = 0;
    std::exception_ptr failure_;
    char buffer_[4096];
};

// Everything written goes to the peer; Finish sends what is still gathered.
class SendStreamBuf : public std::streambuf {
public:
    explicit SendStreamBuf(SocketsCom& connection);

    // Bytes accepted so far, sent or gathered.
    std::int64_t Written() const { return sent_ + (pptr() - pbase()); }
    // Sends what is gathered; raises the kept transport failure, if any.
    void Finish();
    bool Failed() const { return static_cast<bool>(failure_); }
    void RethrowFailure() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* source, std::streamsize n) override;

private:
    bool Flush();
    bool Send(std::int64_t n, const char* source);

    SocketsCom& connection_;
    std::int64_t sent_ = 0;
    std::exception_ptr failure_;
    char buffer_[4096];
};

}  // namespace QZ_Sockets
