#include "frontend/core/link/sockets_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Korvane {
namespace {

// The WinSock code of a failed name look-up.
int LookUpErrorCode(int result) {
    switch (result) {
        case EAI_NONAME: return 11001;
        case EAI_AGAIN: return 11002;
        case EAI_FAIL: return 11003;
        case EAI_NODATA: return 11004;
        case EAI_SYSTEM: return WinSockCodeOf(errno);
        default: return 11001;
    }
}

// The first IPv4 address of `host` by name; false with the look-up's code when there is none.
bool LookUp(const std::string& host, in_addr& address, int& code) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
        code = LookUpErrorCode(result);
        return false;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

}  // namespace

TSocketsClient::TSocketsClient(Shell& shell, bool nativeByteOrder, int timeOutSeconds)
    : TSocketsCom(nativeByteOrder, timeOutSeconds), shell_(shell) {}

TSocketsClient::~TSocketsClient() {
    if (connected_) CloseSocket();
}

void TSocketsClient::CloseSocket() {
    close(socket_);
    socket_ = -1;
    connected_ = false;
}

bool TSocketsClient::TryToConnect(const std::string& host, std::uint16_t port) {
    host_ = host;
    port_ = port;
    if (socket_ >= 0 && !connected_) {
        close(socket_);  // a socket left by an earlier failed attempt
        socket_ = -1;
    }
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        connectError_ = WinSockCodeOf(errno);
        return false;
    }
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    int code = 0;
    if (!LookUp(host, address.sin_addr, code) && inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        close(socket_);
        socket_ = -1;
        RaiseError("TClient.TryToConnect(inet_addr)", code);
    }
    address.sin_port = htons(port);
    int result;
    do {
        result = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        connected_ = true;
        return true;
    }
    connectError_ = WinSockCodeOf(errno);
    close(socket_);
    socket_ = -1;
    shell_.ShowStatus("TClient.TryToConnect: can not connect to server");
    return false;
}

void TSocketsClient::Connect(const std::string& host, std::uint16_t port) {
    if (connected_) return;
    connectError_ = 0;
    if (!TryToConnect(host, port)) RaiseError("TClient.Connect(connect)", connectError_);
}

void TSocketsClient::Disconnect() {
    if (!connected_) return;
    // close() releases the descriptor even when it reports an error, so the connection is gone
    // either way; keeping the flag would let a later close hit a descriptor reused since.
    const int result = close(socket_);
    const int code = WinSockCodeOf(errno);
    socket_ = -1;
    connected_ = false;
    if (result != 0 && code != 10004) RaiseError("TClient.Destroy(closesocket)", code);
}

}  // namespace Korvane
