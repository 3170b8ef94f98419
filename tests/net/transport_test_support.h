#pragma once
// Loopback connections, captured console streams and a request handler for the transport
// tests. The peer side is always the wire client, which encodes on its own.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>

#include "net/server.h"
#include "tests/e2e/client/wire_client.h"
#include "tests/support/env_var.h"

namespace transport_test {

// A bound only: no test waits for it.
constexpr int kTimeOut = 60;

inline korv_e2e::WireOrder WireOrderOf(int byteOrder) {
    return byteOrder == QZ_Sockets::NetworkByteOrder ? korv_e2e::WireOrder::Network : korv_e2e::WireOrder::Native;
}

inline const char* OrderName(int byteOrder) {
    return byteOrder == QZ_Sockets::NetworkByteOrder ? "Network" : "Native";
}

// A SocketsCom on the server end of a loopback connection whose other end is a WireClient.
class LoopbackPair {
public:
    LoopbackPair(int byteOrder, int timeOutSeconds)
        : com(byteOrder, timeOutSeconds), client(WireOrderOf(byteOrder)) {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("loopback listener failed");
        }
        client.Connect(ntohs(address.sin_port));
        com.SetSocket(accept(listener, nullptr, nullptr));
        close(listener);
        if (com.GetSocket() < 0) throw std::runtime_error("loopback accept failed");
    }
    ~LoopbackPair() {
        if (com.GetSocket() >= 0) close(com.GetSocket());
    }

    QZ_Sockets::SocketsCom com;
    korv_e2e::WireClient client;
};

// Collects what is written to `stream` while it lives.
class CapturedStream {
public:
    explicit CapturedStream(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
    ~CapturedStream() { Restore(); }
    void Restore() {
        if (saved_) stream_.rdbuf(saved_);
        saved_ = nullptr;
    }
    std::string Text() const { return text_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream text_;
    std::streambuf* saved_;
};

// Stands in for the server program's request handler: a few commands that exercise the
// transfers, and the same rule for failures (the error text and a line end as the answer,
// then the exception goes on and ends the connection).
class FakeHandler : public QZ_Sockets::Server::Command {
public:
    explicit FakeHandler(QZ_Sockets::Server& server) : server_(server) {}
    void Run(const std::string& request) override;
    std::unique_ptr<Command> Clone() const override { return std::make_unique<FakeHandler>(server_); }

private:
    std::string Execute(const std::string& request);
    QZ_Sockets::Server& server_;
};

// A Server on a free loopback port, running on its own thread with a FakeHandler; its
// console output is captured until it has stopped.
class ServerHarness {
public:
    // `host`: where the server listens (the bind variable must say the same).
    ServerHarness(int byteOrder, int timeOutSeconds, std::string host = "127.0.0.1");
    ~ServerHarness();

    std::uint16_t Port() const { return server_.GetPort(); }
    int ByteOrder() const { return byteOrder_; }
    korv_e2e::WireOrder Order() const { return WireOrderOf(byteOrder_); }
    // A client connected to the server.
    std::unique_ptr<korv_e2e::WireClient> Connect() const;
    // Sends "stop" from a new client and waits for Run to return; its result.
    bool Stop();
    // Waits for Run to return after a client has stopped the server; its result.
    bool Join();
    // The console streams; complete once Stop has returned.
    std::string Out() const { return out_.Text(); }
    std::string Err() const { return err_.Text(); }

private:
    int byteOrder_;
    std::string host_;
    CapturedStream out_{std::cout};
    CapturedStream err_{std::cerr};
    QZ_Sockets::Server server_;
    FakeHandler handler_{server_};
    std::thread thread_;
    bool result_ = false;
};

using korv_test::EnvVar;

}  // namespace transport_test
