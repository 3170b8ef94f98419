/*
 * Talks to the server over one blocking IPv4 socket, with poll in front of each send and recv so
 * that the time-out holds. Typed values pass through Encode or Decode, which alone know the byte
 * order, and then through SendRaw or ReceiveRaw, which move an exact number of bytes or throw. A
 * descriptor of -1 means not connected; Connect must come before any transfer, and Close restores
 * that state.
 */
#include "tests/e2e/client/wire_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korv_e2e {
namespace {
// Checked before the body's buffer is allocated, so a garbled length word cannot ask for
// gigabytes.
constexpr std::uint32_t kMaxStringLength = 30'000'000;

// Reads errno, so call it before anything else that may change errno.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

WireClient::WireClient(WireOrder order, std::chrono::milliseconds timeOut) : order_(order), timeOut_(timeOut) {}

WireClient::~WireClient() { Close(); }

// Drops any earlier connection first, so one client can be connected repeatedly. The host must be
// a dotted IPv4 address; a name such as "localhost" is not resolved and throws. After a throw the
// client is left unconnected.
void WireClient::Connect(std::uint16_t port, const std::string& host) {
    Close();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) throw WireError("bad host " + host);
    // Close-on-exec keeps programs started later from inheriting the descriptor, which would hold
    // the connection open after Close.
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw WireError(ErrnoText("socket"));
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The text is taken first because closing the socket may overwrite errno.
        const std::string text = ErrnoText("connect");
        Close();
        throw WireError(text);
    }
    // Without this, a small write could be held back until earlier data is acknowledged, which
    // would distort tests that send frames in pieces.
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Returns false only on time-out. An error or hang-up also counts as ready, since poll reports
// those unasked, and the following send or recv then finds the cause. The limit applies to each
// wait, so a transfer that keeps moving may last longer in total.
bool WireClient::Wait(short events) {
    pollfd entry{socket_, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, static_cast<int>(timeOut_.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw WireError(ErrnoText("poll"));
        return ready > 0;
    }
}

// For 0x1234 in two bytes, Network shifts by 8 and then 0, giving 12 34; Native shifts by 0 and
// then 8, giving 34 12. Shifting makes the result independent of the host's own byte order.
void WireClient::Encode(std::uint64_t value, int size, std::uint8_t* out) const {
    for (int i = 0; i < size; ++i) {
        const int shift = order_ == WireOrder::Network ? 8 * (size - 1 - i) : 8 * i;
        out[i] = static_cast<std::uint8_t>(value >> shift);
    }
}

std::uint64_t WireClient::Decode(const std::uint8_t* bytes, int size) const {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int shift = order_ == WireOrder::Network ? 8 * (size - 1 - i) : 8 * i;
        // Widened before the shift, because an eight-byte value needs shifts up to 56, too many
        // for an int.
        value |= std::uint64_t{bytes[i]} << shift;
    }
    return value;
}

std::vector<std::uint8_t> WireClient::EncodeWord16(std::uint16_t value) const {
    std::vector<std::uint8_t> bytes(2);
    Encode(value, 2, bytes.data());
    return bytes;
}

std::vector<std::uint8_t> WireClient::EncodeWord32(std::uint32_t value) const {
    std::vector<std::uint8_t> bytes(4);
    Encode(value, 4, bytes.data());
    return bytes;
}

std::vector<std::uint8_t> WireClient::EncodeDouble(double value) const {
    std::uint64_t bits;
    // Copies the bit pattern; a cast would convert the number and lose its fraction.
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<std::uint8_t> bytes(8);
    Encode(bits, 8, bytes.data());
    return bytes;
}

std::vector<std::uint8_t> WireClient::EncodeString(const std::string& text) const {
    std::vector<std::uint8_t> bytes(4 + text.size() + 1, 0);
    // For "ab" the length word is 3 and the frame has 7 bytes: four of length, two of text, and
    // the zero the vector was filled with.
    Encode(text.size() + 1, 4, bytes.data());
    std::memcpy(bytes.data() + 4, text.data(), text.size());
    return bytes;
}

