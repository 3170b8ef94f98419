#pragma once
// A small TCP client of korvhost's wire protocol for end-to-end tests, written apart from the
// server's transport. Strings are a 32-bit length counting the terminating zero, then the
// bytes and the zero; 16-, 32- and 64-bit values travel big-endian in network order and
// little-endian in native order. Besides well-formed items it sends raw bytes, so tests can
// send malformed frames, stall, and reset the connection.
//
// Every wait is bounded by the client's time-out; failures throw WireError.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korv_e2e {

class WireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class WireOrder { Network, Native };

// How a connection ended, seen from the client.
enum class ConnectionEnd { Closed, Reset, StillOpen };

class WireClient {
public:
    explicit WireClient(WireOrder order, std::chrono::milliseconds timeOut = std::chrono::seconds(60));
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // Connects to 127.0.0.1 (or `host`) at `port`.
    void Connect(std::uint16_t port, const std::string& host = "127.0.0.1");
    bool IsConnected() const { return socket_ >= 0; }

    // Encoding alone, for tests that look at the bytes.
    std::vector<std::uint8_t> EncodeWord16(std::uint16_t value) const;
    std::vector<std::uint8_t> EncodeWord32(std::uint32_t value) const;
    std::vector<std::uint8_t> EncodeDouble(double value) const;
    // Length (size + 1), the text, one zero byte.
    std::vector<std::uint8_t> EncodeString(const std::string& text) const;

    void SendRaw(const void* bytes, std::size_t n);
    void SendRaw(const std::vector<std::uint8_t>& bytes) { SendRaw(bytes.data(), bytes.size()); }
    void SendWord16(std::uint16_t value) { SendRaw(EncodeWord16(value)); }
    void SendWord32(std::uint32_t value) { SendRaw(EncodeWord32(value)); }
    void SendWords16(const std::vector<std::uint16_t>& values);
    void SendWords32(const std::vector<std::uint32_t>& values);
    void SendString(const std::string& text) { SendRaw(EncodeString(text)); }
    // A length word alone, for frames whose body does not match or never comes.
    void SendLength(std::uint32_t length) { SendWord32(length); }

    std::vector<std::uint8_t> ReceiveRaw(std::size_t n);
    std::uint16_t ReceiveWord16();
    std::uint32_t ReceiveWord32();
    std::vector<std::uint16_t> ReceiveWords16(std::size_t count);
    std::vector<std::uint32_t> ReceiveWords32(std::size_t count);
    std::vector<double> ReceiveDoubles(std::size_t count);
    // A string as the server sends it; its text up to the zero byte. Lengths above
    // 30,000,000 are refused like the server refuses them.
    std::string ReceiveString();

    // One request and its answer.
    std::string Request(const std::string& request);

    // Reads and discards until the server ends the connection or the time-out passes.
    ConnectionEnd WaitForEnd();

    // Stops sending; the server sees the end of the stream.
    void ShutdownSend();
    // Closes in the ordinary way.
    void Close();
    // Closes with SO_LINGER 0, so the server sees a reset.
    void Reset();

private:
    bool Wait(short events);
    std::uint64_t Decode(const std::uint8_t* bytes, int size) const;
    void Encode(std::uint64_t value, int size, std::uint8_t* out) const;

    WireOrder order_;
    std::chrono::milliseconds timeOut_;
    int socket_ = -1;
};

}  // namespace korv_e2e
