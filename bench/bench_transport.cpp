// The transport against the physical limit: a small request's round trip and a 16 MB array
// transfer through Server and SocketsCom in both byte orders, beside a plain loopback peer
// moving the same bytes with bare send/recv (no waits, no conversion).
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_table.h"
#include "bench/loopback.h"
#include "net/server.h"

namespace korv_bench {
namespace {
using namespace QZ_Sockets;

constexpr int kTimeOut = 60;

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
        WriteFrame(client_, request, network_);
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

PlainPeer& Plain() {
    static PlainPeer plain;
    return plain;
}

void RoundTrip(int client, bool network, const std::string& request) {
    WriteFrame(client, request, network);
    ReadFrame(client, network);
}

// The client takes the bytes as they come; converting them is the client's business.
void ArrayTransfer(int client, bool network, const std::string& request, std::vector<char>& into) {
    WriteFrame(client, request, network);
    ReadWord32(client, network);
    ReadAll(client, into.data(), into.size());
    ReadFrame(client, network);
}

constexpr std::size_t kArrayWords = 4 << 20;  // a 16 MB array, as a 2048 x 2048 32-bit image

void Register() {
    auto plainTrip = [](int, int) -> Body { return [] { RoundTrip(Plain().Client(), false, "ping"); }; };
    auto plainArray = [](int, int) -> Body {
        auto words = std::make_shared<std::vector<char>>(4 * kArrayWords);
        const std::string request = "send " + std::to_string(words->size());
        return [=] { ArrayTransfer(Plain().Client(), false, request, *words); };
    };
    for (const int order : {NetworkByteOrder, NativeByteOrder}) {
        const std::string type = order == NetworkByteOrder ? "network order" : "native order";
        auto trip = [order](int, int) -> Body {
            return [order] { RoundTrip(Transport(order).Client(), Transport(order).Network(), "ping"); };
        };
        Compare("transport round trip", type, {"ours", nullptr, trip}, {{"loopback copy", nullptr, plainTrip}}, {0},
                {1});
        auto array = [order](int, int) -> Body {
            auto words = std::make_shared<std::vector<char>>(4 * kArrayWords);
            const std::string request = "array " + std::to_string(kArrayWords);
            return [=] { ArrayTransfer(Transport(order).Client(), Transport(order).Network(), request, *words); };
        };
        Compare("transport 32-bit array 16 MB", type, {"ours", nullptr, array},
                {{"loopback copy", nullptr, plainArray}}, {2048}, {1});
    }
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    korv_bench::Register();
    return korv_bench::Main(argc, argv);
}
