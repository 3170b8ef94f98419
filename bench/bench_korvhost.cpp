// The real korvhost over loopback: images of 16 MB and 64 MB through *clientwrite and
// *clientread, and a small request's round trip, beside a plain loopback peer moving the same
// bytes in the same exchanges. The client reads into buffers it keeps, so its own allocations
// stay out of the timing.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "bench/loopback.h"
#include "tests/e2e/fixture/korvhost_process.h"

namespace korv_bench {
namespace {

// One server for the whole program, holding one RGB888 image of each benchmarked side.
class Served {
public:
    Served() {
        if (!process_.WaitUntilListening()) throw std::runtime_error("korvhost did not start");
        client_ = Connect(port_);
    }
    ~Served() {
        WriteFrame(client_, "stop");
        ReadFrame(client_);
        close(client_);
        process_.WaitForExit();
    }
    int Client() const { return client_; }

    // Stores "img<side>" on the server once; its binary stream.
    const std::vector<char>& Stream(int side) {
        auto& bytes = streams_[side];
        if (!bytes.empty()) return bytes;
        const std::string name = "img" + std::to_string(side);
        WriteFrame(client_, "*setrgb888image " + name + " bench");
        WriteWord32(client_, static_cast<std::uint32_t>(side));
        WriteWord32(client_, static_cast<std::uint32_t>(side));
        const std::vector<std::uint32_t> pixels(std::size_t(side) * side, 0x00102030u);
        WriteAll(client_, pixels.data(), pixels.size() * 4);
        ReadFrame(client_);
        WriteFrame(client_, "*clientwrite " + name);
        bytes.resize(ReadWord32(client_));
        ReadAll(client_, bytes.data(), bytes.size());
        ReadFrame(client_);
        return bytes;
    }

private:
    std::uint16_t port_ = korv_e2e::FreeLoopbackPort();
    korv_e2e::KorvhostProcess process_{korv_e2e::KorvhostProcess::ServerArguments(port_, korv_e2e::WireOrder::Native)};
    int client_ = -1;
    std::map<int, std::vector<char>> streams_;
};

Served& Server() {
    static Served served;
    return served;
}

PlainPeer& Plain() {
    static PlainPeer plain;
    return plain;
}

// Sends the request, reads the count, the bytes into `into` and the answer.
void Fetch(int client, const std::string& request, std::vector<char>& into) {
    WriteFrame(client, request);
    const std::uint32_t n = ReadWord32(client);
    if (n != into.size()) throw std::runtime_error("unexpected byte count");
    ReadAll(client, into.data(), n);
    ReadFrame(client);
}

// Sends the request, the count and the bytes, then reads the answer.
void Deliver(int client, const std::string& request, const std::vector<char>& bytes) {
    WriteFrame(client, request);
    WriteWord32(client, static_cast<std::uint32_t>(bytes.size()));
    WriteAll(client, bytes.data(), bytes.size());
    const std::string answer = ReadFrame(client);
    if (answer.starts_with("[")) throw std::runtime_error("*clientread: " + answer);
}

void Exchange(int client, const std::string& request) {
    WriteFrame(client, request);
    ReadFrame(client);
}

void Register() {
    const std::string type = "RGB888 stream";
    const std::vector<int> sides = {2048, 4096};  // 16 MB and 64 MB of pixels
    auto clientWrite = [](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(side));
        const std::string request = "*clientwrite img" + std::to_string(side);
        return [=] { Fetch(Server().Client(), request, *bytes); };
    };
    auto plainWrite = [](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(side));
        const std::string request = "send " + std::to_string(bytes->size());
        return [=] { Fetch(Plain().Client(), request, *bytes); };
    };
    Compare("*clientwrite", type, {"ours", nullptr, clientWrite}, {{"loopback copy", nullptr, plainWrite}}, sides, {1});

    auto clientRead = [](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(side));
        return [=] { Deliver(Server().Client(), "*clientread copy", *bytes); };
    };
    auto plainRead = [](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(side));
        return [=] { Deliver(Plain().Client(), "take", *bytes); };
    };
    Compare("*clientread", type, {"ours", nullptr, clientRead}, {{"loopback copy", nullptr, plainRead}}, sides, {1});

    auto roundTrip = [](int, int) -> Body { return [] { Exchange(Server().Client(), "test echo x"); }; };
    auto plainTrip = [](int, int) -> Body { return [] { Exchange(Plain().Client(), "ping"); }; };
    Compare("request round trip", "short string", {"ours", nullptr, roundTrip}, {{"loopback copy", nullptr, plainTrip}},
            {0}, {1});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    korv_bench::Register();
    return korv_bench::Main(argc, argv);
}
