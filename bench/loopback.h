#pragma once
// Plain loopback sockets for the transfer benchmarks: whole-buffer send and receive, the string
// frame of the wire protocol in native order, and a peer thread that answers the same exchanges
// as a server would with bare send/recv: the physical limit of a transfer over loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace korv_bench {

inline void SetNoDelay(int socket) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

inline void WriteAll(int socket, const void* data, std::size_t n) {
    const auto* bytes = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t sent = send(socket, bytes, n, MSG_NOSIGNAL);
        if (sent <= 0) throw std::runtime_error("send failed");
        bytes += sent;
        n -= static_cast<std::size_t>(sent);
    }
}

inline void ReadAll(int socket, void* data, std::size_t n) {
    auto* bytes = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t got = recv(socket, bytes, n, 0);
        if (got <= 0) throw std::runtime_error("recv failed");
        bytes += got;
        n -= static_cast<std::size_t>(got);
    }
}

inline void WriteWord32(int socket, std::uint32_t word, bool network = false) {
    const std::uint32_t w = network ? htonl(word) : word;
    WriteAll(socket, &w, 4);
}

inline std::uint32_t ReadWord32(int socket, bool network = false) {
    std::uint32_t w = 0;
    ReadAll(socket, &w, 4);
    return network ? ntohl(w) : w;
}

// A string item: its length counting the closing zero, the text, the zero.
inline std::vector<char> Frame(const std::string& text, bool network = false) {
    const std::uint32_t length = static_cast<std::uint32_t>(text.size() + 1);
    const std::uint32_t word = network ? htonl(length) : length;
    const auto* lengthBytes = reinterpret_cast<const char*>(&word);
    std::vector<char> bytes(lengthBytes, lengthBytes + 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back('\0');
    return bytes;
}

inline void WriteFrame(int socket, const std::string& text, bool network = false) {
    const auto frame = Frame(text, network);
    WriteAll(socket, frame.data(), frame.size());
}

inline std::string ReadFrame(int socket, bool network = false) {
    const std::uint32_t length = ReadWord32(socket, network);
    std::string text(length, '\0');
    ReadAll(socket, text.data(), length);
    if (!text.empty()) text.pop_back();
    return text;
}

// A listening loopback socket on a free port.
inline int Listener(std::uint16_t& port) {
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

inline int Connect(std::uint16_t port) {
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

// The peer answers "send N" with N as a word, N bytes and an empty string; "take" with reading a
// count word and that many bytes, then an empty string; anything else with "pong"; "stop" ends it.
// Its buffers are kept between requests, as a server keeps its images. It runs in a process of
// its own, as korvhost does: a wake-up across processes costs more than one within a process.
class PlainPeer {
public:
    PlainPeer() {
        std::uint16_t port = 0;
        const int listener = Listener(port);
        child_ = fork();
        if (child_ < 0) throw std::runtime_error("fork failed");
        if (child_ == 0) {
            const int peer = accept(listener, nullptr, nullptr);
            close(listener);
            SetNoDelay(peer);
            Serve(peer);
            close(peer);
            _exit(0);
        }
        close(listener);
        client_ = Connect(port);
    }
    ~PlainPeer() {
        WriteFrame(client_, "stop");
        waitpid(child_, nullptr, 0);
        close(client_);
    }
    PlainPeer(const PlainPeer&) = delete;
    PlainPeer& operator=(const PlainPeer&) = delete;
    int Client() const { return client_; }

private:
    static void Serve(int peer) {
        std::vector<char> bytes;
        for (;;) {
            const std::string request = ReadFrame(peer);
            if (request == "stop") return;
            if (request.rfind("send ", 0) == 0) {
                std::size_t n = 0;
                std::istringstream(request.substr(5)) >> n;
                if (bytes.size() < n) bytes.resize(n, 'x');
                WriteWord32(peer, static_cast<std::uint32_t>(n));
                WriteAll(peer, bytes.data(), n);
                WriteFrame(peer, "");
            } else if (request == "take") {
                const std::size_t n = ReadWord32(peer);
                if (bytes.size() < n) bytes.resize(n);
                ReadAll(peer, bytes.data(), n);
                WriteFrame(peer, "");
            } else {
                WriteFrame(peer, "pong");
            }
        }
    }

    pid_t child_ = -1;
    int client_ = -1;
};

}  // namespace korv_bench