// Loops because send may accept only part of the data.
void WireClient::SendRaw(const void* bytes, std::size_t n) {
    if (socket_ < 0) throw WireError("send: not connected");
    const auto* next = static_cast<const std::uint8_t*>(bytes);
    std::size_t sent = 0;
    while (sent < n) {
        if (!Wait(POLLOUT)) throw WireError("send: timed out");
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process. MSG_DONTWAIT leaves the waiting to Wait, so send itself
        // cannot block past the time-out.
        const ssize_t result = send(socket_, next + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (result < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (result < 0) throw WireError(ErrnoText("send"));
        sent += static_cast<std::size_t>(result);
    }
}

// Packs the values into one buffer without a count in front; a caller whose message needs a count
// sends it first.
void WireClient::SendWords16(const std::vector<std::uint16_t>& values) {
    std::vector<std::uint8_t> bytes(values.size() * 2);
    for (std::size_t i = 0; i < values.size(); ++i) Encode(values[i], 2, bytes.data() + 2 * i);
    SendRaw(bytes);
}

void WireClient::SendWords32(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint8_t> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) Encode(values[i], 4, bytes.data() + 4 * i);
    SendRaw(bytes);
}

// Asking for zero bytes returns at once without waiting. If it throws midway, the bytes already
// read are lost, so the stream can no longer be followed item by item.
std::vector<std::uint8_t> WireClient::ReceiveRaw(std::size_t n) {
    if (socket_ < 0) throw WireError("recv: not connected");
    std::vector<std::uint8_t> bytes(n);
    std::size_t received = 0;
    while (received < n) {
        if (!Wait(POLLIN)) throw WireError("recv: timed out");
        const ssize_t result = recv(socket_, bytes.data() + received, n - received, MSG_DONTWAIT);
        if (result < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (result < 0) throw WireError(ErrnoText("recv"));
        // The requested size is above zero here, so a result of 0 can only mean the end of the
        // stream.
        if (result == 0) throw WireError("recv: connection closed by the server");
        received += static_cast<std::size_t>(result);
    }
    return bytes;
}

// The temporary vector lives until the whole expression ends, so the pointer stays valid during
// Decode.
std::uint16_t WireClient::ReceiveWord16() { return static_cast<std::uint16_t>(Decode(ReceiveRaw(2).data(), 2)); }

std::uint32_t WireClient::ReceiveWord32() { return static_cast<std::uint32_t>(Decode(ReceiveRaw(4).data(), 4)); }

std::vector<std::uint16_t> WireClient::ReceiveWords16(std::size_t count) {
    const auto bytes = ReceiveRaw(2 * count);
    std::vector<std::uint16_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint16_t>(Decode(bytes.data() + 2 * i, 2));
    return values;
}

std::vector<std::uint32_t> WireClient::ReceiveWords32(std::size_t count) {
    const auto bytes = ReceiveRaw(4 * count);
    std::vector<std::uint32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint32_t>(Decode(bytes.data() + 4 * i, 4));
    return values;
}

std::vector<double> WireClient::ReceiveDoubles(std::size_t count) {
    const auto bytes = ReceiveRaw(8 * count);
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t bits = Decode(bytes.data() + 8 * i, 8);
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    return values;
}

std::string WireClient::ReceiveString() {
    const std::uint32_t length = ReceiveWord32();
    if (length > kMaxStringLength) throw WireError("recv: string length " + std::to_string(length) + " refused");
    const auto bytes = ReceiveRaw(length);
    std::string text(bytes.begin(), bytes.end());
    // Without a zero byte, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
}

std::string WireClient::Request(const std::string& request) {
    SendString(request);
    return ReceiveString();
}

ConnectionEnd WireClient::WaitForEnd() {
    if (socket_ < 0) throw WireError("wait: not connected");
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        // Each arriving chunk starts a new wait, so StillOpen means a full time-out of silence,
        // not that much time since the call.
        if (!Wait(POLLIN)) return ConnectionEnd::StillOpen;
        const ssize_t result = recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (result < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (result == 0) return ConnectionEnd::Closed;
        if (result < 0) {
            if (errno == ECONNRESET) return ConnectionEnd::Reset;
            throw WireError(ErrnoText("recv"));
        }
    }
}

// Receiving still works afterwards, so answers on their way can be read.
void WireClient::ShutdownSend() {
    if (socket_ >= 0) shutdown(socket_, SHUT_WR);
}

void WireClient::Close() {
    if (socket_ < 0) return;
    close(socket_);
    // Makes a second Close harmless, which the destructor relies on after an explicit one.
    socket_ = -1;
}

void WireClient::Reset() {
    if (socket_ < 0) return;
    // Lingering switched on with zero seconds makes close drop unsent data and send a reset
    // instead of the normal ending. It must be set before Close.
    const linger abort{1, 0};
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
}

}  // namespace korv_e2e
