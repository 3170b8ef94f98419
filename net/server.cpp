#include "net/server.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <thread>
#include <vector>

#include "net/bind_address.h"
#include "net/socket_error.h"

namespace QZ_Sockets {
namespace {

// After an answer the client's unread bytes are read away before the socket is closed:
// closing over unread data would reset the connection and could destroy the answer on
// its way. Bounded, so a client that neither reads nor closes cannot hold the server.
constexpr std::chrono::milliseconds kDrainTime{2000};
constexpr std::int64_t kDrainBytes = std::int64_t{64} << 20;

// accept() failures that belong to the one connection being accepted: the next may succeed.
bool ConnectionFailure(int errnoValue) {
    switch (errnoValue) {
        case EINTR: case EAGAIN: case ECONNABORTED: case EPROTO: case EPERM:
        case ENETDOWN: case ENOPROTOOPT: case EHOSTDOWN: case ENONET:
        case EHOSTUNREACH: case EOPNOTSUPP: case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

// accept() failures that may pass once other processes free resources; retried for a while.
bool ResourceShortage(int errnoValue) {
    return errnoValue == EMFILE || errnoValue == ENFILE || errnoValue == ENOBUFS || errnoValue == ENOMEM;
}
constexpr int kResourceRetries = 50;
constexpr std::chrono::milliseconds kResourceRetryPause{100};

Error SocketError(const std::string& message, int errnoValue) {
    return Error(message, WinSockCodeOfErrno(errnoValue));
}

void SetOption(int socket, int level, int option) {
    const int on = 1;
    setsockopt(socket, level, option, &on, sizeof on);
}

void DrainBriefly(int socket) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kDrainTime;
    std::vector<char> buffer(64 * 1024);
    std::int64_t discarded = 0;
    while (discarded < kDrainBytes) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0) return;
        pollfd entry{socket, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(remaining));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        const ssize_t n = recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return;  // the client has closed, or the connection is broken
        discarded += n;
    }
}

// The wait for the next request has no time limit; every later transfer has the configured
// one again, however the wait ends.
class UnlimitedWait {
public:
    explicit UnlimitedWait(SocketsCom& com) : com_(com), savedSeconds_(com.GetTimeOut().seconds) {
        com_.SetTimeOut({std::numeric_limits<std::int32_t>::max(), 0});
    }
    ~UnlimitedWait() { com_.SetTimeOut({savedSeconds_, 0}); }
    UnlimitedWait(const UnlimitedWait&) = delete;
    UnlimitedWait& operator=(const UnlimitedWait&) = delete;

private:
    SocketsCom& com_;
    std::int32_t savedSeconds_;
};

}  // namespace

Server::Server(std::uint16_t port, int byteOrder, int timeOutSeconds) : SocketsCom(byteOrder, timeOutSeconds) {
    SetPort(port);
}

Server::~Server() {
    if (GetSocket() >= 0) close(GetSocket());
    if (listenSocket_ >= 0) close(listenSocket_);
}

void Server::OpenListeningSocket() {
    // A peer that goes away must never end the process; every send also says MSG_NOSIGNAL.
    std::signal(SIGPIPE, SIG_IGN);

    const char* requested = std::getenv(kBindVariable);
    BindAddress where;
    if (!ParseBindAddress(requested, where)) {
        throw Error(std::string("[Server::Run] ") + kBindVariable + " is not an IPv4 address: " + requested,
                    WinSockCodeOfErrno(EADDRNOTAVAIL));
    }
    if (!where.warning.empty()) std::cerr << where.warning << std::endl;

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) throw SocketError("[Server::Run] Error in socket", errno);

    boundAddress_ = sockaddr_in{};
    boundAddress_.sin_family = AF_INET;
    boundAddress_.sin_addr = where.address;
    boundAddress_.sin_port = htons(GetPort());
    SetOption(listener, IPPROTO_TCP, TCP_NODELAY);
    SetOption(listener, SOL_SOCKET, SO_REUSEADDR);

    const auto fail = [listener](const char* message) {
        const int errnoValue = errno;
        close(listener);
        return SocketError(message, errnoValue);
    };
    if (bind(listener, reinterpret_cast<const sockaddr*>(&boundAddress_), sizeof boundAddress_) != 0) {
        throw fail("[Server::Run] Error in bind, possible cause: socket already in use by another (Korvsys) server");
    }
    if (listen(listener, 5) != 0) throw fail("[Server::Run] Error in listen");

    // With port 0 the system has chosen one.
    sockaddr_in actual{};
    socklen_t length = sizeof actual;
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&actual), &length) == 0) SetPort(ntohs(actual.sin_port));
    listenSocket_ = listener;
}

bool Server::Listen() {
    if (IsListening()) return true;
    try {
        OpenListeningSocket();
        return true;
    } catch (const Error& e) {
        std::cerr << "[Server::Run] " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "[Server::Run] unknown exception caught" << std::endl;
    }
    return false;
}

void Server::AcceptClient() {
    int resourceRetries = 0;
    for (;;) {
        const int client = accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            SetOption(client, IPPROTO_TCP, TCP_NODELAY);
            SetSocket(client);
            return;
        }
        const int errnoValue = errno;
        if (ConnectionFailure(errnoValue)) continue;
        if (ResourceShortage(errnoValue) && ++resourceRetries <= kResourceRetries) {
            std::this_thread::sleep_for(kResourceRetryPause);
            continue;
        }
        throw SocketError("[Server::Run] Accept not successfull", errnoValue);
    }
}

void Server::ReceiveRequest() {
    UnlimitedWait wait(*this);
    lastRequest_ = ReceiveString();
}

void Server::CloseClient() {
    const int client = GetSocket();
    if (client < 0) return;
    SetSocket(-1);
    // Stop writing first, so the client reads the answer and then the end of the stream.
    shutdown(client, SHUT_WR);
    DrainBriefly(client);
    // Linux releases the descriptor even when close() is interrupted.
    if (close(client) != 0 && errno != EINTR) throw SocketError("[Server::Run] Error in close(sock)", errno);
}

bool Server::Run(Command& handler) {
    try {
        if (!IsListening()) OpenListeningSocket();
        while (!stopped_) {
            std::cout << "listen" << std::endl;
            AcceptClient();
            std::cout << "connected" << std::endl;
            try {
                while (!stopped_) {
                    ReceiveRequest();
                    handler.Run(lastRequest_);
                }
            } catch (const std::exception& e) {
                std::cerr << e.what() << std::endl;
            } catch (...) {
                std::cerr << "[Server::Run] unknown exception caught" << std::endl;
            }
            CloseClient();
            std::cout << "disconnected" << std::endl;
        }
        return true;
    } catch (const Error& e) {
        std::cerr << "[Server::Run] " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "[Server::Run] unknown exception caught" << std::endl;
    }
    return stopped_;
}

}  // namespace QZ_Sockets
