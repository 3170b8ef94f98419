// The real korvhost over loopback: a small request's round trip, and image throughput through
// *clientwrite and *clientread, beside a plain loopback socket moving the same bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/fixture/korvhost_process.h"

namespace {
using namespace korv_e2e;

// One server for the whole program, holding images of the benchmarked sizes.
struct Served {
    std::uint16_t port = FreeLoopbackPort();
    KorvhostProcess process{KorvhostProcess::ServerArguments(port, WireOrder::Native)};
    WireClient client{WireOrder::Native};
    Served() {
        if (!process.WaitUntilListening()) throw std::runtime_error("korvhost did not start");
        client.Connect(port);
    }
    ~Served() { client.Request("stop"); }
    // The binary stream of an RGB888 image of side x side pixels, stored as "img<side>".
    std::vector<std::uint8_t> Image(int side) {
        const std::string name = "img" + std::to_string(side);
        client.SendString("*setrgb888image " + name + " bench");
        client.SendWord32(side);
        client.SendWord32(side);
        client.SendWords32(std::vector<std::uint32_t>(std::size_t(side) * side, 0x00102030));
        client.ReceiveString();
        client.SendString("*clientwrite " + name);
        const std::uint32_t n = client.ReceiveWord32();
        auto bytes = client.ReceiveRaw(n);
        client.ReceiveString();
        return bytes;
    }
};

Served& Server() {
    static Served served;
    return served;
}

void BM_RoundTrip(benchmark::State& state) {
    Served& s = Server();
    for (auto _ : state) benchmark::DoNotOptimize(s.client.Request("test echo x"));
}
BENCHMARK(BM_RoundTrip)->UseRealTime();

void BM_ClientWrite(benchmark::State& state) {
    Served& s = Server();
    const int side = static_cast<int>(state.range(0));
    const auto bytes = s.Image(side);
    for (auto _ : state) {
        s.client.SendString("*clientwrite img" + std::to_string(side));
        const std::uint32_t n = s.client.ReceiveWord32();
        benchmark::DoNotOptimize(s.client.ReceiveRaw(n));
        s.client.ReceiveString();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ClientWrite)->Arg(256)->Arg(2048)->UseRealTime();

void BM_ClientRead(benchmark::State& state) {
    Served& s = Server();
    const int side = static_cast<int>(state.range(0));
    const auto bytes = s.Image(side);
    for (auto _ : state) {
        s.client.SendString("*clientread copy");
        s.client.SendWord32(static_cast<std::uint32_t>(bytes.size()));
        s.client.SendRaw(bytes);
        s.client.ReceiveString();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ClientRead)->Arg(256)->Arg(2048)->UseRealTime();

// The same byte counts between two plain loopback sockets: one side sends, the other reads.
void BM_PlainSocketCopy(benchmark::State& state) {
    const std::size_t n = std::size_t(state.range(0)) * state.range(0) * 4;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    const int sender = socket(AF_INET, SOCK_STREAM, 0);
    connect(sender, reinterpret_cast<sockaddr*>(&address), length);
    const int receiver = accept(listener, nullptr, nullptr);
    std::vector<char> out(n, 'x');
    std::vector<char> in(n);
    for (auto _ : state) {
        std::thread reader([&] {
            std::size_t got = 0;
            while (got < n) {
                const ssize_t r = recv(receiver, in.data() + got, n - got, 0);
                if (r <= 0) break;
                got += std::size_t(r);
            }
        });
        std::size_t sent = 0;
        while (sent < n) {
            const ssize_t w = send(sender, out.data() + sent, n - sent, MSG_NOSIGNAL);
            if (w <= 0) break;
            sent += std::size_t(w);
        }
        reader.join();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(n));
    close(sender);
    close(receiver);
    close(listener);
}
BENCHMARK(BM_PlainSocketCopy)->Arg(256)->Arg(2048)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
