// The real korvhost over loopback: images of 16 MB and 64 MB (RGB888, whose pixels the stream
// carries swapped, a ByteImage and a FloatImage) through *clientwrite and *clientread, and a
// small request's round trip, beside a plain loopback peer moving the same bytes in the same
// exchanges. The client reads into buffers it keeps, so its own allocations stay out of the
// timing.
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

std::string Name(const std::string& type, int side) { return type + std::to_string(side); }

// One server for the whole program, holding one image of each benchmarked type and side.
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

    // Stores the image Name(type, side) on the server once; its binary stream.
    const std::vector<char>& Stream(const std::string& type, int side) {
        const std::string name = Name(type, side);
        auto& bytes = streams_[name];
        if (!bytes.empty()) return bytes;
        if (type == "RGB888Image") {
            WriteFrame(client_, "*setrgb888image " + name + " bench");
            WriteWord32(client_, static_cast<std::uint32_t>(side));
            WriteWord32(client_, static_cast<std::uint32_t>(side));
            const std::vector<std::uint32_t> pixels(std::size_t(side) * side, 0x00102030u);
            WriteAll(client_, pixels.data(), pixels.size() * 4);
            ReadFrame(client_);
        } else {
            const std::string size = std::to_string(side) + " " + std::to_string(side);
            WriteFrame(client_, "create " + name + " " + type + " " + size);
            ReadFrame(client_);
            WriteFrame(client_, "setallpixels " + name + " 7");
            ReadFrame(client_);
        }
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
    std::map<std::string, std::vector<char>> streams_;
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

// *clientwrite and *clientread of one image type at the given sides.
void CompareTransfers(const std::string& type, const std::string& label, const std::vector<int>& sides) {
    auto clientWrite = [type](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(type, side));
        const std::string request = "*clientwrite " + Name(type, side);
        return [=] { Fetch(Server().Client(), request, *bytes); };
    };
    auto plainWrite = [type](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(type, side));
        const std::string request = "send " + std::to_string(bytes->size());
        return [=] { Fetch(Plain().Client(), request, *bytes); };
    };
    Compare("*clientwrite", label, {"ours", nullptr, clientWrite}, {{"loopback copy", nullptr, plainWrite}}, sides, {1});

    // A read replacing an image of the same size reuses the replaced image's buffer; the
    // warm-up reads (this one and the table's) reach that state, as the peer's kept buffer has.
    auto clientRead = [type](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(type, side));
        Deliver(Server().Client(), "*clientread copy", *bytes);
        return [=] { Deliver(Server().Client(), "*clientread copy", *bytes); };
    };
    auto plainRead = [type](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(type, side));
        return [=] { Deliver(Plain().Client(), "take", *bytes); };
    };
    Compare("*clientread", label, {"ours", nullptr, clientRead}, {{"loopback copy", nullptr, plainRead}}, sides, {1});

    // A read into a name the workspace does not hold: a new buffer every time (deleting it
    // again is timed too), beside the peer's kept buffer.
    auto freshRead = [type](int side, int) -> Body {
        auto bytes = std::make_shared<std::vector<char>>(Server().Stream(type, side));
        return [=] {
            Deliver(Server().Client(), "*clientread fresh", *bytes);
            Exchange(Server().Client(), "delete fresh");
        };
    };
    Compare("*clientread new image", label, {"ours", nullptr, freshRead}, {{"loopback copy", nullptr, plainRead}}, sides,
            {1});
}

// Each transfer right after the other one of the same image (untimed): a read after a write of
// the same size, and a write after a read, beside the peer's take after a send and send after a
// take.
void CompareAfterTheOther(const std::string& type, const std::string& label, int side) {
    auto streamOf = [type](int side) { return std::make_shared<std::vector<char>>(Server().Stream(type, side)); };
    auto clientRead = [=](int side, int) -> PrecededBody {
        auto bytes = streamOf(side);
        const std::string write = "*clientwrite " + Name(type, side);
        Deliver(Server().Client(), "*clientread copy", *bytes);
        return {[=] { Fetch(Server().Client(), write, *bytes); },
                [=] { Deliver(Server().Client(), "*clientread copy", *bytes); }};
    };
    auto plainRead = [=](int side, int) -> PrecededBody {
        auto bytes = streamOf(side);
        const std::string send = "send " + std::to_string(bytes->size());
        return {[=] { Fetch(Plain().Client(), send, *bytes); }, [=] { Deliver(Plain().Client(), "take", *bytes); }};
    };
    ComparePreceded("*clientread after *clientwrite", label, {"ours", clientRead}, {{"loopback copy", plainRead}},
                    {side});
    auto clientWrite = [=](int side, int) -> PrecededBody {
        auto bytes = streamOf(side);
        const std::string write = "*clientwrite " + Name(type, side);
        Deliver(Server().Client(), "*clientread copy", *bytes);
        return {[=] { Deliver(Server().Client(), "*clientread copy", *bytes); },
                [=] { Fetch(Server().Client(), write, *bytes); }};
    };
    auto plainWrite = [=](int side, int) -> PrecededBody {
        auto bytes = streamOf(side);
        const std::string send = "send " + std::to_string(bytes->size());
        return {[=] { Deliver(Plain().Client(), "take", *bytes); }, [=] { Fetch(Plain().Client(), send, *bytes); }};
    };
    ComparePreceded("*clientwrite after *clientread", label, {"ours", clientWrite}, {{"loopback copy", plainWrite}},
                    {side});
}

void Register() {
    CompareTransfers("RGB888Image", "RGB888 stream", {2048, 4096});  // 16 MB and 64 MB of pixels
    CompareTransfers("ByteImage", "Byte stream", {4096});            // 16 MB
    CompareTransfers("FloatImage", "Float stream", {4096});          // 64 MB
    CompareAfterTheOther("ByteImage", "Byte stream", 4096);
    CompareAfterTheOther("FloatImage", "Float stream", 4096);

    auto roundTrip = [](int, int) -> Body { return [] { Exchange(Server().Client(), "test echo x"); }; };
    auto nopTrip = [](int, int) -> Body { return [] { Exchange(Server().Client(), "nop"); }; };
    auto plainTrip = [](int, int) -> Body { return [] { Exchange(Plain().Client(), "ping"); }; };
    Compare("request round trip", "short string", {"ours", nullptr, roundTrip}, {{"loopback echo", nullptr, plainTrip}},
            {0}, {1});
    Compare("request round trip", "nop", {"ours", nullptr, nopTrip}, {{"loopback echo", nullptr, plainTrip}}, {0}, {1});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    korv_bench::Register();
    return korv_bench::Main(argc, argv);
}
