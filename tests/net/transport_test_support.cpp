/*
 * Runs a real Server on a thread of its own and answers its requests with a few test commands. The
 * harness constructor listens and then starts Server::Run on the thread. Each request text goes
 * through FakeHandler::Run to Execute, which may move words, doubles or bytes over the same
 * connection before its return value goes out as the closing string. The thread writes result_, so
 * it is read only after a join, which both Stop and Join ensure.
 */
#include "tests/net/transport_test_support.h"

#include <sstream>
#include <vector>

#include "base/error.h"
#include "net/socket_error.h"

namespace transport_test {
namespace {
constexpr std::uint32_t kMaxCount = 1u << 24;

// Bounds the vector made from a number the client sends: at most 2^24 elements, which is 64 MiB of
// 32-bit words.
std::uint32_t CheckedCount(std::uint32_t count) {
    if (count > kMaxCount) throw QZ_Korvcore_V3::Error("[Fake] count too large");
    return count;
}

template <class Word>
std::string Joined(const std::vector<Word>& values) {
    std::ostringstream text;
    for (std::size_t i = 0; i < values.size(); ++i) text << (i ? " " : "") << values[i];
    return text.str();
}
}  // namespace

std::string FakeHandler::Execute(const std::string& request) {
    std::istringstream words(request);
    std::string command;
    words >> command;
    // Skips one separator, so "echo a b" leaves "a b". A bare "echo" has nothing behind it, and
    // substr would throw for a start past the end.
    const std::string rest = request.size() > command.size() ? request.substr(command.size() + 1) : "";
    if (command == "echo") return rest;
    if (command == "fail") throw QZ_Korvcore_V3::Error("[Fake] " + rest);
    // An int is no std::exception, so it passes both handlers in Run and no answer is sent.
    if (command == "throwint") throw 42;
    if (command == "stop") {
        server_.Stop();
        return "[StopServer] server is stopped\n";
    }
    if (command == "words16") {
        std::vector<std::uint16_t> values(CheckedCount(server_.ReceiveWord32()));
        server_.ReceiveWords16(static_cast<std::int64_t>(values.size()), values.data());
        server_.SendWords16(static_cast<std::int64_t>(values.size()), values.data());
        return Joined(values);
    }
    if (command == "words32") {
        std::vector<std::uint32_t> values(CheckedCount(server_.ReceiveWord32()));
        server_.ReceiveWords32(static_cast<std::int64_t>(values.size()), values.data());
        server_.SendWords32(static_cast<std::int64_t>(values.size()), values.data());
        return Joined(values);
    }
    if (command == "doubles") {
        const std::vector<double> values{1.0, -2.5};
        server_.SendWord32(static_cast<std::uint32_t>(values.size()));
        server_.SendDoubles(static_cast<std::int64_t>(values.size()), values.data());
        return "";
    }
    if (command == "payload") {
        std::size_t size = 0;
        words >> size;
        std::vector<unsigned char> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i);
        server_.SendBytes(static_cast<std::int64_t>(size), bytes.data());
        return "done";
    }
    return "length " + std::to_string(request.size());
}

void FakeHandler::Run(const std::string& request) {
    std::string answer;
    try {
        answer = Execute(request);
    } catch (const QZ_Sockets::Error&) {
        throw;  // the connection is broken: nothing can be answered
    } catch (const std::exception& e) {
        server_.SendString(std::string(e.what()) + "\n");
        throw;
    }
    server_.SendString(answer);
}

ServerHarness::ServerHarness(int byteOrder, int timeOutSeconds, std::string host)
    : byteOrder_(byteOrder), host_(std::move(host)), server_(0, byteOrder, timeOutSeconds) {
    // Listening comes before the thread starts, so the port is open once the constructor returns,
    // and a failure throws with no thread left to join.
    if (!server_.Listen()) throw std::runtime_error("test server cannot listen: " + err_.Text());
    thread_ = std::thread([this] { result_ = server_.Run(handler_); });
}

ServerHarness::~ServerHarness() {
    try {
        Stop();
    } catch (const std::exception& e) {
        // Run cannot be reached any more; joining would wait for ever.
        std::cerr << "test server does not stop: " << e.what() << std::endl;
        std::abort();
    }
}

std::unique_ptr<korv_e2e::WireClient> ServerHarness::Connect() const {
    auto client = std::make_unique<korv_e2e::WireClient>(Order());
    client->Connect(Port(), host_);
    return client;
}

bool ServerHarness::Stop() {
    // After an earlier Stop or Join the thread is no longer joinable, so a repeated call, or the
    // destructor's, sends nothing and returns the stored result.
    if (thread_.joinable()) Connect()->Request("stop");
    return Join();
}

bool ServerHarness::Join() {
    if (thread_.joinable()) {
        thread_.join();
        // Only after the join, since the server thread may write to the console until then.
        out_.Restore();
        err_.Restore();
    }
    return result_;
}

}  // namespace transport_test
