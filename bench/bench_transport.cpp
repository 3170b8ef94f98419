// The transport against the physical limit: a small request's round trip and a large array
// transfer through Server and SocketsCom, beside a plain loopback socket moving the same
// bytes with bare send/recv (no waits, no conversion).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/transport/server.h"

namespace {
using namespace QZ_Sockets;

constexpr int kTimeOut = 60;

void SetNoDelay(int socket) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void WriteAll(int socket, const void* data, std::size_t n) {
    const auto* bytes = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t sent = send(socket, bytes, n, MSG_NOSIGNAL);
        if (sent <= 0) throw std::runtime_error("send failed");
        bytes += sent;
        n -= static_cast<std::size_t>(sent);
    }
}

void ReadAll(int socket, void* data, std::size_t n) {
    auto* bytes = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t got = recv(socket, bytes, n, 0);
        if (got <= 0) throw std::runtime_error("recv failed");
        bytes += got;
        n -= static_cast<std::size_t>(got);
    }
}

// A string item; the length word big-endian in network order, as it lies in native order.
std::vector<char> Frame(const std::string& text, bool network = false) {
    const std::uint32_t length = static_cast<std::uint32_t>(text.size() + 1);
    const std::uint32_t word = network ? htonl(length) : length;
    std::vector<char> bytes(4 + length);
    std::memcpy(bytes.data(), &word, 4);
    std::memcpy(bytes.data() + 4, text.c_str(), length);
    return bytes;
}

std::string ReadFrame(int socket, bool network = false) {
    std::uint32_t length = 0;
    ReadAll(socket, &length, 4);
    if (network) length = ntohl(length);
    std::string text(length, '\0');
    ReadAll(socket, text.data(), length);
    return text;
}

int Listener(std::uint16_t& port) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 5) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("listen failed");
    }
    port = ntohs(address.sin_port);
    return listener;
}

int Connect(std::uint16_t port) {
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("connect failed");
    }
    SetNoDelay(client);
    return client;
}

std::size_t ArrayCount(const std::string& request) {
    std::istringstream words(request);
    std::string command;
    std::size_t count = 0;
    words >> command >> count;
    return count;
}

// "ping" is answered "pong"; "array N" sends N and N 32-bit words, then an empty answer.
class BenchHandler : public Server::Command {
public:
    explicit BenchHandler(Server& server) : server_(server) {}
    void Run(const std::string& request) override {
        if (request == "stop") {
            server_.Stop();
            server_.SendString("");
        } else if (request.rfind("array", 0) == 0) {
            const std::size_t count = ArrayCount(request);
            if (words_.size() < count) words_.resize(count, 0x01020304u);
            server_.SendWord32(static_cast<std::uint32_t>(count));
            server_.SendWords32(static_cast<std::int64_t>(count), words_.data());
            server_.SendString("");
        } else {
            server_.SendString("pong");
        }
    }
    std::unique_ptr<Command> Clone() const override { return std::make_unique<BenchHandler>(server_); }

private:
    Server& server_;
    std::vector<std::uint32_t> words_;
};

// One transport server per byte order, running for the whole program.
class TransportServer {
public:
    explicit TransportServer(int byteOrder)
        : server_(0, byteOrder, kTimeOut), handler_(server_), network_(byteOrder == NetworkByteOrder) {
        if (!server_.Listen()) throw std::runtime_error("cannot listen");
        thread_ = std::thread([this] { server_.Run(handler_); });
        client_ = Connect(server_.GetPort());
    }
    ~TransportServer() {
        Request("stop");
        close(client_);
        thread_.join();
    }
    int Client() const { return client_; }
    bool Network() const { return network_; }
    std::string Request(const std::string& request) {
        const auto frame = Frame(request, network_);
        WriteAll(client_, frame.data(), frame.size());
        return ReadFrame(client_, network_);
    }

private:
    Server server_;
    BenchHandler handler_;
    bool network_;
    std::thread thread_;
    int client_ = -1;
};

TransportServer& Transport(int byteOrder) {
    static TransportServer network(NetworkByteOrder);
    static TransportServer native(NativeByteOrder);
    return byteOrder == NetworkByteOrder ? network : native;
}

// The same exchanges with bare send/recv on both ends.
class PlainServer {
public:
    PlainServer() {
        std::uint16_t port = 0;
        const int listener = Listener(port);
        thread_ = std::thread([this, listener] {
            const int peer = accept(listener, nullptr, nullptr);
            close(listener);
            SetNoDelay(peer);
            std::vector<std::uint32_t> words;
            for (;;) {
                const std::string request = ReadFrame(peer);
                if (request.rfind("stop", 0) == 0) break;
                if (request.rfind("array", 0) == 0) {
                    const std::size_t count = ArrayCount(request);
                    if (words.size() < count) words.resize(count, 0x01020304u);
                    const auto n = static_cast<std::uint32_t>(count);
                    WriteAll(peer, &n, 4);
                    WriteAll(peer, words.data(), 4 * count);
                    const auto answer = Frame("");
                    WriteAll(peer, answer.data(), answer.size());
                } else {
                    const auto answer = Frame("pong");
                    WriteAll(peer, answer.data(), answer.size());
                }
            }
            close(peer);
        });
        client_ = Connect(port);
    }
    ~PlainServer() {
        const auto frame = Frame("stop");
        WriteAll(client_, frame.data(), frame.size());
        thread_.join();
        close(client_);
    }
    int Client() const { return client_; }

private:
    std::thread thread_;
    int client_ = -1;
};

PlainServer& Plain() {
    static PlainServer plain;
    return plain;
}

void RoundTrip(benchmark::State& state, int client, bool network) {
    const auto frame = Frame("ping", network);
    for (auto _ : state) {
        WriteAll(client, frame.data(), frame.size());
        benchmark::DoNotOptimize(ReadFrame(client, network));
    }
}

// The client takes the words as they come; converting them is the client's business.
void ArrayTransfer(benchmark::State& state, int client, bool network) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto frame = Frame("array " + std::to_string(count), network);
    std::vector<std::uint32_t> words(count);
    for (auto _ : state) {
        WriteAll(client, frame.data(), frame.size());
        std::uint32_t n = 0;
        ReadAll(client, &n, 4);
        ReadAll(client, words.data(), 4 * count);
        benchmark::DoNotOptimize(ReadFrame(client, network));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(4 * count));
}

void TransportRoundTrip(benchmark::State& state) {
    auto& transport = Transport(static_cast<int>(state.range(0)));
    RoundTrip(state, transport.Client(), transport.Network());
}
void PlainRoundTrip(benchmark::State& state) { RoundTrip(state, Plain().Client(), false); }

void TransportArrayNetworkOrder(benchmark::State& state) {
    ArrayTransfer(state, Transport(NetworkByteOrder).Client(), true);
}
void TransportArrayNativeOrder(benchmark::State& state) {
    ArrayTransfer(state, Transport(NativeByteOrder).Client(), false);
}
void PlainArray(benchmark::State& state) { ArrayTransfer(state, Plain().Client(), false); }

constexpr int kArrayWords = 4 << 20;  // a 16 MB array, as a 2048 x 2048 32-bit image

}  // namespace

BENCHMARK(TransportRoundTrip)->Arg(NetworkByteOrder)->Arg(NativeByteOrder)->UseRealTime();
BENCHMARK(PlainRoundTrip)->UseRealTime();
BENCHMARK(TransportArrayNetworkOrder)->Arg(kArrayWords)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransportArrayNativeOrder)->Arg(kArrayWords)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainArray)->Arg(kArrayWords)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
