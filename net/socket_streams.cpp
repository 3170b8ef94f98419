/*
 * Stream buffers that let iostream code read from and write to a connection, with a fixed buffer
 * in each direction and large blocks moved past it. An exception from the connection is caught and
 * kept in failure_, because standard streams normally swallow what a buffer throws and only set
 * badbit; the stream sees an early end or a failed write instead. From then on Receive and Send
 * transfer nothing more, and the caller must use RethrowFailure, or Finish when sending, to learn
 * the cause.
 */
#include "net/socket_streams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace QZ_Sockets {

ReceiveStreamBuf::ReceiveStreamBuf(SocketsCom& connection, std::int64_t size)
    : connection_(connection), size_(std::max<std::int64_t>(size, 0)) {
    setg(buffer_, buffer_, buffer_);
}

bool ReceiveStreamBuf::Receive(std::int64_t n, char* destination) {
    if (failure_) return false;
    try {
        connection_.ReceiveBytes(n, destination);
    } catch (...) {
        failure_ = std::current_exception();
        return false;
    }
    received_ += n;
    return true;
}

ReceiveStreamBuf::int_type ReceiveStreamBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // Never asks beyond size_, as later bytes belong to whatever follows on the connection: with 8
    // of 10 received, 2 are requested.
    const std::int64_t n = std::min<std::int64_t>(sizeof buffer_, size_ - received_);
    if (n <= 0 || !Receive(n, buffer_)) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
}

std::streamsize ReceiveStreamBuf::xsgetn(char_type* destination, std::streamsize n) {
    const std::streamsize buffered = std::min<std::streamsize>(n, egptr() - gptr());
    std::memcpy(destination, gptr(), static_cast<std::size_t>(buffered));
    gbump(static_cast<int>(buffered));
    std::streamsize done = buffered;
    // Above zero only when the request exceeded the buffered bytes, so the buffer is empty by now
    // and the bytes keep their order.
    const std::int64_t direct = std::min<std::int64_t>(n - done, size_ - received_);
    if (direct >= static_cast<std::int64_t>(sizeof buffer_)) {
        // A block: straight into the reader's memory.
        if (!Receive(direct, destination + done)) return done;
        done += direct;
    }
    // The small rest goes through underflow, which reads ahead into the buffer.
    if (done < n) done += std::streambuf::xsgetn(destination + done, n - done);
    return done;
}

ReceiveStreamBuf::pos_type ReceiveStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                     std::ios_base::openmode which) {
    // Only questions are answered: offset 0 from the current place gives the position, from the
    // end the announced size.
    if (offset != 0 || !(which & std::ios_base::in)) return pos_type(off_type(-1));
    if (direction == std::ios_base::cur) return pos_type(Position());
    if (direction == std::ios_base::end) return pos_type(size_);
    return pos_type(off_type(-1));
}

ReceiveStreamBuf::pos_type ReceiveStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    // Only the current position can be sought: the bytes before it are gone, those after it
    // have not arrived.
    if (!(which & std::ios_base::in) || off_type(position) != Position()) return pos_type(off_type(-1));
    return position;
}

// Takes the unread rest off the connection so that the next transfer starts at its own first byte.
// A failure here is thrown at once, not kept in failure_.
void ReceiveStreamBuf::Drain() {
    setg(buffer_, buffer_, buffer_);
    if (failure_ || received_ >= size_) return;
    std::vector<char> sink(static_cast<std::size_t>(std::min<std::int64_t>(size_ - received_, 1 << 18)));
    while (received_ < size_) {
        const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(sink.size()), size_ - received_);
        connection_.ReceiveBytes(n, sink.data());
        received_ += n;
    }
}

void ReceiveStreamBuf::RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
}

SendStreamBuf::SendStreamBuf(SocketsCom& connection) : connection_(connection) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

bool SendStreamBuf::Send(std::int64_t n, const char* source) {
    if (failure_) return false;
    try {
        connection_.SendBytes(n, source);
    } catch (...) {
        failure_ = std::current_exception();
        return false;
    }
    sent_ += n;
    return true;
}

bool SendStreamBuf::Flush() {
    const std::int64_t n = pptr() - pbase();
    if (n == 0) return !failure_;
    if (!Send(n, pbase())) return false;
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
}

SendStreamBuf::int_type SendStreamBuf::overflow(int_type c) {
    if (!Flush()) return traits_type::eof();
    // eof as the character means a flush only; not_eof returns a value that signals success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize SendStreamBuf::xsputn(const char_type* source, std::streamsize n) {
    if (n < epptr() - pptr()) {
        std::memcpy(pptr(), source, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    // A block: what is gathered goes first, then the block straight from the writer's memory.
    if (!Flush()) return 0;
    if (n < static_cast<std::streamsize>(sizeof buffer_)) {
        std::memcpy(pptr(), source, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    // All or nothing: after an exception the number of bytes that went out is unknown, so 0 is
    // reported.
    return Send(n, source) ? n : 0;
}

void SendStreamBuf::Finish() {
    // The result can be ignored, since a failure now or earlier is kept in failure_ and thrown by
    // the next line.
    Flush();
    RethrowFailure();
}

void SendStreamBuf::RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
}

}  // namespace QZ_Sockets
