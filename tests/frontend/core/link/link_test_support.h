#pragma once
// A scripted peer for the front end's link: a loopback listener whose accepted socket the test
// reads and writes byte by byte, and a shell that records what it is shown.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/frontend/core/recording_shell.h"

namespace fe_link_test {

using fe_test::RecordingShell;

class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("loopback listener failed");
        }
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        for (const int fd : earlier_) close(fd);
        if (peer_ >= 0) close(peer_);
        close(fd_);
    }
    std::uint16_t Port() const { return port_; }
    // True when a connection waits to be accepted.
    bool Pending() const {
        pollfd entry{fd_, POLLIN, 0};
        return poll(&entry, 1, 0) > 0;
    }
    // The next connection becomes the peer; earlier ones stay open until the end.
    void Accept() {
        if (peer_ >= 0) earlier_.push_back(peer_);
        peer_ = accept(fd_, nullptr, nullptr);
    }
    // A length-prefixed string in network order from the client.
    std::string ReadString() const {
        const auto length = Read(4);
        const std::size_t n = (std::size_t{length[0]} << 24) | (std::size_t{length[1]} << 16) |
                              (std::size_t{length[2]} << 8) | length[3];
        const auto bytes = Read(n);
        return std::string(bytes.begin(), bytes.end()).c_str();
    }
    // A length-prefixed string in network order to the client.
    void WriteString(const std::string& text) const {
        const std::size_t n = text.size() + 1;
        std::vector<unsigned char> bytes{static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                         static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        Write(bytes);
    }
    void Write(const std::vector<unsigned char>& bytes) const {
        if (send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("peer write failed");
        }
    }
    // Exactly n bytes from the client.
    std::vector<unsigned char> Read(std::size_t n) const {
        std::vector<unsigned char> bytes(n);
        for (std::size_t got = 0; got < n;) {
            const ssize_t r = recv(peer_, bytes.data() + got, n - got, 0);
            if (r <= 0) throw std::runtime_error("peer read failed");
            got += static_cast<std::size_t>(r);
        }
        return bytes;
    }
    void ClosePeer() {
        close(peer_);
        peer_ = -1;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    std::vector<int> earlier_;
    std::uint16_t port_ = 0;
};

}  // namespace fe_link_test
