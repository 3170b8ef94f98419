#pragma once
// The front end's connection to korvhost: one IPv4 TCP connection by host name or dotted
// address, with Nagle's delay off so short requests go out at once.

#include <cstdint>
#include <string>

#include "frontend/core/link/sockets_com.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

class TSocketsClient : public TSocketsCom {
public:
    // `shell` shows the status text of a failed connection attempt.
    TSocketsClient(Shell& shell, bool nativeByteOrder, int timeOutSeconds);
    ~TSocketsClient();

    // One attempt; false (and a status text) when the server does not accept. A host that is
    // neither a known name nor a dotted address raises ESocketsCom.
    bool TryToConnect(const std::string& host, std::uint16_t port);
    // An attempt unless connected; a failed one raises ESocketsCom.
    void Connect(const std::string& host, std::uint16_t port);
    void Disconnect();
    bool IsConnected() const { return connected_; }
    const std::string& Host() const { return host_; }

private:
    void CloseSocket();

    Shell& shell_;
    std::string host_;
    bool connected_ = false;
    int connectError_ = 0;  // WinSock code of the last failed attempt
};

}  // namespace Korvane
