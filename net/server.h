#pragma once
// A TCP server for one client at a time: it accepts a client, receives request strings one
// after the other and hands each to the request handler, until the client goes or a request
// ends in an exception; then it closes the connection and accepts the next client. The stop
// flag, set from within a request, ends the loop once that request has been answered.
//
// The handler does all the talking: it reads whatever binary data the request announces,
// sends whatever the command produces and then the one answer string, all through this
// object's transfers. An exception out of the handler ends the connection.

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

#include "net/sockets_com.h"

namespace QZ_Sockets {

class Server : public SocketsCom {
public:
    class Command {
    public:
        virtual ~Command() = default;
        virtual void Run(const std::string& request) = 0;
        virtual std::unique_ptr<Command> Clone() const = 0;
    };

    // Port 0 lets the system choose a free port; GetPort() tells it after Listen().
    Server(std::uint16_t port, int byteOrder, int timeOutSeconds);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Creates the listening socket, binds it (127.0.0.1, or the address in KORVHOST_BIND) and
    // listens. A failure is written to the standard error stream and gives false: the program
    // cannot serve. Run() calls it when it has not been called.
    bool Listen();
    bool IsListening() const { return listenSocket_ >= 0; }

    // Serves clients until the stop flag is set (true) or the listening socket fails (false).
    bool Run(Command& handler);

    // Takes effect once the current request has been answered.
    void Stop() { stopped_ = true; }
    bool IsStopped() const { return stopped_; }

    // The request being served.
    const std::string& GetLastRequest() const { return lastRequest_; }

private:
    void OpenListeningSocket();
    void AcceptClient();
    void ReceiveRequest();
    void CloseClient();

    std::string lastRequest_;
    int listenSocket_ = -1;
    sockaddr_in boundAddress_{};
    bool stopped_ = false;
};

}  // namespace QZ_Sockets
